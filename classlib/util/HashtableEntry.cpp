#include "classlib/util/HashtableEntry.h"

#include "runtime/Class.h"
#include "runtime/ObjectManager.h"

// The class table also holds java_util_Hashtable_Entry (58): declared with the same fields and
// never made, it shares this layout.
TOLV_REGISTER_CLASS(java_util_HashtableEntry, 61, 58);

java_util_HashtableEntry* java_util_HashtableEntry::create(int32_t hash, Object* key, Object* value, java_util_HashtableEntry* next)
{
    auto* entry = tolv::allocObject<java_util_HashtableEntry>();
    if (!entry)
        return nullptr;
    entry->hash = hash;
    entry->key = key;
    entry->value = value;
    entry->next = next;
    return entry;
}
