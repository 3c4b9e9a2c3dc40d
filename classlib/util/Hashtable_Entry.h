#pragma once
// java.util.Hashtable.Entry: declared with the fields of the bucket entries, never made (the
// table uses java_util_HashtableEntry).

#include "runtime/Object.h"

#include <cstdint>

class java_util_Hashtable_Entry final : public Object {
public:
    static constexpr int32_t kClassId = 58;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_Hashtable_Entry>(&java_util_Hashtable_Entry::key, &java_util_Hashtable_Entry::value, &java_util_Hashtable_Entry::next);
    }

    int32_t hash;
    Object* key;
    Object* value;
    Object* next;
};
