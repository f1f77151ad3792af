/*
 * Turns a block's sample rate, gain and bass corner into the chain's multipliers, recomputing only
 * those whose inputs changed.
 */
#include "ChainCoefficients.h"

#include "BitPattern.h"
#include "ChainMaths.h"

#include <algorithm>

namespace
{
    constexpr double twoPi = 6.28318530717958;
}

void ChainCoefficients::update (double sampleRate, float gainDb, float bassHz) noexcept
{
    const auto newRateBits = bitsOf<std::uint64_t> (sampleRate);
    if (! rateKnown || newRateBits != rateBits)
    {
        rateBits = newRateBits;
        rateKnown = true;
        // The bass exponent divides by the rate, so a new rate outdates it too.
        bassKnown = false;

        // A 10 Hz DC blocker's pole, and the 0.3 s time constant of the correlation averages.
        pole = 1.0 - 62.8318530717958 / sampleRate;
        averaging = ChainMaths::exp (-1.0 / (sampleRate * 0.3));
    }

    const auto newBassHzBits = bitsOf<std::uint32_t> (bassHz);
    if (! bassKnown || newBassHzBits != bassHzBits)
    {
        bassHzBits = newBassHzBits;
        bassKnown = true;

        const double corner = std::clamp ((double) bassHz, 20.0, 1000.0);
        // 120 Hz at 48 kHz gives exp (-0.0157), about 0.984.
        bass = ChainMaths::exp (corner * -twoPi / sampleRate);
    }

    const auto newGainDbBits = bitsOf<std::uint32_t> (gainDb);
    // The flag matters for a first gain of 0.0f, whose bits equal the initial gainDbBits.
    if (! gainKnown || newGainDbBits != gainDbBits)
    {
        gainDbBits = newGainDbBits;
        gainKnown = true;

        target = ChainMaths::gainFromDecibels (gainDb);
    }
}
