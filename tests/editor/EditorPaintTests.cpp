#include "EditorAccess.h"
#include "ParamIDs.h"
#include "PixelComparison.h"
#include "WindowFrame.h"

#include <gtest/gtest.h>

namespace
{
    ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()) });
        if (d <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true).toStdString()
                                             << " is not " << expected.toDisplayString (true).toStdString();
    }

    juce::Image renderWithCorrelation (float correlation)
    {
        TamskZunbelProcessor processor;
        TamskZunbelEditor editor (processor);
        TamskZunbelEditorInspector inspect (editor);
        inspect.shownCorrelation() = correlation;
        return inspect.render();
    }

    juce::Colour blend (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); }

    // Leftmost column in a band of rows holding a pixel close to the colour.
    int leftmostColumnOf (const juce::Image& image, juce::Colour colour, juce::Range<int> rows, juce::Range<int> columns)
    {
        for (int x = columns.getStart(); x < columns.getEnd(); ++x)
            for (int y = rows.getStart(); y < rows.getEnd(); ++y)
                if (colourNear (image.getPixelAt (x, y), colour, 12))
                    return x;
        return -1;
    }
}

TEST (EditorPaint, CorrelationBarAt820x420)
{
    const auto trough = Palette::trough;
    struct Case { float correlation; std::vector<std::pair<juce::Point<int>, juce::Colour>> pixels; };
    const juce::Colour accent (0xff7fffd4), hot (0xffff5a36);

    const Case cases[] {
        { 1.0f,   { { { 600, 360 }, accent }, { { 440, 378 }, accent }, { { 300, 360 }, trough }, { { 600, 356 }, trough } } },
        { 0.5f,   { { { 437, 358 }, accent }, { { 562, 379 }, accent }, { { 563, 370 }, trough }, { { 500, 357 }, trough },
                    { { 500, 380 }, trough }, { { 300, 370 }, trough } } },
        { 0.0f,   { { { 300, 370 }, trough }, { { 600, 370 }, trough } } },
        { -1.0f,  { { { 250, 360 }, hot }, { { 430, 378 }, hot }, { { 600, 360 }, trough } } },
    };

    for (const auto& c : cases)
    {
        const auto image = renderWithCorrelation (c.correlation);
        for (const auto& [point, colour] : c.pixels)
            EXPECT_TRUE (colourNear (image.getPixelAt (point.x, point.y), colour))
                << "correlation " << c.correlation << " at " << point.toString();

        // The centre mark: outline at 60 % over whatever lies under it, a single column at x = 436.
        const auto under = image.getPixelAt (437, 356);
        EXPECT_TRUE (colourNear (image.getPixelAt (436, 356), blend (under, Palette::outline.withAlpha (0.6f)), 3))
            << "centre mark at correlation " << c.correlation;
    }

    // A tiny negative value is drawn in the hot colour: a sliver left of the centre.
    const auto slightlyNegative = renderWithCorrelation (-0.003f);
    const auto sliver = slightlyNegative.getPixelAt (435, 370);
    EXPECT_GT (sliver.getRed(), trough.getRed() + 100);
    EXPECT_TRUE (colourNear (slightlyNegative.getPixelAt (437, 370), trough));

    // Its read-out differs from that of exactly zero ("-0.00" against "0.00").
    const auto zero = renderWithCorrelation (0.0f);
    bool readOutDiffers = false;
    for (int x = 32; x < 182 && ! readOutDiffers; ++x)
        for (int y = 354; y < 384 && ! readOutDiffers; ++y)
            readOutDiffers = zero.getPixelAt (x, y) != slightlyNegative.getPixelAt (x, y);
    EXPECT_TRUE (readOutDiffers);
}

TEST (EditorPaint, CorrelationReadOutShowsTheValueWithTwoDecimals)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    const auto f = inspect.correlationArea();
    const juce::Rectangle<int> readOut (f.getX(), f.getY(), std::min (f.getWidth(), 150), f.getHeight());

    struct Case { float correlation; const char* shown; };
    for (auto c : { Case { 1.0f, "1.00" }, Case { -1.0f, "-1.00" }, Case { 0.87f, "0.87" },
                    Case { -0.003f, "-0.00" }, Case { 0.0f, "0.00" } })
    {
        inspect.shownCorrelation() = c.correlation;
        const auto image = inspect.render();

        // The read-out lies on a plain stretch of the switch panel: the expected text, drawn on
        // that colour in the same face, size and place, gives the same pixels.
        juce::Image expected (juce::Image::ARGB, readOut.getWidth(), readOut.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.fillAll (image.getPixelAt (readOut.getX(), readOut.getY()));
            g.setColour (Palette::outline);
            g.setFont (inspect.lookAndFeel().getDisplayFont (14.0f));
            g.drawText (juce::String::fromUTF8 ("CORRELACI\xc3\x93N ") + c.shown, expected.getBounds().toFloat(),
                        juce::Justification::centredLeft, true);
        }
        EXPECT_TRUE (samePixels (image, readOut, expected, {})) << c.shown;
    }
}

TEST (EditorPaint, LadderMeterLightsSegmentsForTheLevel)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    struct Case { float level; int lit; };
    for (auto c : { Case { -100.0f, 0 }, Case { -48.0f, 0 }, Case { -46.5f, 0 }, Case { -46.4f, 1 }, Case { -24.0f, 8 },
                    Case { -16.5f, 10 }, Case { -13.5f, 12 }, Case { -1.6f, 15 }, Case { -1.5f, 16 }, Case { 0.0f, 16 },
                    Case { 3.0f, 16 } })
    {
        OrvelLadderMeter meter;
        meter.setBounds (0, 0, 28, 100);
        meter.levelDb = c.level;
        const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

        const auto unlit = juce::Colours::black.overlaidWith (Palette::outline.withAlpha (0.15f));
        for (int i = 0; i < 16; ++i)
        {
            const int top = 100 + 1 - (i + 1) * 6;   // segments of 5 rows with 1-row gaps
            const auto expected = i >= c.lit ? unlit
                                : i >= 14   ? Palette::hot
                                : i >= 11   ? juce::Colours::yellow
                                            : Palette::accent;
            for (int y : { top, top + 4 })
                EXPECT_TRUE (colourNear (image.getPixelAt (14, y), expected, 1)) << c.level << " dB, segment " << i << " row " << y;
            EXPECT_EQ (image.getPixelAt (14, top - 1), juce::Colours::black) << "gap above segment " << i;
        }
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ (image.getPixelAt (3, y), juce::Colours::black);
    }
}

namespace
{
    struct PaintablePill : OrvelPillButton
    {
        using OrvelPillButton::OrvelPillButton;
        juce::Image paintState (bool highlighted, bool down)
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            paintButton (g, highlighted, down);
            return image;
        }
    };
}

TEST (EditorPaint, PillButtonInItsStates)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    PaintablePill pill ("MONO");
    pill.setLookAndFeel (&lnf);
    pill.setSize (103, 34);
    const juce::Point<int> inside (6, 17), edge (1, 17);
    const auto black = juce::Colours::black;

    // Off: panel fill, hovered brightens it, pressing strengthens only the outline.
    const auto off = pill.paintState (false, false);
    const auto hovered = pill.paintState (true, false);
    const auto pressed = pill.paintState (true, true);
    EXPECT_TRUE (colourNear (off.getPixelAt (inside.x, inside.y), Palette::panel, 1));
    EXPECT_TRUE (colourNear (hovered.getPixelAt (inside.x, inside.y), Palette::panel.brighter (0.15f), 1));
    EXPECT_TRUE (colourNear (pressed.getPixelAt (inside.x, inside.y), Palette::panel.brighter (0.15f), 1));
    EXPECT_GT (pressed.getPixelAt (edge.x, edge.y).getBrightness(), hovered.getPixelAt (edge.x, edge.y).getBrightness() + 0.05f);

    // On: the accent at alpha 0x29, the same whether hovered or pressed.
    pill.setToggleState (true, juce::dontSendNotification);
    const auto on = pill.paintState (false, false);
    EXPECT_TRUE (colourNear (on.getPixelAt (inside.x, inside.y), black.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 0x29)), 1));
    for (const auto& other : { pill.paintState (true, false), pill.paintState (true, true) })
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 103; ++x)
                ASSERT_EQ (other.getPixelAt (x, y), on.getPixelAt (x, y));

    // Caption colour: somewhere in the text the accent when on, the text colour when off.
    auto hasColour = [] (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 8; y < 26; ++y)
            for (int x = 30; x < 73; ++x)
                if (colourNear (image.getPixelAt (x, y), colour, 6))
                    return true;
        return false;
    };
    EXPECT_TRUE (hasColour (on, Palette::accent));
    EXPECT_TRUE (hasColour (off, Palette::text));
    EXPECT_FALSE (hasColour (off, Palette::accent));
    pill.setLookAndFeel (nullptr);
}

TEST (EditorPaint, PillOutlineIsAccentWhenOnAndDimWhenOff)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    PaintablePill pill ("MONO");
    pill.setLookAndFeel (&lnf);
    pill.setSize (103, 34);

    // The outline runs along the body 1 pixel inside the bounds. The outermost column and row see
    // only its outer half on the black ground: 0.8 of a pixel of the 1.6-thick accent line, half
    // a pixel of the 1-thick outline colour.
    const auto black = juce::Colours::black;
    struct Case { bool on, highlighted, down; juce::Colour edge; };
    const Case cases[] {
        { true, false, false, black.overlaidWith (Palette::accent.withMultipliedAlpha (0.8f)) },
        { true, true, true, black.overlaidWith (Palette::accent.withMultipliedAlpha (0.8f)) },
        { false, false, false, black.overlaidWith (Palette::outline.withAlpha ((juce::uint8) 0x8c).withMultipliedAlpha (0.5f)) },
        { false, true, false, black.overlaidWith (Palette::outline.withAlpha ((juce::uint8) 0x8c).withMultipliedAlpha (0.5f)) },
        { false, true, true, black.overlaidWith (Palette::outline.withMultipliedAlpha (0.5f)) },
    };

    for (const auto& c : cases)
    {
        pill.setToggleState (c.on, juce::dontSendNotification);
        const auto image = pill.paintState (c.highlighted, c.down);
        for (auto edge : { juce::Point<int> (0, 17), juce::Point<int> (102, 17), juce::Point<int> (51, 0), juce::Point<int> (51, 33) })
            EXPECT_TRUE (colourNear (image.getPixelAt (edge.x, edge.y), c.edge, 3))
                << "on " << c.on << ", highlighted " << c.highlighted << ", down " << c.down << " at " << edge.toString();
    }
    pill.setLookAndFeel (nullptr);
}

TEST (EditorPaint, KnobPointsAtItsValueAndLightsTheArcUpToIt)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    auto& gain = inspect.slider (0);

    // The knob is drawn in the slider's area above its value box, reduced by 3 on every side.
    const auto area = inspect.lookAndFeel().getSliderLayout (gain).sliderBounds.toFloat() + gain.getPosition().toFloat();
    const auto centre = area.getCentre();
    const float radius = std::min (area.getWidth() - 6.0f, area.getHeight() - 6.0f) / 2.0f;
    const auto rotary = gain.getRotaryParameters();

    // The accent colours of the pointer and the arc are far greener than red; the knob, its
    // shadow and the panel under them are not.
    const auto probe = [&] (const juce::Image& image, float angle, float distance)
    {
        const auto p = centre.getPointOnCircumference (distance * radius, angle).roundToInt();
        const auto colour = image.getPixelAt (p.x, p.y);
        return colour.getGreen() - colour.getRed();
    };
    const auto isAccent = [] (int greenOverRed) { return greenOverRed > 60; };

    struct Case { float gainDb; float proportion; };
    for (auto c : { Case { -24.0f, 0.0f }, Case { -12.0f, 0.25f }, Case { 0.0f, 0.5f }, Case { 19.2f, 0.9f }, Case { 24.0f, 1.0f } })
    {
        gain.setValue (c.gainDb, juce::sendNotificationSync);
        const auto image = inspect.render();
        const float start = rotary.startAngleRadians, end = rotary.endAngleRadians;
        const float angle = start + c.proportion * (end - start);
        SCOPED_TRACE (juce::String (c.gainDb) + " dB");

        // The pointer: from the centre to a tip at 0.6 of the radius, along the value's angle.
        EXPECT_TRUE (isAccent (probe (image, angle, 0.3f)));
        EXPECT_TRUE (isAccent (probe (image, angle, 0.55f)));
        EXPECT_FALSE (isAccent (probe (image, angle, 0.72f)));
        EXPECT_FALSE (isAccent (probe (image, angle - 0.35f, 0.45f)));
        EXPECT_FALSE (isAccent (probe (image, angle + 0.35f, 0.45f)));

        // The value arc at 0.78 of the radius: from the start of the travel to the value only.
        if (c.proportion > 0.0f)
        {
            EXPECT_TRUE (isAccent (probe (image, (start + angle) / 2, 0.78f)));
            EXPECT_TRUE (isAccent (probe (image, angle - 0.15f, 0.78f)));
        }
        if (c.proportion < 1.0f)
        {
            EXPECT_FALSE (isAccent (probe (image, angle + 0.15f, 0.78f)));
            EXPECT_FALSE (isAccent (probe (image, (angle + end) / 2, 0.78f)));
        }
    }
}

TEST (EditorPaint, TitleRowMakesRoomOnlyForValidPictures)
{
    struct Case { bool dog, wordmark; int titleX; };
    for (auto c : { Case { true, true, 32 + 38 + 8 + 200 + 18 }, Case { false, true, 32 + 200 + 18 },
                    Case { true, false, 32 + 38 + 8 }, Case { false, false, 32 } })
    {
        TamskZunbelProcessor processor;
        TamskZunbelEditor editor (processor);
        TamskZunbelEditorInspector inspect (editor);
        if (! c.dog) inspect.dogImage() = {};
        if (! c.wordmark) inspect.wordmarkImage() = {};
        const auto image = inspect.render();

        // "ZUNBEL" is the first thing drawn in the accent colour in the title row.
        const int x = leftmostColumnOf (image, Palette::accent, { 26, 64 }, { 32, 788 });
        EXPECT_GE (x, c.titleX) << c.dog << c.wordmark;
        EXPECT_LE (x, c.titleX + 4) << c.dog << c.wordmark;
    }
}

TEST (EditorPaint, PicturesAreBuiltInAndDecode)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    EXPECT_EQ (inspect.wordmarkImage().getBounds(), juce::Rectangle<int> (0, 0, 895, 232));
    EXPECT_EQ (inspect.dogImage().getBounds(), juce::Rectangle<int> (0, 0, 900, 1017));
    EXPECT_TRUE (inspect.wordmarkImage().hasAlphaChannel());
}

TEST (EditorPaint, PartialRepaintsDrawWhatAFullPaintDraws)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    TamskZunbelEditorInspector inspect (editor);
    inspect.shownCorrelation() = -0.4f;

    for (auto size : { juce::Point<int> (820, 420), juce::Point<int> (1000, 560) })
    {
        editor.setSize (size.x, size.y);
        const int w = size.x, h = size.y;
        const auto full = inspect.render();

        juce::RectangleList<int> timerArea (inspect.switchPanelArea());
        timerArea.add (inspect.meterLeft().getBounds());
        timerArea.add (inspect.meterRight().getBounds());
        std::vector<juce::RectangleList<int>> regions {
            timerArea, juce::RectangleList<int> (inspect.titleArea()), juce::RectangleList<int> ({ 0, 0, 30, 30 }),
            juce::RectangleList<int> ({ w - 30, h - 30, 30, 30 }), juce::RectangleList<int> ({ w / 2 - 10, 0, 20, h }),
            // Strips that start or end exactly where a step's own rectangle does, next to what
            // it draws beyond it: the rails' outlines reach the column after the window's outer 8,
            // the screws' outlines the row beyond their heads' 12-pixel inset, and the panels'
            // inner shadow a column to either side and two rows below. A child window closing
            // there, such as a tooltip, repaints just such a strip.
            juce::RectangleList<int> ({ 8, 0, 6, h }), juce::RectangleList<int> ({ w - 14, 0, 6, h }),
            juce::RectangleList<int> ({ 0, 25, w, 6 }), juce::RectangleList<int> ({ 0, h - 31, w, 6 }),
        };
        for (auto panel : { inspect.headerArea(), inspect.knobPanelArea(), inspect.switchPanelArea(), inspect.meterPanelArea() })
        {
            regions.emplace_back (juce::Rectangle<int> (panel.getX() - 2, panel.getBottom(), panel.getWidth() + 4, 6));
            regions.emplace_back (juce::Rectangle<int> (panel.getRight(), panel.getY(), 4, panel.getHeight()));
            regions.emplace_back (juce::Rectangle<int> (panel.getX() - 4, panel.getY(), 4, panel.getHeight()));
        }

        for (const auto& region : regions)
        {
            juce::Image part (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (part);
                g.reduceClipRegion (region);
                editor.paintEntireComponent (g, true);
            }
            // The software renderer cuts a shape that reaches past the right edge of a clip a
            // 256th of a pixel short, so in the last column of each repainted rectangle the few
            // layers drawn there may each come out a level different: up to 4 in all. Anything
            // left out there differs by more: a missing panel shadow by 5 to 7, a rail outline by 20.
            for (const auto& r : region)
            {
                const auto where = "repainting " + r.toString() + " at " + juce::String (w) + " x " + juce::String (h);
                const auto lastColumn = r.withLeft (r.getRight() - 1);
                EXPECT_TRUE (samePixels (part, r.withTrimmedRight (1), full, r.getPosition())) << where;
                EXPECT_TRUE (samePixels (part, lastColumn, full, lastColumn.getPosition(), 4)) << where;
            }
        }
    }
}

// The refresh ticks draw the switch panel, switches included, from a picture of everything there
// but the correlation display. The frames a window shows must be those that drawing every layer
// and every switch gives, bit for bit: across ticks that move the meters, the correlation by more
// and by less than its step, ticks that coincide with another repaint in the panel, with a switch
// that changes or with the mouse moving over, pressing and leaving a switch, and new layouts.
TEST (EditorPaint, RefreshTicksShowTheFramesThatDrawingEveryLayerShows)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor drawn (processor), reused (processor);
    TamskZunbelEditorInspector plain (drawn), cached (reused);
    plain.reuseStaticLayers() = false;
    WindowFrame plainWindow (drawn), cachedWindow (reused);

    const float correlations[] { 0.998f, 0.9f, 0.5f, 0.503f, 0.0f, -0.003f, -0.25f, -0.6f, -1.0f, 0.87f, 0.33f, 1.0f };
    for (auto size : { juce::Point<int> (820, 420), juce::Point<int> (1400, 800), juce::Point<int> (720, 380) })
    {
        drawn.setSize (size.x, size.y);
        reused.setSize (size.x, size.y);
        EXPECT_FALSE (cached.holdsStaticLayers()) << "a new layout needs a new picture";
        plainWindow.repaintAll();
        cachedWindow.repaintAll();

        for (int tick = 0; tick < (int) std::size (correlations); ++tick)
        {
            processor.peakLeftDb = -50.0f + 4.1f * (float) tick;
            processor.peakRightDb = -2.0f - 3.7f * (float) tick;
            processor.correlation = correlations[tick];
            plain.tick();
            cached.tick();
            if (tick % 4 == 3)
                for (auto* window : { &plainWindow, &cachedWindow })
                    window->ask (cached.switchButton (tick % 6).getBounds());
            if (tick % 5 == 2)   // a switch changes: through its parameter, in both editors
            {
                auto* mono = processor.apvts.getParameter (ParamIDs::mono);
                mono->setValueNotifyingHost (mono->getValue() < 0.5f ? 1.0f : 0.0f);
            }
            if (tick % 3 == 1)   // the mouse over a switch, pressing it, leaving it
            {
                const juce::Button::ButtonState states[] { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal };
                for (auto* editor : { &plain, &cached })
                    editor->switchButton (tick % 2 == 0 ? 3 : 1).setState (states[(tick / 3) % 3]);
            }
            auto onlyOne = plainWindow.asked();
            onlyOne.subtract (cachedWindow.asked());
            ASSERT_TRUE (onlyOne.isEmpty() && plainWindow.asked().getBounds() == cachedWindow.asked().getBounds());

            plainWindow.repaint();
            cachedWindow.repaint();
            const auto where = size.toString() + ", tick " + juce::String (tick);
            EXPECT_TRUE (samePixels (cachedWindow.pixels(), reused.getLocalBounds(), plainWindow.pixels(), {})) << where;
        }
        EXPECT_TRUE (cached.holdsStaticLayers()) << size.toString();
        EXPECT_FALSE (plain.holdsStaticLayers());
    }
}
