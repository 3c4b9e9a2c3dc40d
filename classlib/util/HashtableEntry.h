#pragma once
// One key-value pair of a Hashtable bucket chain. Its layout also serves the class record
// java_util_Hashtable_Entry, which nothing makes.

#include "runtime/Object.h"

#include <cstdint>

class java_util_HashtableEntry final : public Object {
public:
    static constexpr int32_t kClassId = 61;

    static java_util_HashtableEntry* create(int32_t hash, Object* key, Object* value, java_util_HashtableEntry* next);

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_HashtableEntry>(&java_util_HashtableEntry::key, &java_util_HashtableEntry::value, &java_util_HashtableEntry::next);
    }

    // The key's hash code as computed when the entry was made; rehashing reuses it.
    int32_t hash;
    Object* key;
    Object* value;
    java_util_HashtableEntry* next;
};
