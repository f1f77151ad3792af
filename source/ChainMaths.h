#pragma once

// The exponentials and the decibels-to-gain conversion the chain's coefficients come from: the
// exact maths (correctly rounded, the same bits on every system), except at the four settings a
// host can reach where the C library of the first Linux releases rounded the other way. Those
// keep the values they always had, so that a saved project renders the same samples as before.
namespace ChainMaths
{
    // e^x; x is a bass-mono corner's or the meter averaging's exponent.
    double exp (double x) noexcept;

    // 10^(dB / 20) with the quotient rounded to float: the output gain's target.
    float gainFromDecibels (float decibels) noexcept;
}
