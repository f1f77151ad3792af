#include "CertainRounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    // The distance from a float to the next one away from zero, and to the next one towards zero.
    // 2^128 stands for the float after the largest, so that values just above it round to infinity.
    struct FloatSpacing
    {
        double away, towardsZero;
    };

    FloatSpacing spacingAround (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        const int exponentField = (int) ((bits >> 23) & 0xff);
        // 2^(e - 150) as a double's bits: its exponent field is e - 150 + 1023.
        const auto ulpBits = (std::uint64_t) (std::max (exponentField, 1) - 150 + 1023) << 52;
        double ulp;
        std::memcpy (&ulp, &ulpBits, sizeof (ulp));
        const bool powerOfTwo = (bits & 0x7fffff) == 0 && exponentField > 1;
        return { ulp, powerOfTwo ? ulp * 0.5 : ulp };
    }
}

Rounded<double> CertainRounding::toDouble (DoubleDouble value, double errorBound) noexcept
{
    // The bound widened a little, so that rounding lo plus or minus it cannot move inside it: the
    // bound always spans many ulps of lo.
    const double margin = errorBound * 1.125;
    const double lowest = value.hi + (value.lo - margin);
    const double highest = value.hi + (value.lo + margin);   // never below lowest
    return { value.hi + value.lo, ! (lowest < highest) };
}

Rounded<float> CertainRounding::toFloat (double value, double errorBound) noexcept
{
    // The bound plus half an ulp of the value, so that the two ends, rounded to doubles, still
    // hold every value within the bound between them; rounding to float is monotonic, so when
    // both ends give the same float, every value between them does.
    const double margin = errorBound * 1.125 + std::abs (value) * 0x1p-52;
    const float nearest = (float) value;
    const bool certain = ! ((float) (value - margin) < (float) (value + margin));
    return { nearest, certain && ! std::isinf (nearest) };
}

Rounded<float> CertainRounding::toFloat (DoubleDouble value, double errorBound) noexcept
{
    // Just above the largest float, the conversion gives infinity; the comparison with the
    // midpoint above the largest float decides instead.
    float nearest = (float) value.hi;
    if (std::isinf (nearest))
        nearest = std::copysign (std::numeric_limits<float>::max(), nearest);

    // The midpoints between the float nearest to hi and its two neighbours, exact in double; the
    // exact value is compared with them through (hi - midpoint) + lo, whose first difference is
    // exact because hi lies within one float spacing of each midpoint.
    const double centre = nearest;
    const auto spacing = spacingAround (nearest);
    const bool negative = centre < 0.0;
    const double above = centre + (negative ? spacing.towardsZero : spacing.away) * 0.5;
    const double below = centre - (negative ? spacing.away : spacing.towardsZero) * 0.5;

    const auto overAbove = ErrorFree::sum (value.hi - above, value.lo);
    const auto overBelow = ErrorFree::sum (value.hi - below, value.lo);
    const double decisive = errorBound * 1.125;

    if (overAbove.hi > decisive)
    {
        const double next = above + (above - centre);
        if (next >= 0x1p128)
            return { std::numeric_limits<float>::infinity(), true };
        return { (float) next, true };
    }
    if (overBelow.hi < -decisive)
    {
        const double next = below + (below - centre);
        if (next <= -0x1p128)
            return { -std::numeric_limits<float>::infinity(), true };
        return { (float) next, true };
    }
    return { nearest, overAbove.hi < -decisive && overBelow.hi > decisive };
}
