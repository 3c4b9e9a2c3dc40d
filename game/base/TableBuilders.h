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

// The safe reads, for tables that come from data and may be absent or short: nothing is raised.
// Element i of an int, short, byte or boolean table; `fallback` when the table is missing or i is outside it.
template<typename Array>
inline int32_t elementOr(Array* table, int32_t i, int32_t fallback)
{
    return table && static_cast<uint32_t>(i) < static_cast<uint32_t>(table->count()) ? static_cast<int32_t>(table->elements()[i]) : fallback;
}
inline int32_t valueAt(IntArray* table, int32_t i, int32_t fallback = 0) { return elementOr(table, i, fallback); }
inline int32_t valueAt(ShortArray* table, int32_t i, int32_t fallback = 0) { return elementOr(table, i, fallback); }
inline int32_t valueAt(ByteArray* table, int32_t i, int32_t fallback = 0) { return elementOr(table, i, fallback); }
inline int32_t valueAt(BoolArray* table, int32_t i, int32_t fallback = 0) { return elementOr(table, i, fallback); }

// Row `row` of an int[][] table; null when the table is missing, the row is outside it or is not
// an int array.
inline IntArray* intRowAt(ObjectArray* table, int32_t row)
{
    if (!table || static_cast<uint32_t>(row) >= static_cast<uint32_t>(table->count()))
        return nullptr;
    Object* entry = table->elements()[row];
    return entry && entry->classId == IntArray::kClassId ? static_cast<IntArray*>(entry) : nullptr;
}

// Element (row, column) of an int[][] table; `fallback` when the table, the row or the column is
// not there.
inline int32_t cellAt(ObjectArray* table, int32_t row, int32_t column, int32_t fallback = 0)
{
    return valueAt(intRowAt(table, row), column, fallback);
}

}
