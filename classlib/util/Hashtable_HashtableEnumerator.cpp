/*
 * Enumerates a Hashtable's keys or values by walking the bucket array from its last slot down, and
 * each chain through next. create captures the array and sets index past its end. advance, shared
 * by hasMoreElements and nextElement, finds the next entry, and nextElement then steps entry along
 * the chain.
 */
#include "classlib/util/Hashtable_HashtableEnumerator.h"

#include "classlib/util/HashtableEntry.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_util_Hashtable_HashtableEnumerator, 59);

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable_HashtableEnumerator::create(java_util_Hashtable* owner, ObjectArray* table, bool keys)
{
    auto* enumerator = tolv::allocObject<java_util_Hashtable_HashtableEnumerator>();
    if (!enumerator)
        return nullptr;
    enumerator->keys = keys ? 1 : 0;
    // A null array gives index 0, so advance finds nothing and the enumeration is empty.
    enumerator->index = table ? table->count() : 0;
    enumerator->table = table;
    enumerator->entry = nullptr;
    enumerator->owner = owner;
    return enumerator;
}

void* java_util_Hashtable_HashtableEnumerator::castInterface(int32_t interfaceId)
{
    if (interfaceId == java_util_Enumeration::kInterfaceId)
        return static_cast<java_util_Enumeration*>(this);
    return nullptr;
}

bool java_util_Hashtable_HashtableEnumerator::advance()
{
    while (!entry && index > 0) {
        --index;
        // An empty bucket leaves entry null, and the loop goes on downward.
        entry = static_cast<java_util_HashtableEntry*>(table->get(index));
    }
    return entry != nullptr;
}

bool java_util_Hashtable_HashtableEnumerator::hasMoreElements()
{
    // Repeated calls do not skip anything: once entry is set, advance returns without moving.
    return advance();
}

Object* java_util_Hashtable_HashtableEnumerator::nextElement()
{
    if (!advance()) {
        tolv::raiseNew(tolv::exc::NoSuchElementException, StaticClass::stringConstant(tolv::sc::kNoMoreElementsMessage));
        return nullptr;
    }
    java_util_HashtableEntry* current = entry;
    entry = current->next;
    return keys ? current->key : current->value;
}
