#pragma once

// A number held as the unevaluated sum of two doubles, hi + lo with |lo| at most half an ulp of
// hi, and the error-free steps it is built from: about 106 bits of precision out of nothing but
// IEEE additions and multiplications rounded to nearest.
//
// The steps are exact only if every operation is rounded on its own: code that includes this
// header must be compiled without contraction into fused multiply-adds (-ffp-contract=off), which
// is why only the .cpp files of source/maths include it.
struct DoubleDouble
{
    double hi = 0.0, lo = 0.0;
};

namespace ErrorFree
{
    // a + b exactly, whatever their sizes.
    inline DoubleDouble sum (double a, double b) noexcept
    {
        const double s = a + b;
        const double bPart = s - a;
        const double aPart = s - bPart;
        return { s, (a - aPart) + (b - bPart) };
    }

    // a + b exactly, where |a| >= |b| (or a is 0).
    inline DoubleDouble quickSum (double a, double b) noexcept
    {
        const double s = a + b;
        return { s, b - (s - a) };
    }

    // a split into two halves of 26 bits each, whose products with each other are exact.
    inline DoubleDouble halves (double a) noexcept
    {
        constexpr double splitter = 134217729.0;   // 2^27 + 1
        const double t = splitter * a;
        const double high = t - (t - a);
        return { high, a - high };
    }

    // a * b exactly (as long as nothing overflows or underflows).
    inline DoubleDouble product (double a, double b) noexcept
    {
        const double p = a * b;
        const auto x = halves (a);
        const auto y = halves (b);
        const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
        return { p, e };
    }
}

namespace DD
{
    inline DoubleDouble add (DoubleDouble a, DoubleDouble b) noexcept
    {
        const auto s = ErrorFree::sum (a.hi, b.hi);
        const auto t = ErrorFree::sum (a.lo, b.lo);
        auto r = ErrorFree::quickSum (s.hi, s.lo + t.hi);
        return ErrorFree::quickSum (r.hi, r.lo + t.lo);
    }

    inline DoubleDouble add (DoubleDouble a, double b) noexcept
    {
        const auto s = ErrorFree::sum (a.hi, b);
        return ErrorFree::quickSum (s.hi, s.lo + a.lo);
    }

    inline DoubleDouble multiply (DoubleDouble a, DoubleDouble b) noexcept
    {
        const auto p = ErrorFree::product (a.hi, b.hi);
        return ErrorFree::quickSum (p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
    }

    inline DoubleDouble multiply (DoubleDouble a, double b) noexcept
    {
        const auto p = ErrorFree::product (a.hi, b);
        return ErrorFree::quickSum (p.hi, p.lo + a.lo * b);
    }

    // a / b for doubles, to double-double precision.
    inline DoubleDouble divide (double a, double b) noexcept
    {
        const double q = a / b;
        const auto p = ErrorFree::product (q, b);
        return ErrorFree::quickSum (q, ((a - p.hi) - p.lo) / b);
    }
}
