#pragma once

// A result rounded to nearest, and whether that rounding is proven: the exact value was known to
// lie within an error bound, and every value within that bound rounds to the same number.
template <typename Number>
struct Rounded
{
    Number value;
    bool certain;
};
