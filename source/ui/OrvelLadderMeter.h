#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical level meter of 16 segments covering -48 to 0 dB, lit from the bottom up.
// It shows the last level written to it; no smoothing, decay or hold.
class OrvelLadderMeter : public juce::Component
{
public:
    OrvelLadderMeter();
    ~OrvelLadderMeter() override;

    void paint (juce::Graphics&) override;

    // How many segments a level lights (0 to 16).
    static int litSegments (float levelDb);

    float levelDb = -100.0f;
};
