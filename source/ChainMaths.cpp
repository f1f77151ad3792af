#include "ChainMaths.h"

#include "BitPattern.h"
#include "maths/ExactDecibels.h"
#include "maths/ExactExp.h"

#include <cstdint>

namespace
{
    // Exponents of bass-mono corners (whole hertz from 40 to 400) at the usual sample rates
    // (8 to 384 kHz), with the values released so far: each lies so close to halfway between two
    // doubles that the C library rounded it the other way. 229 Hz at 48 kHz also stands for
    // 458 Hz at 96 kHz and 916 Hz at 192 kHz, 326 Hz at 11025 Hz for 652 Hz at 22050 Hz, and
    // 311 Hz at 22050 Hz for 622 Hz at 44100 Hz: the same quotients.
    struct KeptExp
    {
        std::uint64_t argument, value;
    };
    constexpr KeptExp keptExps[] {
        { 0xbfc7c7eb0c3bc5afULL, 0x3fea930a343224a8ULL },   // 326 Hz at 11025 Hz
        { 0xbfb6afcc99ce3972ULL, 0x3fed494373a257f5ULL },   // 311 Hz at 22050 Hz
        { 0xbf9eb2095063a651ULL, 0x3fef0e14934edf4fULL },   // 229 Hz at 48000 Hz
    };

    // The one 0.1 dB gain step likewise: -2.3 dB.
    constexpr std::uint32_t keptGainDecibels = 0xc0133330u;
    constexpr std::uint32_t keptGain = 0x3f4471cfu;
}

double ChainMaths::exp (double x) noexcept
{
    const auto bits = bitsOf<std::uint64_t> (x);
    for (const auto& kept : keptExps)
        if (kept.argument == bits)
            return valueOf<double> (kept.value);
    return ExactMaths::exp (x);
}

float ChainMaths::gainFromDecibels (float decibels) noexcept
{
    if (bitsOf<std::uint32_t> (decibels) == keptGainDecibels)
        return valueOf<float> (keptGain);
    return ExactDecibels::toGain (decibels);
}
