#include "ExponentialCore.h"

#include "MathsTables.h"

ExponentialCore::Scaled ExponentialCore::exp (double hi, double lo) noexcept
{
    using namespace MathsTables;

    // x = k ln2/64 + r with k the nearest whole number to x 64/ln2 (the shifter rounds it), so
    // |r| <= ln2/128 (a hair more, as the product is rounded). k is below 2^17, so its products
    // with the first two parts of ln2/64 are exact, and x minus the first is exact as well: the
    // two are within a factor of two of each other, or k is 0.
    constexpr double shifter = 0x1.8p52;
    const double kd = (hi * sixtyFourOverLn2 + shifter) - shifter;
    const int k = (int) kd;

    const double reducedHi = hi - kd * ln2Over64Part1;
    const auto partTwo = ErrorFree::sum (reducedHi, -(kd * ln2Over64Part2));
    const double rest = (partTwo.lo - kd * ln2Over64Part3) + lo;
    const DoubleDouble r = ErrorFree::sum (partTwo.hi, rest);

    // e^r - 1 by its Taylor series up to r^11 (the first term left out is below 2^-119): the small
    // high terms in doubles, the rest in double-double.
    double tail = inverseFactorial[11].hi;
    for (int n = 10; n >= 7; --n)
        tail = tail * r.hi + inverseFactorial[n].hi;

    DoubleDouble series { tail, 0.0 };
    for (int n = 6; n >= 1; --n)
        series = DD::add (DD::multiply (series, r), inverseFactorial[n]);
    series = DD::multiply (series, r);

    // e^x = 2^(k/64) e^r = 2^m 2^(j/64) (1 + (e^r - 1)), with k = 64 m + j.
    const int j = k & 63;
    const auto& power = twoToTheJOver64[j];
    return { DD::add (power, DD::multiply (power, series)), (k - j) / 64 };
}
