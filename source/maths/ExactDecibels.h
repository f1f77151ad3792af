#pragma once

// The plug-in's conversions between decibels and linear gain, on the exact maths (the same bits
// on every system): what the output gain and the peak meters are computed with.
namespace ExactDecibels
{
    // 10^(dB / 20), the quotient rounded to float first: the gain the chain glides towards.
    float toGain (float decibels) noexcept;

    // 20 log10 (gain) with log10 rounded to float, not below -100 dB (the level of silence, also
    // for NaN): the framework's gainToDecibels with its default floor, on the exact logarithm.
    float fromGain (float gain) noexcept;
}
