#include "ExactLog10.h"

#include "CertainRounding.h"
#include "MathsTables.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    // x = 2^e (c + u), with c = 1 + i/128 the start of the 128th of [1, 2) that holds x's
    // significand and u = significand - c, both exact. The last 128th, just below 2, is taken as
    // 2 (1 in the next power of two), so that values just below 1, like those just above it, have
    // c = 1 and no rounding error from the table at all.
    struct Split
    {
        int e;
        int i;
        double c, u;
    };

    Split split (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        int e = (int) (bits >> 23) - 127;
        std::uint32_t significand = bits & 0x7fffff;
        if (e == -127)   // subnormal: bring the leading bit up into place
        {
            e = -126;
            while ((significand & 0x800000) == 0)
            {
                significand <<= 1;
                --e;
            }
            significand &= 0x7fffff;
        }

        const int i = (int) (significand >> 16);
        const double f = 1.0 + (double) significand * 0x1p-23;
        if (i == 127)
            return { e + 1, i, 2.0, f - 2.0 };

        const double c = 1.0 + i * 0x1p-7;
        return { e, i, c, f - c };
    }
}

Rounded<float> ExactMaths::log10Checked (float x) noexcept
{
    if (std::isnan (x) || x < 0.0f)
        return { std::numeric_limits<float>::quiet_NaN(), true };
    if (! (x > 0.0f))   // zero, or a subnormal the processor treats as zero
        return { -std::numeric_limits<float>::infinity(), true };
    if (std::isinf (x))
        return { x, true };

    using namespace MathsTables;
    const auto s = split (x);

    // log10 x = e log10 2 + log10 c + log10 (1 + z), z = u / c, |z| < 2^-7: first in doubles,
    // whose error is below 2^-50 of the sum of the three terms' sizes (bounded with margin).
    {
        const double z = s.u / s.c;
        double p = log10OnePlusCoefficient[8];
        for (int k = 7; k >= 1; --k)
            p = p * z + log10OnePlusCoefficient[k];
        p = p * z;

        const double a = s.e * log10Of2.hi;
        const double b = log10OfStart[s.i].hi;
        const double bound = (std::abs (a) + std::abs (b) + std::abs (p)) * 0x1p-48;
        const auto fast = CertainRounding::toFloat ((a + b) + p, bound);
        if (fast.certain)
            return fast;
    }

    // Near halfway between two floats, in double-double: the series of log (1 + z) up to z^16
    // (the first term left out is below 2^-112 of the sum).
    const DoubleDouble z = s.i == 127 ? DoubleDouble { s.u * 0.5, 0.0 } : DD::divide (s.u, s.c);
    DoubleDouble series = log1pCoefficient[16];
    for (int k = 15; k >= 1; --k)
        series = DD::add (DD::multiply (series, z), log1pCoefficient[k]);
    const auto p = DD::multiply (DD::multiply (series, z), inverseLn10);

    const auto a = DD::multiply (log10Of2, (double) s.e);
    const auto& b = log10OfStart[s.i];
    const auto sum = DD::add (DD::add (a, b), p);
    const double bound = (std::abs (a.hi) + std::abs (b.hi) + std::abs (p.hi)) * 0x1p-98;
    return CertainRounding::toFloat (sum, bound);
}

float ExactMaths::log10 (float x) noexcept
{
    return log10Checked (x).value;
}
