/*
 * Checks Vector, Hashtable and Stack under runtime threads. Two threads are released together by a
 * gate and add to one Vector and one Hashtable. Afterwards every value must be present, each
 * thread's values must appear in that thread's own order, and each table key must map to its
 * negation. A second test raises inside operations on all three collections on one thread, then
 * requires another thread to finish operations on the same objects, which would block if a monitor
 * stayed held.
 */
#include "tests/runtime/ThreadTestSupport.h"

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Stack.h"
#include "classlib/util/Vector.h"
#include "runtime/Throwable.h"

#include <set>

using namespace testing_support;

namespace {

using SharedCollections = RuntimeTest;

constexpr int kThreads = 2;
// Values are encoded as thread × 100000 + index, so kPerThread must stay below 100000 for value /
// 100000 to recover the thread.
constexpr int32_t kPerThread = 400;

}

// Two runtime threads add to one Vector and put into one Hashtable at the same time: every
// element and every entry arrives, and each thread's elements keep its order.
TEST_F(SharedCollections, ConcurrentAddsAndPutsLoseNothing)
{
    Watchdog watchdog("concurrent collections");
    java_util_Vector* vector = java_util_Vector::create(1, 0);
    java_util_Hashtable* table = java_util_Hashtable::create(1);
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(table, nullptr);
    Gate go;
    std::vector<std::function<void()>> bodies;
    for (int t = 0; t < kThreads; ++t) {
        bodies.push_back([&, t] {
            go.wait();
            for (int32_t i = 0; i < kPerThread; ++i) {
                int32_t value = t * 100000 + i;
                vector->addElement(java_lang_Integer::create(value));
                table->put(java_lang_Integer::create(value), java_lang_Integer::create(-value));
            }
        });
    }
    ObjectArray* threadsStarted = ObjectArray::create(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threadsStarted->set(t, startThread(bodies[static_cast<size_t>(t)]));
    // The gate opens only once both threads are waiting, so their loops overlap rather than run
    // one after the other.
    ASSERT_TRUE(waitUntil([&] { return go.waiting() == kThreads; }));
    go.open();
    for (int t = 0; t < kThreads; ++t)
        joinThread(static_cast<java_lang_Thread*>(threadsStarted->get(t)));

    ASSERT_EQ(vector->size(), kThreads * kPerThread);
    // next[t] is the index expected from thread t. For example, value 100003 belongs to thread 1
    // and must come when next[1] is 3.
    std::vector<int32_t> next(kThreads, 0);
    for (int32_t i = 0; i < vector->size(); ++i) {
        int32_t value = static_cast<java_lang_Integer*>(vector->elementAt(i))->value;
        int t = value / 100000;
        ASSERT_EQ(value % 100000, next[static_cast<size_t>(t)]) << "thread " << t << " in order";
        ++next[static_cast<size_t>(t)];
    }
    ASSERT_EQ(table->size(), kThreads * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        for (int32_t i = 0; i < kPerThread; ++i) {
            int32_t value = t * 100000 + i;
            Object* found = table->get(java_lang_Integer::create(value));
            ASSERT_NE(found, nullptr) << value;
            EXPECT_EQ(static_cast<java_lang_Integer*>(found)->value, -value);
        }
    }
}

// A synchronized operation that raises leaves its monitor free: another thread gets it at once.
TEST_F(SharedCollections, RaisingOperationLeavesTheMonitorFree)
{
    Watchdog watchdog("monitor after a raise");
    java_util_Vector* vector = java_util_Vector::create();
    java_util_Hashtable* table = java_util_Hashtable::create();
    java_util_Stack* stack = java_util_Stack::create();
    std::set<int32_t> raisedClasses;
    std::function<void()> raiser = [&] {
        // Each call should raise on its own: elementAt on an empty vector, put with a null value,
        // and pop on an empty stack. A call that raises nothing inserts 0, which makes the set
        // comparison fail.
        vector->elementAt(3);
        raisedClasses.insert(tolv::exceptionPending() ? tolv::exceptionPending()->classId : 0);
        // Clearing between calls means each read sees only the exception from the call just made.
        tolv::clearPendingException();
        table->put(java_lang_Integer::create(1), nullptr);
        raisedClasses.insert(tolv::exceptionPending() ? tolv::exceptionPending()->classId : 0);
        tolv::clearPendingException();
        stack->pop();
        raisedClasses.insert(tolv::exceptionPending() ? tolv::exceptionPending()->classId : 0);
        tolv::clearPendingException();
    };
    joinThread(startThread(raiser));
    EXPECT_EQ(raisedClasses, (std::set<int32_t> { tolv::exc::ArrayIndexOutOfBoundsException, tolv::exc::NullPointerException, tolv::exc::EmptyStackException }));

    // Another thread gets all three monitors; a monitor left held by the raiser would block it.
    std::atomic<bool> done { false };
    std::function<void()> user = [&] {
        vector->addElement(java_lang_Integer::create(1));
        table->put(java_lang_Integer::create(1), java_lang_Integer::create(2));
        stack->push(java_lang_Integer::create(3));
        done = true;
    };
    java_lang_Thread* second = startThread(user);
    // waitUntil is bounded, so a monitor left held turns into a test failure instead of a hang.
    ASSERT_TRUE(waitUntil([&] { return done.load(); })) << "a monitor stayed held after a raise";
    joinThread(second);
    EXPECT_EQ(vector->size(), 1);
    EXPECT_EQ(table->size(), 1);
    EXPECT_EQ(stack->size(), 1);
}
