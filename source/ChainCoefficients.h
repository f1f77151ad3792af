#pragma once

#include <cstdint>

// The chain's per-block coefficients, each kept with the exact inputs it was worked out from.
// Most blocks share their gain, bass corner and sample rate with the block before, and then the
// power function and the exponentials are not evaluated again; the values are the same bits
// that evaluating them would give. Both come from ChainMaths, never from the C library, so they
// are the same on every system.
class ChainCoefficients
{
public:
    void update (double sampleRate, float gainDb, float bassHz) noexcept;

    float targetGain() const noexcept  { return target; }
    double dcPole() const noexcept     { return pole; }
    double bassCoeff() const noexcept  { return bass; }
    double k() const noexcept          { return averaging; }

private:
    // Inputs are compared bit for bit: 0.0 and -0.0 must not share a result, and a NaN input
    // still matches itself.
    std::uint64_t rateBits = 0;
    std::uint32_t gainDbBits = 0, bassHzBits = 0;
    bool rateKnown = false, gainKnown = false, bassKnown = false;

    float target = 1.0f;
    double pole = 0.0, bass = 0.0, averaging = 0.0;
};
