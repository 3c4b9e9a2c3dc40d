/*
 * A synchronized hash table with chained buckets: keys and values must be non-null, and each
 * bucket holds a singly linked list of entries with new ones at its head. Every operation takes
 * the table's monitor except size, which reads count with an atomic load. put grows the table to
 * 2n+1 buckets once count reaches 75% of the bucket count, then retries the insertion. Enumerators
 * are handed the table array current when they are made.
 */
#include "classlib/util/Hashtable.h"

#include "classlib/util/HashtableEntry.h"
#include "classlib/util/Hashtable_HashtableEnumerator.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <string>

TOLV_REGISTER_CLASS(java_util_Hashtable, 60);

java_util_Hashtable* java_util_Hashtable::create(int32_t initialCapacity)
{
    auto* hashtable = tolv::allocObject<java_util_Hashtable>();
    if (!hashtable || !hashtable->init(initialCapacity))
        return nullptr;
    return hashtable;
}

java_util_Hashtable* java_util_Hashtable::create()
{
    // With 11 buckets the threshold is 11 * 75 / 100 = 8, so put grows the table when inserting
    // the ninth distinct key.
    return create(11);
}

bool java_util_Hashtable::init(int32_t initialCapacity)
{
    if (initialCapacity < 0) {
        tolv::raiseNew(tolv::exc::IllegalArgumentException);
        return false;
    }
    // Zero buckets would make bucketOf divide by zero, so one bucket is the minimum.
    if (initialCapacity == 0)
        initialCapacity = 1;
    ObjectArray* buckets = ObjectArray::create(initialCapacity);
    // An array of the wrong length is treated like a failed allocation.
    if (!buckets || buckets->count() != initialCapacity) {
        tolv::log("Hashtable: no memory for %d buckets", initialCapacity);
        return false;
    }
    table = buckets;
    threshold = thresholdFor(initialCapacity);
    return true;
}

int32_t java_util_Hashtable::thresholdFor(int32_t buckets)
{
    // In 64 bits: buckets * 75 overflows 32 bits above 28 million buckets.
    return static_cast<int32_t>(static_cast<int64_t>(buckets) * 75 / 100);
}

int32_t java_util_Hashtable::bucketOf(int32_t hash, int32_t buckets)
{
    // Clearing the sign bit keeps the index non-negative: a hash of -1 becomes 2147483647, which
    // with 11 buckets gives 2147483647 % 11 = 1.
    return (hash & 0x7FFFFFFF) % buckets;
}

int32_t java_util_Hashtable::size()
{
    // Read without the monitor: the atomic load only guarantees a whole value, which may be out of
    // date by the time it is returned.
    return std::atomic_ref<int32_t>(count).load(std::memory_order_relaxed);
}

bool java_util_Hashtable::isEmpty()
{
    return size() == 0;
}

int32_t java_util_Hashtable::bucketCount()
{
    tolv::Synchronized lock(this);
    return table->count();
}

java_util_HashtableEntry* java_util_Hashtable::find(Object* key, int32_t hash)
{
    // The caller holds the monitor. The stored hash is compared first, so equals runs only on
    // entries that can match.
    auto* e = static_cast<java_util_HashtableEntry*>(table->get(bucketOf(hash, table->count())));
    for (; e; e = e->next) {
        if (e->hash == hash && e->key->equals(key))
            return e;
    }
    return nullptr;
}

Object* java_util_Hashtable::get(Object* key)
{
    tolv::Synchronized lock(this);
    if (!key) {
        tolv::raiseNew(tolv::exc::NullPointerException);
        return nullptr;
    }
    java_util_HashtableEntry* e = find(key, key->hashCode());
    return e ? e->value : nullptr;
}

bool java_util_Hashtable::containsKey(Object* key)
{
    tolv::Synchronized lock(this);
    if (!key) {
        tolv::raiseNew(tolv::exc::NullPointerException);
        return false;
    }
    return find(key, key->hashCode()) != nullptr;
}

Object* java_util_Hashtable::put(Object* key, Object* value)
{
    for (;;) {
        tolv::Synchronized lock(this);
        if (!value || !key) {
            tolv::raiseNew(tolv::exc::NullPointerException);
            return nullptr;
        }
        // The hash is computed once here and kept in the entry, so find and rehash never call
        // hashCode on a stored key again.
        int32_t hash = key->hashCode();
        if (java_util_HashtableEntry* e = find(key, hash)) {
            // An existing key keeps its entry and its place in the chain; only the value is
            // swapped, count is unchanged, and the old value is returned.
            Object* old = e->value;
            e->value = value;
            return old;
        }
        // Grow first, then start over with the monitor released. A table that cannot grow
        // takes the entry as it is.
        if (count >= threshold && rehash())
            continue;
        int32_t index = bucketOf(hash, table->count());
        auto* head = static_cast<java_util_HashtableEntry*>(table->get(index));
        // The new entry is linked in front of the bucket's current head.
        java_util_HashtableEntry* e = java_util_HashtableEntry::create(hash, key, value, head);
        if (!e) {
            tolv::log("Hashtable: no memory for an entry");
            return nullptr;
        }
        // The allocation may have collected, but buckets never move and the table changes only
        // under this monitor: the index and head are still right.
        table->set(index, e);
        setCount(count + 1);
        return nullptr;
    }
}

bool java_util_Hashtable::rehash()
{
    ObjectArray* oldTable = table;
    int32_t oldBuckets = oldTable->count();
    // Each growth keeps the count odd: 11 buckets become 23, then 47.
    int64_t wanted = static_cast<int64_t>(oldBuckets) * 2 + 1;
    // A bucket count beyond INT32_MAX cannot be held in an int, so growth stops here and put then
    // inserts into the current table.
    if (wanted > INT32_MAX) {
        tolv::log("Hashtable: cannot grow beyond %d buckets", oldBuckets);
        return false;
    }
    int32_t newBuckets = static_cast<int32_t>(wanted);
    ObjectArray* newTable = ObjectArray::create(newBuckets);
    if (!newTable || newTable->count() != newBuckets) {
        tolv::log("Hashtable: no memory to grow to %d buckets", newBuckets);
        return false;
    }
    // Entries are relinked, not copied: each is pushed onto the head of its new bucket, so entries
    // that land in the same bucket end up in reversed order.
    threshold = thresholdFor(newBuckets);
    table = newTable;
    for (int32_t i = oldBuckets - 1; i >= 0; --i) {
        auto* e = static_cast<java_util_HashtableEntry*>(oldTable->get(i));
        while (e) {
            java_util_HashtableEntry* next = e->next;
            int32_t index = bucketOf(e->hash, newBuckets);
            e->next = static_cast<java_util_HashtableEntry*>(newTable->get(index));
            newTable->set(index, e);
            e = next;
        }
    }
    return true;
}

Object* java_util_Hashtable::remove(Object* key)
{
    tolv::Synchronized lock(this);
    if (!key) {
        tolv::raiseNew(tolv::exc::NullPointerException);
        return nullptr;
    }
    int32_t hash = key->hashCode();
    int32_t index = bucketOf(hash, table->count());
    java_util_HashtableEntry* previous = nullptr;
    // previous trails e, so the matching entry can be unlinked from the middle of a chain or from
    // the bucket head.
    for (auto* e = static_cast<java_util_HashtableEntry*>(table->get(index)); e; previous = e, e = e->next) {
        if (e->hash != hash || !e->key->equals(key))
            continue;
        if (previous)
            previous->next = e->next;
        else
            table->set(index, e->next);
        setCount(count - 1);
        // Values are never null, so a null return means the key was absent.
        return e->value;
    }
    return nullptr;
}

bool java_util_Hashtable::contains(Object* value)
{
    tolv::Synchronized lock(this);
    if (!value) {
        tolv::raiseNew(tolv::exc::NullPointerException);
        return false;
    }
    // Every bucket and entry is visited; a match is decided by the stored value's equals.
    for (int32_t i = table->count() - 1; i >= 0; --i) {
        for (auto* e = static_cast<java_util_HashtableEntry*>(table->get(i)); e; e = e->next) {
            if (e->value->equals(value))
                return true;
        }
    }
    return false;
}

void java_util_Hashtable::clear()
{
    tolv::Synchronized lock(this);
    // The buckets are emptied but the array keeps its length, so a table that has grown stays at
    // its larger size.
    for (int32_t i = table->count() - 1; i >= 0; --i)
        table->set(i, nullptr);
    setCount(0);
}

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable::keys()
{
    tolv::Synchronized lock(this);
    return java_util_Hashtable_HashtableEnumerator::create(this, table, true);
}

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable::elements()
{
    tolv::Synchronized lock(this);
    return java_util_Hashtable_HashtableEnumerator::create(this, table, false);
}

String* java_util_Hashtable::toString()
{
    tolv::Synchronized lock(this);
    int32_t n = size();
    // Both walks are made under the same lock over the same table, so they visit entries in the
    // same order and the i-th key pairs with the i-th value.
    java_util_Hashtable_HashtableEnumerator* keyWalk = keys();
    java_util_Hashtable_HashtableEnumerator* valueWalk = elements();
    if (!keyWalk || !valueWalk)
        return nullptr;
    std::u16string text;
    tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kHashtableOpen));
    for (int32_t i = 0; i < n; ++i) {
        Object* key = keyWalk->nextElement();
        Object* value = valueWalk->nextElement();
        // A walk that fails leaves an exception pending, and the text built so far is dropped.
        if (tolv::exceptionPending())
            return nullptr;
        // Each toString may allocate (and collect): the texts are copied out at once.
        tolv::appendText(text, key ? key->toString() : nullptr);
        tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kKeyValueSeparator));
        tolv::appendText(text, value ? value->toString() : nullptr);
        if (i < n - 1)
            tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kEntrySeparator));
    }
    tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kHashtableClose));
    // The collected UTF-16 text becomes one new String, or null if that allocation fails.
    return tolv::newString(std::u16string_view(text));
}
