#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// What the processor publishes about its output after each block.
namespace Metering
{
    // Correlation from the chain's running averages; +1 while there is (next to) no signal.
    inline float correlation (double sumLR, double sumLL, double sumRR) noexcept
    {
        const double d = std::sqrt (sumRR * sumLL);
        if (d > 1e-12)
            return (float) std::clamp (sumLR / d, -1.0, 1.0);
        return 1.0f;
    }

    // Peak of one channel over the whole block in dB, floored at -100.
    inline float peakDb (const juce::AudioBuffer<float>& buffer, int channel) noexcept
    {
        return juce::Decibels::gainToDecibels (buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
    }
}
