#pragma once

#include "Rounded.h"

namespace ExactMaths
{
    // 10^y rounded to the nearest float, the same bits everywhere (see ExactExp.h). Results below
    // the smallest normal float are 0; above the largest float, infinity; NaN gives NaN.
    float powerOfTen (float y) noexcept;

    // The same, with whether the rounding is proven: it is for every float (checked over all of
    // them by the exact-maths sweep).
    Rounded<float> powerOfTenChecked (float y) noexcept;
}
