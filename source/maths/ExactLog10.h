#pragma once

#include "Rounded.h"

namespace ExactMaths
{
    // log10 (x) rounded to the nearest float, the same bits everywhere (see ExactExp.h):
    // -infinity for 0, NaN for negative numbers and NaN, infinity for infinity. Subnormal inputs
    // are taken as they are, or as 0 where the processor treats them as 0.
    float log10 (float x) noexcept;

    // The same, with whether the rounding is proven: it is for every float (checked over all of
    // them by the exact-maths sweep).
    Rounded<float> log10Checked (float x) noexcept;
}
