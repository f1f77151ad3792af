/*
 * Builds the plug-in's window, binds its controls to the processor's parameters, and handles
 * layout, keyboard order and accessibility. The constructor sets up knobs and switches first, then
 * copies their texts into the accessibility properties, and only then sets the size, which
 * triggers resized() and so needs every child in place. resized() divides the window into panels,
 * places the controls and discards the cached switch-panel picture and correlation texts. Changes
 * to a switch's looks discard that picture too, through the PaintedByParent set on each button.
 */
#include "TamskZunbelEditor.h"

#include "ControlOrder.h"
#include "PaintedByParent.h"
#include "ParamIDs.h"

#include <BinaryData.h>

namespace
{
    struct SwitchSpec
    {
        const juce::String& parameterId;
        const char* tooltip;
    };

    // Matched to switchButtons by index, so both must keep the same order and length: entry 4,
    // bassMono, belongs to the button "GRAVES MONO".
    const SwitchSpec switchSpecs[] {
        { ParamIDs::invertL,  "Invierte la fase del canal izquierdo." },
        { ParamIDs::invertR,  "Invierte la fase del canal derecho." },
        { ParamIDs::swap,     "Intercambia izquierda y derecha." },
        { ParamIDs::mono,     "Suma todo a mono (para chequear la mezcla)." },
        { ParamIDs::bassMono, "Pone en mono los graves (debajo de la frecuencia elegida)." },
        { ParamIDs::dc,       "Saca el corrimiento de continua (DC) con un pasa-altos de 10 Hz." },
    };

    // Slider and title label of one knob, placed in its column.
    template <typename Knob>
    void layoutKnob (Knob& knob, juce::Rectangle<int> column)
    {
        auto& slider = knob.slider;
        auto& label = knob.label;

        const int titleHeight = std::min (16, column.getHeight());
        const auto r = column.withTrimmedTop (titleHeight);

        // The dial is the largest square that leaves 18 px below it for the 16 px value box. In a
        // 164 x 166 column, 150 px remain under the title, so the dial is min (164, 132) = 132.
        // The floors of 40 for the dial and 56 for the width apply only in smaller columns.
        const int side = std::min (r.getWidth(), r.getHeight() - 18);
        const int d = std::max (side, 40);
        const int w = std::max (d, 56);

        // Replaces the width given in setupKnob(), so that the value box is as wide as the slider.
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, 16);
        slider.setBounds (r.getX() + (r.getWidth() - w) / 2, r.getY() + (r.getHeight() - (d + 18)) / 2, w, d + 18);
        // Placed from the slider, not from the column's top, so the title stays next to the dial
        // when a tall column centres it.
        label.setBounds (column.getX(), slider.getY() - 16, column.getWidth(), 16);
    }

    // Needed for any literal with \x escapes: those are UTF-8 bytes, while juce::String's plain
    // char constructor expects ASCII.
    juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    // The steps of the knobs' keys: fine as the parameter's own step, coarse ten of them.
    const OrvelKnob::KeySteps gainSteps { 0.1, 1.0 }, panSteps { 1.0, 10.0 }, widthSteps { 1.0, 10.0 }, bassHzSteps { 1.0, 10.0 };

    juce::String stepText (double step, const juce::String& unit)
    {
        const auto number = juce::String (step, step < 1.0 ? 1 : 0);
        return unit.isEmpty() ? number : number + " " + unit;
    }

    // What the keys do, as assistive technology tells it.
    juce::String knobKeysHelp (OrvelKnob::KeySteps steps, const juce::String& unit)
    {
        return text ("Flechas: pasos de ") + stepText (steps.fine, unit) + text (". Re P\xc3\xa1g y Av P\xc3\xa1g: pasos de ")
             + stepText (steps.coarse, unit) + text (". Inicio y Fin: m\xc3\xadnimo y m\xc3\xa1ximo. Supr: valor por defecto.");
    }

    const char* const switchKeysHelp = "Espacio o Intro: activa o desactiva.";
    const char* const windowKeysHelp = "Tab y May\xc3\xbas+Tab recorren los controles.";
}

TamskZunbelEditor::TamskZunbelEditor (TamskZunbelProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    // Children inherit this look. The base class outlives the lnf member, so the destructor has to
    // detach it again.
    setLookAndFeel (&lnf);

    wordmarkImage = juce::ImageFileFormat::loadFrom (BinaryData::wordmark_png, (size_t) BinaryData::wordmark_pngSize);
    dogImage = juce::ImageFileFormat::loadFrom (BinaryData::dog_png, (size_t) BinaryData::dog_pngSize);

    setupKnob (gainKnob, ParamIDs::gain, "GAIN");
    setupKnob (panKnob, ParamIDs::pan, "PAN");
    setupKnob (widthKnob, ParamIDs::width, "WIDTH");
    setupKnob (bassHzKnob, ParamIDs::bassHz, "GRAVES MONO HASTA");

    // The literal is split after \xb1 because a hex escape takes in every hex digit that follows;
    // joined up, the 24 would become part of it.
    gainKnob.slider.setTooltip (text ("Ganancia de salida (\xc2\xb1" "24 dB)."));
    panKnob.slider.setTooltip (text ("Balance izquierda/derecha."));
    widthKnob.slider.setTooltip (text ("Ancho est\xc3\xa9reo: 0 % mono, 100 % original, 200 % m\xc3\xa1s abierto."));
    bassHzKnob.slider.setTooltip (text ("Con GRAVES MONO: todo lo que est\xc3\xa9 debajo de esta frecuencia suena en mono."));
    gainKnob.slider.setKeySteps (gainSteps);
    panKnob.slider.setKeySteps (panSteps);
    widthKnob.slider.setKeySteps (widthSteps);
    bassHzKnob.slider.setKeySteps (bassHzSteps);

    for (size_t i = 0; i < switchButtons.size(); ++i)
    {
        auto& button = switchButtons[i];
        button.setClickingTogglesState (true);
        button.setTooltip (text (switchSpecs[i].tooltip));
        addAndMakeVisible (button);
        // The button takes ownership of the raw pointer. Its callbacks use this editor's members,
        // which is why the destructor removes it early.
        button.setCachedComponentImage (new PaintedByParent (button, [this] { return panelFromPicture; },
                                                             [this] { switchPanelLayers = {}; }));
        // The attachments are declared after the buttons, so they are destroyed before the buttons
        // they refer to.
        switchAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processorRef.apvts, switchSpecs[i].parameterId, button);
    }

    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);
    addAndMakeVisible (correlationReadout);
    // Must come after the setup above, since it reads back the labels, tooltips, key steps and
    // units.
    setupAccessibility();

    setSize (820, 420);
    setResizable (true, true);
    setResizeLimits (720, 380, 1400, 800);
    // Started last, so that no tick is scheduled before the window is complete; 33 ms gives about
    // 30 ticks a second.
    startTimer (33);
}

TamskZunbelEditor::~TamskZunbelEditor()
{
    stopTimer();
    // switchPanelLayers is declared after switchButtons and so is destroyed first. Left in place,
    // a button's late repaint would call back and assign to a dead object.
    for (auto& button : switchButtons)
        button.setCachedComponentImage (nullptr);
    setLookAndFeel (nullptr);
}

void TamskZunbelEditor::setupKnob (LabelledKnob& knob, const juce::String& parameterId, const juce::String& title)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    addAndMakeVisible (knob.slider);

    knob.label.setText (title, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setColour (juce::Label::textColourId, Palette::outline);
    addAndMakeVisible (knob.label);

    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.apvts, parameterId, knob.slider);
    // setupAccessibility() later puts this unit into the help text; with no unit, stepText() gives
    // the bare number.
    if (auto* parameter = processorRef.apvts.getParameter (parameterId))
        knob.slider.setUnit (parameter->getLabel());
}

// Names, descriptions and what the keys do, for assistive technology; the outline that shows the
// keyboard focus.
void TamskZunbelEditor::setupAccessibility()
{
    setTitle (processorRef.getName());
    setDescription (text ("Utilidad est\xc3\xa9reo"));
    setHelpText (text (windowKeysHelp));
    setWantsKeyboardFocus (true);
    // Makes Tab from a child control use this editor's own keyboard traverser.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    for (auto* knob : { &gainKnob, &panKnob, &widthKnob, &bassHzKnob })
    {
        auto& slider = knob->slider;
        slider.setTitle (knob->label.getText());
        slider.setDescription (slider.getTooltip());
        slider.setHelpText (knobKeysHelp (slider.getKeySteps(), slider.getUnit()));
        knob->label.setAccessible (false);   // the knob carries its title
        // Around the knob's title, the knob and its value box, just inside its column.
        focusOutline.add (slider, [knob]
                          { return knob->label.getBounds().getUnion (knob->slider.getBounds()).reduced (2, 0).expanded (0, 2); });
    }

    for (auto& button : switchButtons)
    {
        button.setTitle (button.getButtonText());
        button.setDescription (button.getTooltip());
        button.setHelpText (text (switchKeysHelp));
        // The reference captured is to the array element, so it stays valid after the loop. Bounds
        // are read at each call, not stored.
        focusOutline.add (button, [&button] { return button.getBounds().expanded (3); });
    }

    correlationReadout.setTitle (text ("CORRELACI\xc3\x93N"));
    meterLeft.channel = "L";
    meterRight.channel = "R";
    meterLeft.setTitle ("NIVEL L");
    meterRight.setTitle ("NIVEL R");
}

ReadoutValue TamskZunbelEditor::correlationAsRead()
{
    // The lambdas read shownCorrelation when called, so the readout follows the current value.
    // This runs from a member initializer, and shownCorrelation is declared earlier. The 0.01 step
    // matches the two decimals of the text.
    return { [this] { return (double) shownCorrelation; },
             [this] { return text ("Correlaci\xc3\xb3n ") + juce::String ((double) shownCorrelation, 2); },
             { { -1.0, 1.0 }, 0.01 } };
}

std::vector<juce::Component*> TamskZunbelEditor::controlsInOrder()
{
    // Both traversers are built from this list, so a new control must be added here to take its
    // place in either order.
    std::vector<juce::Component*> order { &gainKnob.slider, &panKnob.slider, &widthKnob.slider, &bassHzKnob.slider };
    for (auto& button : switchButtons)
        order.push_back (&button);
    order.insert (order.end(), { &correlationReadout, &meterLeft, &meterRight });
    return order;
}

std::unique_ptr<juce::ComponentTraverser> TamskZunbelEditor::createFocusTraverser()
{
    return std::make_unique<ControlOrder> (controlsInOrder(), ControlOrder::Purpose::reading);
}

std::unique_ptr<juce::ComponentTraverser> TamskZunbelEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ControlOrder> (controlsInOrder(), ControlOrder::Purpose::keyboard);
}

std::unique_ptr<juce::AccessibilityHandler> TamskZunbelEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

// The window itself takes the keyboard focus when it gets it (so that keys reach it at all); Tab
// then goes on to the first control, Shift+Tab to the last. From a control, the framework moves
// the focus on in the order above.
bool TamskZunbelEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Acts only on Tab or Shift+Tab, and only when the editor itself, not a child, has the focus.
    // Ctrl+Tab and the like are returned unhandled.
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! hasKeyboardFocus (false)
        || modifiers.withoutFlags (juce::ModifierKeys::shiftModifier).isAnyModifierKeyDown())
        return false;

    // The traverser is a temporary, but the pointers it returns are to the editor's members and
    // outlive it.
    const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);
    if (! controls.empty())
        (modifiers.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

void TamskZunbelEditor::resized()
{
    // Both caches hold content made for the old layout.
    switchPanelLayers = {};
    correlationTexts.clear();

    auto area = getLocalBounds().reduced (22, 18);
    area.removeFromBottom (8);

    headerArea = area.removeFromTop (54);
    area.removeFromTop (8);
    titleArea = headerArea.reduced (10, 8);

    // Taken before the switch panel is cut from the bottom, so the meters run the full height
    // beside both knobs and switches.
    meterPanelArea = area.removeFromRight (90);
    area.removeFromRight (8);

    switchPanelArea = area.removeFromBottom (120);
    area.removeFromBottom (8);

    knobPanelArea = area;

    auto k = knobPanelArea.reduced (10, 10);
    // Integer division can leave a remainder, which goes to the last knob: at the initial 820 px
    // the width is 658, giving three columns of 164 and one of 166.
    const int q = k.getWidth() / 4;
    layoutKnob (gainKnob, k.removeFromLeft (q));
    layoutKnob (panKnob, k.removeFromLeft (q));
    layoutKnob (widthKnob, k.removeFromLeft (q));
    layoutKnob (bassHzKnob, k);

    auto s = switchPanelArea.reduced (10, 10);
    correlationArea = s.removeFromBottom (30);
    s.removeFromBottom (10);
    // The 40 is the five 8 px gaps between six buttons: (658 - 40) / 6 = 103 at the initial size.
    // The gap removed after the last button affects nothing, as s is not used again.
    const int buttonWidth = (s.getWidth() - 40) / 6;
    for (auto& button : switchButtons)
    {
        button.setBounds (s.removeFromLeft (buttonWidth).withSizeKeepingCentre (buttonWidth, 34));
        s.removeFromLeft (8);
    }

    auto m = meterPanelArea.reduced (14, 12);
    m.removeFromBottom (20);
    // Half the width less half the 6 px gap: 62 px gives 28 to the left meter, then 6 of gap, then
    // the remaining 28 to the right one.
    meterLeft.setBounds (m.removeFromLeft (m.getWidth() / 2 - 3));
    m.removeFromLeft (6);
    meterRight.setBounds (m);

    correlationReadout.setBounds (correlationArea);
    // Comes last because the outline's callbacks read the bounds just set.
    focusOutline.update();
}
