/*
 * Converts between decibels and gain by scaling around the exact base-ten functions.
 */
#include "ExactDecibels.h"

#include "ExactLog10.h"
#include "ExactPowerOfTen.h"

#include <algorithm>

float ExactDecibels::toGain (float decibels) noexcept
{
    return ExactMaths::powerOfTen (decibels / 20.0f);
}

float ExactDecibels::fromGain (float gain) noexcept
{
    constexpr float floorDb = -100.0f;
    // Negative gain never reaches log10, which would return NaN.
    return gain > 0.0f ? std::max (floorDb, ExactMaths::log10 (gain) * 20.0f) : floorDb;
}
