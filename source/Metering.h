#pragma once

#include "maths/ExactDecibels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

    // Peak of one channel over the whole block in dB, floored at -100, from the framework's scan
    // of the block: what the published peak must equal. The conversion is the framework's
    // gainToDecibels on the exact logarithm, the same bits on every system.
    inline float peakDb (const juce::AudioBuffer<float>& buffer, int channel) noexcept
    {
        return ExactDecibels::fromGain (buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
    }

    // The block's peak magnitude of one channel: the one the chain found while writing the
    // samples, or, when it could not say (NaN), the framework's scan of the block.
    inline float peakMagnitude (float chainPeak, const juce::AudioBuffer<float>& buffer, int channel) noexcept
    {
        return std::isnan (chainPeak) ? buffer.getMagnitude (channel, 0, buffer.getNumSamples()) : chainPeak;
    }

    // A channel's peak in dB, floored at -100, remembering the last conversion: while the peak
    // keeps its exact bits (silence, a held or limited level) the logarithm is not taken again.
    class PeakDecibels
    {
    public:
        float fromMagnitude (float magnitude) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &magnitude, sizeof (bits));
            if (bits != lastBits)
            {
                lastBits = bits;
                lastDb = ExactDecibels::fromGain (magnitude);
            }
            return lastDb;
        }

    private:
        std::uint32_t lastBits = 0;   // 0.0f, whose level is the floor
        float lastDb = -100.0f;
    };
}
