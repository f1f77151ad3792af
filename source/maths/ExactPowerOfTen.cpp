#include "ExactPowerOfTen.h"

#include "CertainRounding.h"
#include "ExponentialCore.h"
#include "MathsTables.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    double twoToThe (int n) noexcept   // for n within the normal doubles' exponents
    {
        const auto bits = (std::uint64_t) (n + 1023) << 52;
        double x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    // 10^y in plain doubles for |y| <= 46, within 2^-44 of it (relative; a bound with margin: y ln 10
    // is rounded once, within 2^-52 of its size of at most 106, and the exponential after it
    // adds a few roundings of 2^-53).
    double quickPowerOfTen (float y) noexcept
    {
        using namespace MathsTables;
        const double t = (double) y * ln10.hi;

        constexpr double shifter = 0x1.8p52;
        const double kd = (t * sixtyFourOverLn2 + shifter) - shifter;
        const int k = (int) kd;
        const double r = (t - kd * ln2Over64Part1) - kd * ln2Over64Part2;

        // e^r - 1 up to r^6 (r^7/7! is below 2^-65).
        double p = inverseFactorial[6].hi;
        for (int n = 5; n >= 2; --n)
            p = p * r + inverseFactorial[n].hi;
        p = r + (r * r) * p;

        const int j = k & 63;
        const auto& power = twoToTheJOver64[j];
        return (power.hi + (power.lo + power.hi * p)) * twoToThe ((k - j) / 64);
    }
}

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

    // First in plain doubles, which decides all but about one float in a million.
    if (y > -37.0f && y < 38.0f)
    {
        const double quick = quickPowerOfTen (y);
        const auto rounded = CertainRounding::toFloat (quick, quick * 0x1p-44);
        if (rounded.certain)
            return rounded;
    }

    // Then 10^y = e^(y ln 10), y ln 10 to double-double precision (y has 24 bits, so y times the
    // high part of ln 10 is exact).
    const auto high = ErrorFree::product ((double) y, MathsTables::ln10.hi);
    const auto exponent = ErrorFree::quickSum (high.hi, high.lo + (double) y * MathsTables::ln10.lo);

    const auto e = ExponentialCore::exp (exponent.hi, exponent.lo);
    const double scale = twoToThe (e.twoPower);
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
