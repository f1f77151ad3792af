#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a rounded pill with a centred caption that glows in the accent
// colour while on. Toggling, tooltips and accessibility are the plain button's.
class OrvelPillButton : public juce::Button
{
public:
    explicit OrvelPillButton (const juce::String& buttonText);
    ~OrvelPillButton() override;

    bool largeText = false;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
