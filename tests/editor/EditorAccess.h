/*
 * Wraps a reference to a live editor and hands its areas, controls, images and timer state to
 * tests. Rectangles come back as copies, while controls, images and the two adjustable values come
 * back as references, so tests can change the editor through const methods. The editor must
 * outlive the wrapper.
 */
#pragma once

#include "ui/TamskZunbelEditor.h"

// Reaches the editor's private parts for tests.
struct TamskZunbelEditorInspector
{
    explicit TamskZunbelEditorInspector (TamskZunbelEditor& e) : editor (e) {}

    juce::Rectangle<int> headerArea() const { return editor.headerArea; }
    juce::Rectangle<int> titleArea() const { return editor.titleArea; }
    juce::Rectangle<int> knobPanelArea() const { return editor.knobPanelArea; }
    juce::Rectangle<int> switchPanelArea() const { return editor.switchPanelArea; }
    juce::Rectangle<int> meterPanelArea() const { return editor.meterPanelArea; }
    juce::Rectangle<int> correlationArea() const { return editor.correlationArea; }

    OrvelKnob& slider (int index) const { return knob (index).slider; }
    juce::Label& knobLabel (int index) const { return knob (index).label; }
    OrvelPillButton& switchButton (int index) const { return editor.switchButtons[(size_t) index]; }
    OrvelLadderMeter& meterLeft() const { return editor.meterLeft; }
    OrvelLadderMeter& meterRight() const { return editor.meterRight; }
    juce::Component& correlationReadout() const { return editor.correlationReadout; }
    juce::Rectangle<int> focusOutline() const { return editor.focusOutline.area(); }

    float& shownCorrelation() const { return editor.shownCorrelation; }
    juce::Image& wordmarkImage() const { return editor.wordmarkImage; }
    juce::Image& dogImage() const { return editor.dogImage; }
    OrvelLookAndFeel& lookAndFeel() const { return editor.lnf; }
    juce::TooltipWindow& tooltipWindow() const { return editor.tooltipWindow; }

    // Runs one timer step at once, so a test need not wait for the message loop.
    void tick() const { editor.timerCallback(); }
    bool& reuseStaticLayers() const { return editor.reuseStaticLayers; }
    bool holdsStaticLayers() const { return editor.switchPanelLayers.isValid(); }
    bool timerRunning() const { return editor.isTimerRunning(); }
    int timerIntervalMs() const { return editor.getTimerInterval(); }

    // Paints the whole editor into an image at scale 1, one pixel per unit of layout.
    juce::Image render() const { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

private:
    TamskZunbelEditor::LabelledKnob& knob (int index) const
    {
        // This order fixes the knob numbers used by the tests: gain 0, pan 1, width 2, bass
        // frequency 3. The index is not checked and must lie in that range.
        TamskZunbelEditor::LabelledKnob* knobs[] { &editor.gainKnob, &editor.panKnob, &editor.widthKnob, &editor.bassHzKnob };
        return *knobs[index];
    }

    TamskZunbelEditor& editor;
};
