#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical level meter of 16 segments covering -48 to 0 dB, lit from the bottom up.
// It shows the last level written to it; no smoothing, decay or hold. Assistive technology reads
// it as the channel and the level ("L -12.3 dB") when it asks, never at each new level.
class OrvelLadderMeter : public juce::Component
{
public:
    OrvelLadderMeter();
    ~OrvelLadderMeter() override;

    void paint (juce::Graphics&) override;

    // How many segments a level lights (0 to 16).
    static int litSegments (float levelDb);

    // The level as assistive technology reads it: the channel, then the level in dB.
    juce::String levelText() const;

    float levelDb = -100.0f;
    juce::String channel;   // "L" or "R"

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
