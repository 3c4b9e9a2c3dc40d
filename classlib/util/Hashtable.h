#pragma once
// java.util.Hashtable: chained buckets that grow to 2n + 1 when the count reaches the threshold
// (75 % of the buckets). New entries go to the head of their chain; enumeration runs from the
// highest bucket down. Every operation but size and isEmpty holds the table's monitor.

#include "runtime/Object.h"

#include <atomic>
#include <cstdint>

class ObjectArray;
class String;
class java_util_HashtableEntry;
class java_util_Hashtable_HashtableEnumerator;

class java_util_Hashtable : public Object {
public:
    static constexpr int32_t kClassId = 60;

    // new Hashtable(initialCapacity): a negative capacity raises IllegalArgumentException and
    // the result is null, as it is when the heap is exhausted; 0 is taken as 1.
    static java_util_Hashtable* create(int32_t initialCapacity);
    // new Hashtable(): 11 buckets, threshold 8.
    static java_util_Hashtable* create();
    bool init(int32_t initialCapacity);

    String* toString() override;
    // Slots 6 to 9.
    virtual int32_t size();
    virtual bool isEmpty();
    // A null value raises NullPointerException.
    virtual bool contains(Object* value);
    virtual void clear();

    // A null key raises NullPointerException (and get, put and remove give null,
    // containsKey false).
    Object* get(Object* key);
    bool containsKey(Object* key);
    // A null value raises NullPointerException and changes nothing. The old value, or null.
    Object* put(Object* key, Object* value);
    Object* remove(Object* key);
    java_util_Hashtable_HashtableEnumerator* keys();
    java_util_Hashtable_HashtableEnumerator* elements();

    // The number of buckets (for tests and diagnostics).
    int32_t bucketCount();

    static void listRefs(tolv::RefList& refs) { refs.add<java_util_Hashtable>(&java_util_Hashtable::table); }

    ObjectArray* table;
    int32_t count;
    int32_t threshold;

protected:
    // Grows to twice the buckets plus one, moving every entry; called by put under the monitor.
    // False (logged) when the heap is exhausted: the table then keeps its size.
    bool rehash();

private:
    java_util_HashtableEntry* find(Object* key, int32_t hash);
    static int32_t bucketOf(int32_t hash, int32_t buckets);
    static int32_t thresholdFor(int32_t buckets);
    void setCount(int32_t n) { std::atomic_ref<int32_t>(count).store(n, std::memory_order_relaxed); }
};
