#pragma once

#include "DoubleDouble.h"

// e^x for x given as hi + lo, to about 100 bits: the value is mantissa * 2^twoPower, with the
// mantissa between 0.99 and 2.02, so that rounding it and then scaling by the power of two (exact
// while the result is a normal number) rounds the value itself.
namespace ExponentialCore
{
    struct Scaled
    {
        DoubleDouble mantissa;
        int twoPower;
    };

    // The mantissa's relative error is below this (a bound with margin; measured errors stay below
    // 2^-103 against 300-bit arithmetic).
    constexpr double relativeError = 0x1p-100;

    // For |hi| up to 746 and |lo| at most half an ulp of hi.
    Scaled exp (double hi, double lo) noexcept;
}
