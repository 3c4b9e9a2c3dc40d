/*
 * Tests java_util_Hashtable against the bucket layout it keeps. It covers capacity and threshold
 * at construction and after each growth, the order in which keys and elements enumerate,
 * replacement, removal, clearing and toString. It also checks the errors raised for null
 * arguments, a negative capacity and an exhausted enumerator. Integer keys here land in bucket key
 * mod bucket count, so each test can predict where a key goes. Raised exceptions are read and
 * cleared through the runtime's pending-exception slot, and a seeded run compares the table with a
 * std::map across forced garbage collections.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Hashtable_HashtableEnumerator.h"
#include "runtime/Monitor.h"
#include "runtime/Throwable.h"

#include <map>
#include <random>
#include <vector>

namespace {

class Hashtables : public RuntimeTest {
protected:
    static java_lang_Integer* integer(int32_t value) { return java_lang_Integer::create(value); }

    // Everything an enumerator yields, as int values; stops at the first non-Integer.
    static std::vector<int32_t> drain(java_util_Hashtable_HashtableEnumerator* enumerator)
    {
        std::vector<int32_t> values;
        // The enumerator is reached through its Enumeration interface, as program code would call
        // it; a null interface gives an empty result.
        java_util_Enumeration* walk = tolv::asInterface<java_util_Enumeration>(enumerator);
        while (walk && walk->hasMoreElements()) {
            Object* next = walk->nextElement();
            if (!next || next->classId != java_lang_Integer::kClassId)
                break;
            values.push_back(static_cast<java_lang_Integer*>(next)->value);
        }
        return values;
    }
    static std::vector<int32_t> keysOf(java_util_Hashtable* table) { return drain(table->keys()); }
    static std::vector<int32_t> valuesOf(java_util_Hashtable* table) { return drain(table->elements()); }
    // Takes the keys by value and scales the copy, giving the values putKeys stored for those
    // keys.
    static std::vector<int32_t> timesTen(std::vector<int32_t> keys)
    {
        for (int32_t& k : keys)
            k *= 10;
        return keys;
    }

    // Maps each key k to k * 10, so any value can be checked against its key.
    static void putKeys(java_util_Hashtable* table, std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
            table->put(integer(key), integer(key * 10));
    }

    // Reports and clears the pending exception as its class id and message; {0, null} means none
    // was pending.
    static std::pair<int32_t, String*> takeRaised()
    {
        java_lang_Throwable* raised = tolv::exceptionPending();
        tolv::clearPendingException();
        return raised ? std::pair { static_cast<int32_t>(raised->classId), raised->getMessage() } : std::pair { 0, static_cast<String*>(nullptr) };
    }

    // Calls monitorExit once more. If the table's monitor had been left held, this exit would
    // succeed quietly, so the does not own log line shows the lock was already released.
    static bool monitorIsFree(Object* object)
    {
        tolv::LogCapture log;
        tolv::monitorExit(object);
        return log.contains("does not own");
    }
};

}

TEST_F(Hashtables, CapacityThresholdAndGrowth)
{
    // Each growth goes to 2n + 1 buckets, with a threshold of three quarters of the buckets
    // rounded down: 11 gives 8, 23 gives 17 and 47 gives 35; capacity 0 gives 1 bucket with
    // threshold 0, then 3 buckets with threshold 2. A table grows when a new key arrives while its
    // count already equals the threshold, so the default table grows on its ninth key and capacity
    // 4 on its fourth.
    struct Case {
        int32_t capacity; // -1: the no-argument constructor
        int32_t buckets;
        int32_t threshold;
        // Buckets and threshold after each growth, with the number of new keys that caused it.
        std::vector<std::tuple<int32_t, int32_t, int32_t>> growth;
    } cases[] = {
        { -1, 11, 8, { { 9, 23, 17 }, { 18, 47, 35 }, { 36, 95, 71 } } },
        { 0, 1, 0, { { 1, 3, 2 }, { 3, 7, 5 }, { 6, 15, 11 } } },
        { 4, 4, 3, { { 4, 9, 6 } } },
        { 11, 11, 8, { { 9, 23, 17 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        java_util_Hashtable* table = c.capacity < 0 ? java_util_Hashtable::create() : java_util_Hashtable::create(c.capacity);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->bucketCount(), c.buckets);
        EXPECT_EQ(table->threshold, c.threshold);
        int32_t keys = 0;
        for (const auto& [newKeys, buckets, threshold] : c.growth) {
            // Fills the table to one key short of the growth point, so the next put must change
            // the bucket count.
            while (keys < newKeys - 1)
                table->put(integer(keys++), integer(0));
            int32_t before = table->bucketCount();
            table->put(integer(keys++), integer(0));
            EXPECT_NE(table->bucketCount(), before) << "key " << newKeys << " grows the table";
            EXPECT_EQ(table->bucketCount(), buckets);
            EXPECT_EQ(table->threshold, threshold);
        }
        EXPECT_EQ(table->size(), keys);
        // No key may be lost across the rehashes.
        for (int32_t k = 0; k < keys; ++k)
            EXPECT_TRUE(table->containsKey(integer(k))) << k;
    }
}

TEST_F(Hashtables, NegativeCapacityRaises)
{
    EXPECT_EQ(java_util_Hashtable::create(-1), nullptr);
    auto [classId, message] = takeRaised();
    EXPECT_EQ(classId, tolv::exc::IllegalArgumentException);
    // The message is the pooled empty-text constant itself, compared by pointer.
    EXPECT_EQ(message, StaticClass::stringConstant(tolv::sc::kEmptyText));
}

// Keys k sit in bucket k mod the bucket count; new entries head their chain, enumeration runs
// from the highest bucket down, and a rehash walks the old buckets from the top, pushing each
// entry onto the head of its new bucket.
TEST_F(Hashtables, PutGetRemoveAndRehashKeepThePartsOrder)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    ASSERT_NE(table, nullptr);
    putKeys(table, { 0, 11, 22, 1, 12, 23, 2, 13 });
    // Newest entries come first within a bucket: bucket 2 holds 13 then 2, bucket 1 holds 23, 12,
    // 1, and bucket 0 holds 22, 11, 0, listed from the top bucket down.
    std::vector<int32_t> expected { 13, 2, 23, 12, 1, 22, 11, 0 };
    EXPECT_EQ(keysOf(table), expected);
    EXPECT_EQ(valuesOf(table), timesTen(expected));
    EXPECT_EQ(table->bucketCount(), 11);

    // The ninth key: 23 buckets first, then the new entry.
    putKeys(table, { 24 });
    EXPECT_EQ(table->bucketCount(), 23);
    // The rehash moves bucket 2 first (13 and 2), then bucket 1, sending 23 to new bucket 0, then
    // bucket 0, so 0 is pushed ahead of 23. The new key 24 then heads bucket 1, ahead of 1.
    expected = { 22, 13, 12, 11, 2, 24, 1, 0, 23 };
    EXPECT_EQ(keysOf(table), expected);
    EXPECT_EQ(valuesOf(table), timesTen(expected));

    EXPECT_EQ(static_cast<java_lang_Integer*>(table->remove(integer(1)))->value, 10);
    EXPECT_EQ(static_cast<java_lang_Integer*>(table->remove(integer(0)))->value, 0);
    EXPECT_EQ(table->remove(integer(0)), nullptr) << "absent";
    putKeys(table, { 47 });
    // 47 mod 23 is 1, so 47 heads bucket 1 ahead of 24; with 1 and 0 removed, 23 is all that
    // remains in bucket 0.
    expected = { 22, 13, 12, 11, 2, 47, 24, 23 };
    EXPECT_EQ(keysOf(table), expected);
    EXPECT_EQ(valuesOf(table), timesTen(expected));
    EXPECT_EQ(table->size(), 8);
    for (int32_t key : expected)
        EXPECT_EQ(static_cast<java_lang_Integer*>(table->get(integer(key)))->value, key * 10);
    EXPECT_EQ(table->get(integer(1)), nullptr);
    EXPECT_FALSE(table->containsKey(integer(0)));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(Hashtables, CollidingAndNegativeKeys)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    putKeys(table, { 0, 11 });
    EXPECT_EQ(keysOf(table), (std::vector<int32_t> { 11, 0 })) << "0 and 11 share bucket 0";

    // -1 & 0x7FFFFFFF is 2147483647, which leaves 1 modulo 11.
    java_util_Hashtable* signs = java_util_Hashtable::create();
    putKeys(signs, { 1, 10, -1 });
    EXPECT_EQ(keysOf(signs), (std::vector<int32_t> { 10, -1, 1 }));
    // The negative key keeps its own value, -10, though it shares bucket 1 with key 1.
    EXPECT_EQ(static_cast<java_lang_Integer*>(signs->get(integer(-1)))->value, -10);
}

TEST_F(Hashtables, PutOfAKnownKeyReplacesItsValue)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    java_lang_Integer* first = integer(1);
    EXPECT_EQ(table->put(integer(5), first), nullptr);
    // The replaced value is returned as the same object that was stored.
    EXPECT_EQ(table->put(integer(5), integer(2)), first);
    EXPECT_EQ(table->size(), 1);
    EXPECT_EQ(static_cast<java_lang_Integer*>(table->get(integer(5)))->value, 2);
}

TEST_F(Hashtables, NullArgumentsRaiseAndChangeNothing)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    putKeys(table, { 3, 4 });
    struct Case {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        { "put(k, null)", [&] { table->put(integer(7), nullptr); } },
        { "put(null, v)", [&] { table->put(nullptr, integer(7)); } },
        { "get(null)", [&] { table->get(nullptr); } },
        { "containsKey(null)", [&] { table->containsKey(nullptr); } },
        { "remove(null)", [&] { table->remove(nullptr); } },
        { "contains(null)", [&] { table->contains(nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        c.call();
        auto [classId, message] = takeRaised();
        EXPECT_EQ(classId, tolv::exc::NullPointerException);
        EXPECT_EQ(message, StaticClass::stringConstant(tolv::sc::kEmptyText));
        // An exception raised inside an operation must not leave the table's monitor held.
        EXPECT_TRUE(monitorIsFree(table));
        // Keys 4 and 3 sit in buckets 4 and 3, so the top-down walk lists 4 first.
        EXPECT_EQ(keysOf(table), (std::vector<int32_t> { 4, 3 }));
    }
}

TEST_F(Hashtables, ContainsLooksAtValuesAndClearKeepsTheBuckets)
{
    java_util_Hashtable* table = java_util_Hashtable::create(4);
    putKeys(table, { 1, 2, 3, 4, 5 });
    // contains looks for a value: key 3 stores 30, and no entry holds the value 3.
    EXPECT_TRUE(table->contains(integer(30)));
    EXPECT_FALSE(table->contains(integer(3)));
    // Capacity 4 grew to 9 buckets on the fourth key; clear empties the chains without shrinking
    // the bucket array.
    int32_t buckets = table->bucketCount();
    table->clear();
    EXPECT_EQ(table->size(), 0);
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(table->bucketCount(), buckets);
    EXPECT_FALSE(table->contains(integer(30)));
    EXPECT_TRUE(keysOf(table).empty());
}

TEST_F(Hashtables, EnumeratorPastItsEndRaises)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    putKeys(table, { 6 });
    java_util_Hashtable_HashtableEnumerator* keys = table->keys();
    ASSERT_NE(keys, nullptr);
    // The enumerator keeps a reference to its table in owner.
    EXPECT_EQ(keys->owner, table);
    java_util_Enumeration* walk = tolv::asInterface<java_util_Enumeration>(keys);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(static_cast<java_lang_Integer*>(walk->nextElement())->value, 6) << "without asking hasMoreElements first";
    EXPECT_FALSE(walk->hasMoreElements());
    EXPECT_EQ(walk->nextElement(), nullptr);
    auto [classId, message] = takeRaised();
    EXPECT_EQ(classId, tolv::exc::NoSuchElementException);
    EXPECT_EQ(message, StaticClass::stringConstant(tolv::sc::kNoMoreElementsMessage));
}

TEST_F(Hashtables, ToStringJoinsTheEntriesInEnumerationOrder)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    EXPECT_EQ(table->toString()->toUtf8(), "c346c347");
    putKeys(table, { 0, 11, 5 });
    // With three keys the enumeration order is 5 from bucket 5, then 11 and 0 from bucket 0.
    EXPECT_EQ(table->toString()->toUtf8(), "c3465c3950c18011c39110c1800c390c347");
}

// A seeded mix of puts and removes, checked against a std::map: nothing is lost or invented,
// across several rehashes, with collections in between.
TEST_F(Hashtables, RandomOperationsAgreeWithAReferenceMap)
{
    java_util_Hashtable* table = java_util_Hashtable::create(2);
    std::map<int32_t, int32_t> reference;
    // A fixed seed makes the sequence of keys, values and operations repeat on every run.
    std::mt19937 random(20240601u);
    for (int step = 0; step < 600; ++step) {
        // Keys fall in -75 to 74, so puts often replace existing keys and removes often find one;
        // starting from capacity 2 forces many rehashes.
        int32_t key = static_cast<int32_t>(random() % 150) - 75;
        if (random() % 4 == 0) {
            Object* removed = table->remove(integer(key));
            auto it = reference.find(key);
            ASSERT_EQ(removed != nullptr, it != reference.end()) << key;
            if (removed) {
                EXPECT_EQ(static_cast<java_lang_Integer*>(removed)->value, it->second);
                reference.erase(it);
            }
        } else {
            int32_t value = static_cast<int32_t>(random());
            table->put(integer(key), integer(value));
            reference[key] = value;
        }
        // A forced collection every 100 steps checks that entries reachable only through the table
        // survive.
        if (step % 100 == 0)
            objects().gc(GcFlags::Force);
    }
    ASSERT_EQ(table->size(), static_cast<int32_t>(reference.size()));
    for (const auto& [key, value] : reference) {
        Object* found = table->get(integer(key));
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(static_cast<java_lang_Integer*>(found)->value, value);
    }
    std::vector<int32_t> keys = keysOf(table);
    // The enumerator must yield exactly as many Integer keys as the map holds.
    EXPECT_EQ(keys.size(), reference.size());
}
