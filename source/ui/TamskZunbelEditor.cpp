#include "TamskZunbelEditor.h"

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

        const int side = std::min (r.getWidth(), r.getHeight() - 18);
        const int d = std::max (side, 40);
        const int w = std::max (d, 56);

        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, 16);
        slider.setBounds (r.getX() + (r.getWidth() - w) / 2, r.getY() + (r.getHeight() - (d + 18)) / 2, w, d + 18);
        label.setBounds (column.getX(), slider.getY() - 16, column.getWidth(), 16);
    }

    juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }
}

TamskZunbelEditor::TamskZunbelEditor (TamskZunbelProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lnf);

    wordmarkImage = juce::ImageFileFormat::loadFrom (BinaryData::wordmark_png, (size_t) BinaryData::wordmark_pngSize);
    dogImage = juce::ImageFileFormat::loadFrom (BinaryData::dog_png, (size_t) BinaryData::dog_pngSize);

    setupKnob (gainKnob, ParamIDs::gain, "GAIN");
    setupKnob (panKnob, ParamIDs::pan, "PAN");
    setupKnob (widthKnob, ParamIDs::width, "WIDTH");
    setupKnob (bassHzKnob, ParamIDs::bassHz, "GRAVES MONO HASTA");

    gainKnob.slider.setTooltip (text ("Ganancia de salida (\xc2\xb1" "24 dB)."));
    panKnob.slider.setTooltip (text ("Balance izquierda/derecha."));
    widthKnob.slider.setTooltip (text ("Ancho est\xc3\xa9reo: 0 % mono, 100 % original, 200 % m\xc3\xa1s abierto."));
    bassHzKnob.slider.setTooltip (text ("Con GRAVES MONO: todo lo que est\xc3\xa9 debajo de esta frecuencia suena en mono."));

    for (size_t i = 0; i < switchButtons.size(); ++i)
    {
        auto& button = switchButtons[i];
        button.setClickingTogglesState (true);
        button.setTooltip (text (switchSpecs[i].tooltip));
        addAndMakeVisible (button);
        button.setCachedComponentImage (new PaintedByParent (button, [this] { return panelFromPicture; },
                                                             [this] { switchPanelLayers = {}; }));
        switchAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processorRef.apvts, switchSpecs[i].parameterId, button);
    }

    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);

    setSize (820, 420);
    setResizable (true, true);
    setResizeLimits (720, 380, 1400, 800);
    startTimer (33);
}

TamskZunbelEditor::~TamskZunbelEditor()
{
    stopTimer();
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
}

void TamskZunbelEditor::resized()
{
    switchPanelLayers = {};
    correlationTexts.clear();

    auto area = getLocalBounds().reduced (22, 18);
    area.removeFromBottom (8);

    headerArea = area.removeFromTop (54);
    area.removeFromTop (8);
    titleArea = headerArea.reduced (10, 8);

    meterPanelArea = area.removeFromRight (90);
    area.removeFromRight (8);

    switchPanelArea = area.removeFromBottom (120);
    area.removeFromBottom (8);

    knobPanelArea = area;

    auto k = knobPanelArea.reduced (10, 10);
    const int q = k.getWidth() / 4;
    layoutKnob (gainKnob, k.removeFromLeft (q));
    layoutKnob (panKnob, k.removeFromLeft (q));
    layoutKnob (widthKnob, k.removeFromLeft (q));
    layoutKnob (bassHzKnob, k);

    auto s = switchPanelArea.reduced (10, 10);
    correlationArea = s.removeFromBottom (30);
    s.removeFromBottom (10);
    const int buttonWidth = (s.getWidth() - 40) / 6;
    for (auto& button : switchButtons)
    {
        button.setBounds (s.removeFromLeft (buttonWidth).withSizeKeepingCentre (buttonWidth, 34));
        s.removeFromLeft (8);
    }

    auto m = meterPanelArea.reduced (14, 12);
    m.removeFromBottom (20);
    meterLeft.setBounds (m.removeFromLeft (m.getWidth() / 2 - 3));
    m.removeFromLeft (6);
    meterRight.setBounds (m);
}
