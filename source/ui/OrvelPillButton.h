#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a rounded pill with a centred caption that glows in the accent
// colour while on. Toggling and tooltips are the plain button's; the keyboard toggles it with
// Space as well as Return, and assistive technology sees a toggle button with its on/off state.
class OrvelPillButton : public juce::Button
{
public:
    explicit OrvelPillButton (const juce::String& buttonText);
    ~OrvelPillButton() override;

    bool largeText = false;

    bool keyPressed (const juce::KeyPress&) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
