#pragma once
// Managed int[] and short[] arrays made from a list of values, for fixtures that fill game tables.

#include "runtime/Arrays.h"

#include <cstdint>
#include <vector>

inline IntArray* intArray(const std::vector<int32_t>& values)
{
    IntArray* a = IntArray::create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a->set(static_cast<int32_t>(i), values[i]);
    return a;
}

inline ShortArray* shortArray(const std::vector<int32_t>& values)
{
    ShortArray* a = ShortArray::create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a->set(static_cast<int32_t>(i), static_cast<int16_t>(values[i]));
    return a;
}
