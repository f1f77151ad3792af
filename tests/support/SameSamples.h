#pragma once

#include <cstddef>
#include <cstring>

// Samples compared bit for bit: a NaN matches only the same NaN, and -0 does not match +0, so a
// render that claims to be another's is the same bytes, whatever the comparison of floats says.
namespace testing_helpers
{
    inline bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // The first of n samples at which the two runs differ; -1 when they are the same.
    inline long firstDifferentSample (const float* a, const float* b, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (! sameBits (a[i], b[i]))
                return (long) i;
        return -1;
    }
}
