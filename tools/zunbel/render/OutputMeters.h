#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The plug-in's own meters, recomputed from its output. A hosted instance keeps its meter
// values to itself, so this runs the same correlation averages over the output samples and
// takes the value the plug-in publishes at the end of each block, plus each channel's peak.
// The plug-in averages its double-precision samples before they are rounded to float; the
// output file holds the rounded ones, which moves the correlation by far less than 1e-6.
class OutputMeters
{
public:
    explicit OutputMeters (double sampleRate);

    // One processed block of two channels.
    void addBlock (const juce::AudioBuffer<float>& block, int numSamples) noexcept;

    float peakDb (int channel) const noexcept;
    float finalCorrelation() const noexcept { return latestCorrelation; }
    float minimumCorrelation() const noexcept { return lowestCorrelation; }

    // Two lines: the peaks and the correlation.
    juce::String describe() const;

private:
    double k;
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    float peaks[2] {};
    float latestCorrelation = 1.0f;
    float lowestCorrelation = 1.0f;
};
