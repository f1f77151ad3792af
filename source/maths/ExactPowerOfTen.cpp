#include "ExactPowerOfTen.h"

#include "CertainRounding.h"
#include "ExponentialCore.h"
#include "MathsTables.h"

#include <cmath>
#include <limits>

Rounded<float> ExactMaths::powerOfTenChecked (float y) noexcept
{
    if (std::isnan (y))
        return { y + y, true };
    // Beyond these, 10^y is far outside the floats (10^39 and 10^-46); nearer the edges the
    // rounding below decides.
    if (y > 39.0f)
        return { std::numeric_limits<float>::infinity(), true };
    if (y < -46.0f)
        return { 0.0f, true };

    // 10^y = e^(y ln 10), y ln 10 to double-double precision (y has 24 bits, so y times the
    // high part of ln 10 is exact).
    const auto high = ErrorFree::product ((double) y, MathsTables::ln10.hi);
    const auto exponent = ErrorFree::quickSum (high.hi, high.lo + (double) y * MathsTables::ln10.lo);

    const auto e = ExponentialCore::exp (exponent.hi, exponent.lo);
    const double scale = std::ldexp (1.0, e.twoPower);
    const DoubleDouble value { e.mantissa.hi * scale, e.mantissa.lo * scale };

    // The exponent's own error (2^-104 of it, at most about 2^-97 of the result) and the
    // exponential's.
    const double bound = (ExponentialCore::relativeError + 0x1p-96) * value.hi;
    if (value.hi < 0x1p-126)
        return { 0.0f, value.hi + bound < 0x1p-126 };

    return CertainRounding::toFloat (value, bound);
}

float ExactMaths::powerOfTen (float y) noexcept
{
    return powerOfTenChecked (y).value;
}
