#pragma once
// Tables of object references that the race makes at its load and releases at its unload: a
// table of lists (one list per row), emptied entry by entry before it is let go so nothing it
// held stays reachable through a list someone else still references.

#include "runtime/Arrays.h"

#include <cstdint>

namespace object_tables {

// Object[rows] of Object[length]; null when the heap is exhausted (also when only a list failed).
inline ObjectArray* newLists(int32_t rows, int32_t length)
{
    ObjectArray* lists = ObjectArray::create(rows);
    for (int32_t r = 0; lists && r < rows; ++r) {
        ObjectArray* list = ObjectArray::create(length);
        if (!list)
            return nullptr;
        lists->set(r, list);
    }
    return lists;
}

// Every entry of the table cleared (none for a null table).
inline void empty(ObjectArray* table)
{
    for (int32_t i = 0; table && i < table->count(); ++i)
        table->set(i, nullptr);
}

// Every entry of every list cleared, then every list dropped from the table.
inline void emptyLists(ObjectArray* lists)
{
    for (int32_t r = 0; lists && r < lists->count(); ++r) {
        if (auto* list = static_cast<ObjectArray*>(lists->get(r))) {
            for (int32_t i = 0; i < list->count(); ++i)
                list->set(i, nullptr);
        }
        lists->set(r, nullptr);
    }
}

}
