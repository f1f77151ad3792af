#pragma once

#include <cstring>

// A number's bits as an unsigned integer of its size, and back: for comparing values bit for bit
// (0.0 and -0.0 differ, a NaN matches itself) and for writing exact constants.
template <typename Bits, typename Value>
Bits bitsOf (Value value) noexcept
{
    static_assert (sizeof (Bits) == sizeof (Value));
    Bits bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

template <typename Value, typename Bits>
Value valueOf (Bits bits) noexcept
{
    static_assert (sizeof (Bits) == sizeof (Value));
    Value value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
