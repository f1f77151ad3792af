/*
 * Scales each float to integer steps, adds optional noise, rounds, limits and shifts the result to
 * the top of a 32-bit word. Each channel's generator state carries over from call to call, so with
 * dither a channel's blocks must be converted in order, though their sizes do not matter.
 */
#include "shared/Quantiser.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Marsaglia's xorshift: plain integer steps, so the sequence is the same everywhere.
    std::uint32_t next (std::uint32_t& state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    double uniform (std::uint32_t& state) noexcept
    {
        return (double) next (state) * (1.0 / 4294967296.0);
    }
}

Quantiser::Quantiser (int bitsPerSample, bool withDither, int numChannels)
    : scale (std::ldexp (1.0, bitsPerSample - 1)),
      lowest (-(std::int64_t (1) << (bitsPerSample - 1))),
      highest ((std::int64_t (1) << (bitsPerSample - 1)) - 1),
      shift (32 - bitsPerSample),
      dither (withDither)
{
    for (int channel = 0; channel < numChannels; ++channel)
        noise.push_back (0x2545f491u + 0x9e3779b9u * (std::uint32_t) channel);
}

void Quantiser::convert (int channel, const float* samples, int* out, int numSamples) noexcept
{
    auto& state = noise[(size_t) channel];
    for (int i = 0; i < numSamples; ++i)
    {
        auto value = (double) samples[i] * scale;
        // Two uniform draws, each below 1, less 1 give a triangular spread around zero.
        if (dither)
            value += uniform (state) + uniform (state) - 1.0;

        // The limits are tested before the cast, which is undefined for values out of its range.
        // At 16 bits without dither, 1.0 scales to 32768 and becomes 32767; 0.5 becomes 16384,
        // then 0x40000000 after the shift by 16.
        auto step = std::isnan (value) ? std::int64_t (0)
                  : value >= (double) highest ? highest
                  : value <= (double) lowest ? lowest
                  : (std::int64_t) std::floor (value + 0.5);
        step = std::min (highest, std::max (lowest, step));
        out[i] = (int) (std::uint32_t) ((std::uint64_t) step << shift);
    }
}
