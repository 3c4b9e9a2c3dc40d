#pragma once
// Builds the game's literal tables as runtime arrays. Each returns null when the heap is
// exhausted (the static initialiser then leaves that table null).

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"

#include <cstdint>
#include <initializer_list>

namespace game_tables {

inline IntArray* ints(std::initializer_list<int32_t> values)
{
    IntArray* array = IntArray::create(static_cast<int32_t>(values.size()));
    if (!array)
        return nullptr;
    int32_t i = 0;
    for (int32_t v : values)
        array->set(i++, v);
    return array;
}

// An array of int arrays, one per row (rows may differ in length).
inline ObjectArray* rows(std::initializer_list<std::initializer_list<int32_t>> values)
{
    ObjectArray* table = ObjectArray::create(static_cast<int32_t>(values.size()));
    if (!table)
        return nullptr;
    int32_t i = 0;
    for (const auto& row : values)
        table->set(i++, ints(row));
    return table;
}

// rowCount int arrays of rowLength zeros.
inline ObjectArray* zeroRows(int32_t rowCount, int32_t rowLength)
{
    ObjectArray* table = ObjectArray::create(rowCount);
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < rowCount; ++i)
        table->set(i, IntArray::create(rowLength));
    return table;
}

inline int32_t intAt(ObjectArray* table, int32_t row, int32_t column)
{
    if (!tolv::nullCheck(table))
        return 0;
    auto* values = static_cast<IntArray*>(table->get(row));
    if (!tolv::nullCheck(values))
        return 0;
    return values->get(column);
}

inline IntArray* rowOf(ObjectArray* table, int32_t row)
{
    return table ? static_cast<IntArray*>(table->get(row)) : nullptr;
}

}
