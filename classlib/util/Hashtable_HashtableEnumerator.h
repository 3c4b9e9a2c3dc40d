#pragma once
// The enumerator of a Hashtable's keys or values: buckets from the highest index down, each chain
// from its head. It walks the bucket array it was given, without the table's monitor; after a
// rehash it keeps walking the old array.

#include "runtime/Interfaces.h"
#include "runtime/Object.h"

#include <cstdint>

class ObjectArray;
class java_util_Hashtable;
class java_util_HashtableEntry;

class java_util_Hashtable_HashtableEnumerator final : public Object, public java_util_Enumeration {
public:
    static constexpr int32_t kClassId = 59;

    static java_util_Hashtable_HashtableEnumerator* create(java_util_Hashtable* owner, ObjectArray* table, bool keys);

    void* castInterface(int32_t interfaceId) override;
    bool hasMoreElements() override;
    // Past the end: NoSuchElementException.
    Object* nextElement() override;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_Hashtable_HashtableEnumerator>(&java_util_Hashtable_HashtableEnumerator::table,
            &java_util_Hashtable_HashtableEnumerator::entry, &java_util_Hashtable_HashtableEnumerator::owner);
    }

    // 1 enumerates keys, 0 values.
    int8_t keys;
    // The next bucket to look at is index - 1.
    int32_t index;
    ObjectArray* table;
    java_util_HashtableEntry* entry;
    // Keeps the table reachable while it is enumerated.
    java_util_Hashtable* owner;

private:
    // Moves `entry` to the next non-empty bucket's head when it is null; false at the end.
    bool advance();
};
