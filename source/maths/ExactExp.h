#pragma once

#include "Rounded.h"

namespace ExactMaths
{
    // e^x rounded to the nearest double, the same bits on every compiler, processor and system
    // (nothing but IEEE additions, multiplications and divisions). Results below the smallest
    // normal double are 0, as they would be on the audio thread, which flushes them; above the
    // largest double, infinity; NaN gives NaN.
    double exp (double x) noexcept;

    // The same, with whether the rounding is proven (see Rounded): it is unless the exact value
    // lies within 2^-100 of halfway between two doubles.
    Rounded<double> expChecked (double x) noexcept;
}
