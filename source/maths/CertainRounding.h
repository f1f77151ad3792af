#pragma once

#include "DoubleDouble.h"
#include "Rounded.h"

// Rounding a value known as hi + lo to within an absolute error bound: the nearest double or float
// to it, and whether every value within the bound has that same nearest number. Values that are
// not finite, zero, or not normal numbers of the target type are the caller's to handle.
namespace CertainRounding
{
    Rounded<double> toDouble (DoubleDouble value, double errorBound) noexcept;
    Rounded<float> toFloat (DoubleDouble value, double errorBound) noexcept;

    // The same for a value known as one double, whose error bound spans at least a few ulps of
    // it: two conversions, for the first, quick try.
    Rounded<float> toFloat (double value, double errorBound) noexcept;
}
