#include "ExactExp.h"

#include "CertainRounding.h"
#include "ExponentialCore.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    constexpr double largestFinite = 0x1.62e42fefa39efp+9;   // the last x whose e^x rounds below infinity
    constexpr double smallestNormal = -0x1.6232bdd7abcd2p+9; // the first x whose e^x is 2^-1022 or more

    // 2^n for n from -1022 to 1023, from its bits.
    double twoToThe (int n) noexcept
    {
        const auto bits = (std::uint64_t) (n + 1023) << 52;
        double x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }
}

Rounded<double> ExactMaths::expChecked (double x) noexcept
{
    if (std::isnan (x))
        return { x + x, true };
    if (x > largestFinite)
        return { std::numeric_limits<double>::infinity(), true };
    if (x < smallestNormal)
        return { 0.0, true };

    // Within 2^-53 of 0, e^x = 1 + x + x^2/2... lies next to 1, where x alone decides the
    // rounding except at the two midpoints 1 + 2^-53 and 1 - 2^-54, which the x^2/2 beyond
    // double-double precision moves upwards.
    if (std::abs (x) <= 0x1p-53)
    {
        if (x >= 0x1p-53)
            return { 1.0 + 0x1p-52, true };
        return { x < -0x1p-54 ? 1.0 - 0x1p-53 : 1.0, true };
    }

    const auto e = ExponentialCore::exp (x, 0.0);
    const auto rounded = CertainRounding::toDouble (e.mantissa, ExponentialCore::relativeError * e.mantissa.hi);

    // Scaling by a power of two in two steps, as 2^1024 is not a double; exact, the result being
    // a normal double.
    const int half = e.twoPower / 2;
    return { rounded.value * twoToThe (half) * twoToThe (e.twoPower - half), rounded.certain };
}

double ExactMaths::exp (double x) noexcept
{
    return expChecked (x).value;
}
