#pragma once

#include "AccessibleReadout.h"
#include "FocusOutline.h"
#include "LayerPicture.h"
#include "OrvelKnob.h"
#include "OrvelLadderMeter.h"
#include "OrvelLookAndFeel.h"
#include "OrvelPillButton.h"
#include "TamskZunbelProcessor.h"
#include "TextLayouts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's window: header, four knobs, six switches with the correlation display, two
// ladder meters and a footer, refreshed from the processor's meters every 33 ms. Keyboard and
// assistive technology go through the controls in one order: the knobs from left to right, the
// switches, then the correlation display and the two meters (which are read, not focused).
class TamskZunbelEditor : public juce::AudioProcessorEditor,
                          private juce::Timer
{
public:
    explicit TamskZunbelEditor (TamskZunbelProcessor& p);
    ~TamskZunbelEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct LabelledKnob
    {
        OrvelKnob slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    void timerCallback() override;
    void setupKnob (LabelledKnob& knob, const juce::String& parameterId, const juce::String& title);
    void setupAccessibility();
    ReadoutValue correlationAsRead();
    std::vector<juce::Component*> controlsInOrder();
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintStaticLayers (juce::Graphics&);
    void paintTitleRow (juce::Graphics&);
    void paintCorrelation (juce::Graphics&, bool troughDrawn);
    void paintCorrelationTrough (juce::Graphics&);
    float correlationLabelWidth() const;
    juce::Rectangle<float> correlationBar() const;
    void paintCaptions (juce::Graphics&);
    LayerPicture pictureOfSwitchPanel();
    juce::Point<int> originInWindow() const;

    TamskZunbelProcessor& processorRef;
    OrvelLookAndFeel lnf { OrvelTheme { juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) } };
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::Image wordmarkImage;
    juce::Image dogImage;

    juce::Rectangle<int> headerArea, knobPanelArea, switchPanelArea, meterPanelArea, titleArea, correlationArea;

    LabelledKnob gainKnob, panKnob, widthKnob, bassHzKnob;

    std::array<OrvelPillButton, 6> switchButtons { OrvelPillButton { "FASE L" }, OrvelPillButton { "FASE R" },
                                                   OrvelPillButton { "SWAP L/R" }, OrvelPillButton { "MONO" },
                                                   OrvelPillButton { "GRAVES MONO" }, OrvelPillButton { "FILTRO DC" } };
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 6> switchAttachments;

    OrvelLadderMeter meterLeft, meterRight;

    float shownCorrelation = 1.0f;

    // The correlation display as assistive technology reads it ("Correlación 0.95").
    AccessibleReadout correlationReadout { correlationAsRead() };

    FocusOutline focusOutline { *this };

    // The correlation display's texts, laid out once per layout: the read-out changes with most
    // ticks, and comes back to the same few values.
    TextLayouts correlationTexts;

    // The switch panel as a repaint of it draws everything but the correlation display's
    // read-out and bar: the layers under them, the bar's trough and the six switches. Made at
    // the first such repaint after each layout and after each change to a switch's looks.
    // panelFromPicture is set while the editor paints such a repaint from the picture, so that
    // the switches are not drawn again.
    LayerPicture switchPanelLayers;
    bool reuseStaticLayers = true;
    bool panelFromPicture = false;

    friend struct TamskZunbelEditorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamskZunbelEditor)
};
