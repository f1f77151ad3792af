/*
 * Checks how the editor behaves in use: controls and parameters driving each other, tooltips, the
 * timer, and the look-and-feel's colours, fonts and tooltip placement. Most tests build a
 * processor first and an editor on it, then reach the inner controls through the inspector.
 * Changes are delivered synchronously and timer steps are called by hand, so no message loop has
 * to run. Accent colours are shared by all look-and-feel objects, so the order in which those are
 * built matters.
 */
#include "EditorAccess.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
    // Records the areas a component asks to have repainted.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // An empty rectangle records a request to repaint everything. Returning true lets JUCE
        // carry on with the repaint as usual.
        bool invalidateAll() override { areas.push_back ({}); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}

        std::vector<juce::Rectangle<int>> areas;
    };

    // What a mouse click does to a button that toggles on click, delivered synchronously.
    void click (juce::Button& button) { button.setToggleState (! button.getToggleState(), juce::sendNotificationSync); }
}

TEST (EditorBehaviour, SwitchesAndParametersFollowEachOther)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    // Ids and captions are listed in the order of the switch indexes; entry i of each belongs to
    // switchButton (i).
    const juce::String ids[] { ParamIDs::invertL, ParamIDs::invertR, ParamIDs::swap,
                               ParamIDs::mono, ParamIDs::bassMono, ParamIDs::dc };
    const char* captions[] { "FASE L", "FASE R", "SWAP L/R", "MONO", "GRAVES MONO", "FILTRO DC" };

    for (int i = 0; i < 6; ++i)
    {
        auto& button = inspect.switchButton (i);
        EXPECT_EQ (button.getButtonText(), captions[i]);
        EXPECT_FALSE (button.largeText);
        EXPECT_TRUE (button.getTooltip().isNotEmpty());

        // Two clicks take the parameter to 1 and back to 0, so the second half, which drives the
        // button from the parameter, starts from off.
        click (button);
        EXPECT_EQ (realValue (processor.apvts, ids[i]), 1.0f) << captions[i];
        click (button);
        EXPECT_EQ (realValue (processor.apvts, ids[i]), 0.0f) << captions[i];

        setParameter (processor.apvts, ids[i], 1.0f);
        EXPECT_TRUE (button.getToggleState()) << captions[i];
        setParameter (processor.apvts, ids[i], 0.0f);
        EXPECT_FALSE (button.getToggleState()) << captions[i];
    }
    EXPECT_EQ (inspect.switchButton (0).getTooltip(), "Invierte la fase del canal izquierdo.");
}

TEST (EditorBehaviour, KnobsShowAndSetTheirParameters)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    auto& gain = inspect.slider (0);

    EXPECT_EQ (gain.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (gain.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_FALSE (gain.isTextBoxEditable() == false);
    EXPECT_EQ (gain.getTextFromValue (gain.getValue()), "0.0");
    EXPECT_EQ (gain.getMinimum(), -24.0);
    EXPECT_EQ (gain.getMaximum(), 24.0);
    EXPECT_EQ (inspect.knobLabel (0).getText(), "GAIN");
    EXPECT_EQ (inspect.knobLabel (3).getText(), "GRAVES MONO HASTA");
    EXPECT_EQ (inspect.knobLabel (0).findColour (juce::Label::textColourId), juce::Colour (0xff7a87a3));
    // The literal is split after \xb1 because a hex escape takes in every hex digit that follows
    // and would swallow the 24.
    EXPECT_EQ (gain.getTooltip(), juce::String::fromUTF8 ("Ganancia de salida (\xc2\xb1" "24 dB)."));

    setParameter (processor.apvts, ParamIDs::gain, -6.5f);
    EXPECT_FLOAT_EQ ((float) gain.getValue(), -6.5f);
    EXPECT_EQ (gain.getTextFromValue (gain.getValue()), "-6.5");

    gain.setValue (3.2, juce::sendNotificationSync);
    // The value passes through the parameter and back as a float, so it is compared with a small
    // tolerance rather than exactly.
    EXPECT_NEAR (realValue (processor.apvts, ParamIDs::gain), 3.2f, 1e-5f);

    // Typing into the value box goes through the parameter's own text conversion.
    juce::Label* valueBox = nullptr;
    // The slider offers no access to its value box, so it is found as the child that is a Label.
    for (auto* child : gain.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;
    ASSERT_NE (valueBox, nullptr);
    // Two decimals are typed but one remains: -12.34 ends up as -12.3 in the parameter.
    valueBox->setText ("-12.34", juce::sendNotificationSync);
    EXPECT_NEAR (realValue (processor.apvts, ParamIDs::gain), -12.3f, 1e-5f);

    // Double-click returns to the default.
    EXPECT_TRUE (gain.isDoubleClickReturnEnabled());
    EXPECT_EQ (gain.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (inspect.slider (3).getDoubleClickReturnValue(), 120.0);
}

TEST (EditorBehaviour, EachControlShowsItsSpanishTooltip)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    // getComponentAt finds only visible components, so without this each lookup below would give
    // null.
    editor.setVisible (true);

    // Holds a reference to the control, so the cases are valid only while the editor lives.
    struct Case { juce::Component& control; const char* tip; };
    const Case cases[] {
        { inspect.slider (0), "Ganancia de salida (\xc2\xb1" "24 dB)." },
        { inspect.slider (1), "Balance izquierda/derecha." },
        { inspect.slider (2), "Ancho est\xc3\xa9reo: 0 % mono, 100 % original, 200 % m\xc3\xa1s abierto." },
        { inspect.slider (3), "Con GRAVES MONO: todo lo que est\xc3\xa9 debajo de esta frecuencia suena en mono." },
        { inspect.switchButton (0), "Invierte la fase del canal izquierdo." },
        { inspect.switchButton (1), "Invierte la fase del canal derecho." },
        { inspect.switchButton (2), "Intercambia izquierda y derecha." },
        { inspect.switchButton (3), "Suma todo a mono (para chequear la mezcla)." },
        { inspect.switchButton (4), "Pone en mono los graves (debajo de la frecuencia elegida)." },
        { inspect.switchButton (5), "Saca el corrimiento de continua (DC) con un pasa-altos de 10 Hz." },
    };

    for (const auto& c : cases)
    {
        // The tooltip window shows the tip of whatever lies under the pointer: the control
        // itself, or for a knob also its value box.
        std::vector<juce::Point<int>> pointers { c.control.getBounds().getCentre() };
        // A child's bounds are relative to its control, so the control's position is added to get
        // a point in the editor's coordinates.
        for (auto* child : c.control.getChildren())
            pointers.push_back (child->getBounds().getCentre() + c.control.getPosition());

        for (auto pointer : pointers)
        {
            // The lookup returns the innermost component, which over a knob's value box is the box
            // itself. It therefore has to carry the same tip as its knob.
            auto* under = dynamic_cast<juce::TooltipClient*> (editor.getComponentAt (pointer));
            ASSERT_NE (under, nullptr) << pointer.toString();
            EXPECT_EQ (under->getTooltip(), juce::String::fromUTF8 (c.tip))
                << c.control.getName() << " at " << pointer.toString();
        }
    }
}

TEST (EditorBehaviour, TimerCopiesPeaksAndFollowsCorrelationInSteps)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    // Hidden components drop repaint requests, so the recorder would stay empty if the editor were
    // not visible.
    editor.setVisible (true);
    EXPECT_TRUE (inspect.timerRunning());
    EXPECT_EQ (inspect.timerIntervalMs(), 33);
    EXPECT_EQ (inspect.shownCorrelation(), 1.0f);
    EXPECT_EQ (inspect.meterLeft().levelDb, -100.0f);

    auto* recorder = new RepaintRecorder();
    // The editor takes ownership of the recorder, and setting a null image at the end deletes it.
    // Repaints of child components reach the recorder as areas in the editor's coordinates.
    editor.setCachedComponentImage (recorder);
    const auto meterAreas = std::vector<juce::Rectangle<int>> { inspect.meterLeft().getBounds(), inspect.meterRight().getBounds() };

    struct Step { float correlation; float shownAfter; bool panelRepainted; };
    inspect.shownCorrelation() = 0.5f;
    // The steps run on from one another, starting at a shown value of 0.5. Differences of about
    // 0.005 and 0.0049 leave it alone, while 0.0051 updates it and repaints the switch panel. The
    // repeated -0.2 is no change, so the last step repaints only the meters.
    for (auto step : { Step { 0.505f, 0.5f, false }, Step { 0.4951f, 0.5f, false }, Step { 0.5051f, 0.5051f, true },
                       Step { -0.2f, -0.2f, true }, Step { -0.2f, -0.2f, false } })
    {
        processor.peakLeftDb = -6.02f;
        // The right peak is derived from the step, so it differs from the left one in every step
        // and swapped channels would show.
        processor.peakRightDb = step.correlation * 10.0f;
        processor.correlation = step.correlation;
        // Cleared just before the tick, so only the requests of this one step are compared.
        recorder->areas.clear();
        inspect.tick();

        EXPECT_EQ (inspect.meterLeft().levelDb, -6.02f);
        EXPECT_EQ (inspect.meterRight().levelDb, step.correlation * 10.0f);
        EXPECT_EQ (inspect.shownCorrelation(), step.shownAfter) << step.correlation;

        // Both meters are repainted on each tick, even when their levels stay the same. The
        // comparison is ordered: left meter, right meter, then the panel.
        auto expected = meterAreas;
        if (step.panelRepainted)
            expected.push_back (inspect.switchPanelArea());
        EXPECT_EQ (recorder->areas, expected) << step.correlation;
    }
    editor.setCachedComponentImage (nullptr);
}

TEST (EditorBehaviour, TooltipsOpenAwayFromThePointerAndStayInside)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Invierte la fase del canal izquierdo.");

    // The parent's middle is (400, 300). A pointer in the left and upper halves gets the tip to
    // its right and below: 100 + 24 = 124 and 100 + 8 = 108.
    const auto topLeft = lnf.getTooltipBounds (tip, { 100, 100 }, parent);
    EXPECT_EQ (topLeft.getX(), 124);
    EXPECT_EQ (topLeft.getY(), 108);

    // Past the middle the tip flips to the other side: its right edge is at 700 - 12 = 688 and its
    // bottom at 500 - 6 = 494.
    const auto bottomRight = lnf.getTooltipBounds (tip, { 700, 500 }, parent);
    EXPECT_EQ (bottomRight.getRight(), 688);
    EXPECT_EQ (bottomRight.getBottom(), 494);
    EXPECT_EQ (bottomRight.getWidth(), topLeft.getWidth());

    // The two directions are chosen separately, so this corner flips sideways only and the next
    // one only upwards.
    const auto topRight = lnf.getTooltipBounds (tip, { 700, 100 }, parent);
    EXPECT_EQ (topRight.getRight(), 688);
    EXPECT_EQ (topRight.getY(), 108);

    const auto bottomLeft = lnf.getTooltipBounds (tip, { 100, 500 }, parent);
    EXPECT_EQ (bottomLeft.getX(), 124);
    EXPECT_EQ (bottomLeft.getBottom(), 494);

    // Exactly at the middle counts as the first half.
    EXPECT_EQ (lnf.getTooltipBounds (tip, { 400, 300 }, parent).getX(), 424);

    // Text is laid out at most 340 wide and padded by 20 x 14.
    EXPECT_LE (topLeft.getWidth(), 360);
    EXPECT_GT (topLeft.getHeight(), 14);

    // The parent does not start at the origin, so clamping to zero instead of to its edges would
    // fail. The long text would need more than 120 pixels, and the tip is cut to the parent's
    // width.
    const juce::Rectangle<int> narrow (50, 50, 120, 400);
    const auto cut = lnf.getTooltipBounds (juce::String::repeatedString ("W", 200), { 60, 60 }, narrow);
    EXPECT_EQ (cut.getWidth(), 120);
    EXPECT_TRUE (narrow.contains (cut));
}

TEST (EditorBehaviour, ToggleLampPulsesWhenOff)
{
    // The off lamp follows 0.55 + 0.45 * sin (0.003 * t) at the tested points, with a period of
    // about 2094.4. A quarter of the way gives the peak of 1.0 and three quarters the low of 0.10.
    const double period = juce::MathConstants<double>::twoPi / 0.003;
    EXPECT_NEAR (OrvelLookAndFeel::toggleLampAlpha (false, 0.0), 0.55f, 1e-6f);
    EXPECT_NEAR (OrvelLookAndFeel::toggleLampAlpha (false, period / 4), 1.0f, 1e-6f);
    EXPECT_NEAR (OrvelLookAndFeel::toggleLampAlpha (false, 3 * period / 4), 0.10f, 1e-6f);
    // At a third of the period an off lamp would be at about 0.94, so a value of 1 shows that the
    // on state ignores the time.
    EXPECT_EQ (OrvelLookAndFeel::toggleLampAlpha (true, period / 3), 1.0f);
}

TEST (EditorBehaviour, TheLastLookAndFeelBuiltSetsTheAccents)
{
    const OrvelTheme first { juce::Colour (0xff112233), juce::Colour (0xff445566), juce::Colour (0xff778899) };
    const OrvelTheme second { juce::Colour (0xffaabbcc), juce::Colour (0xffddeeff), juce::Colour (0xff010203) };
    {
        OrvelLookAndFeel a (first);
        OrvelLookAndFeel b (second);
        EXPECT_EQ (Palette::accent, second.accent);
        EXPECT_EQ (Palette::accentDeep, second.accentDeep);
        EXPECT_EQ (Palette::accentSoft, second.accentSoft);
        // The shared palette now holds the second theme, but colours registered in the first
        // object remain its own.
        EXPECT_EQ (a.findColour (juce::PopupMenu::highlightedBackgroundColourId), first.accentDeep);
    }
    // Destroying both objects does not restore earlier accents; the last values stay until another
    // look-and-feel is built.
    EXPECT_EQ (Palette::accent, second.accent);

    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    // Building an editor sets its own theme, replacing the accents left by the block above.
    EXPECT_EQ (Palette::accent, juce::Colour (0xff7fffd4));
    EXPECT_EQ (Palette::accentDeep, juce::Colour (0xff2bb59b));
    EXPECT_EQ (Palette::accentSoft, juce::Colour (0xff5ed6bc));
}

TEST (EditorBehaviour, FontsComeFromTheBuiltInFiles)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    juce::Label label;
    // The typeface name is checked as well as the height, because a fallback font could have the
    // right height too.
    EXPECT_EQ (lnf.getLabelFont (label).getTypefaceName(), "Chakra Petch");
    EXPECT_EQ (lnf.getLabelFont (label).getHeight(), 15.0f);
    EXPECT_EQ (lnf.getDisplayFont (22.0f).getTypefaceName(), "VT323");
    EXPECT_EQ (lnf.getDisplayFont (22.0f).getHeight(), 22.0f);
    juce::ComboBox box;
    EXPECT_EQ (lnf.getComboBoxFont (box).getHeight(), 20.0f);
}
