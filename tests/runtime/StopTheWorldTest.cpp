#include "ThreadTestSupport.h"

using namespace testing_support;

namespace {

enum class Blocking {
    MonitorEnter,
    Wait,
    HostCall,
};

std::string blockingName(const ::testing::TestParamInfo<Blocking>& info)
{
    switch (info.param) {
    case Blocking::MonitorEnter:
        return "InContendedMonitorEnter";
    case Blocking::Wait:
        return "InWait";
    case Blocking::HostCall:
        return "InBlockingHostCall";
    }
    return "Unknown";
}

constexpr int32_t kPatternLength = 200;

int32_t patternValue(int32_t i)
{
    return i * 7919 + 13;
}

[[gnu::noinline]] void dropSpacers()
{
    for (int i = 0; i < 64; ++i)
        IntArray::create(64);
}

// An array whose body lies above dropped spacers of the movable heap, so a compaction moves it
// into the holes they leave. (Collecting at each allocation would refill every hole at once.)
[[gnu::noinline]] IntArray* makeMovablePattern()
{
    tolv::TortureSuspended spacersStay;
    dropSpacers();
    IntArray* array = IntArray::create(kPatternLength);
    if (array) {
        for (int32_t i = 0; i < kPatternLength; ++i)
            array->set(i, patternValue(i));
    }
    return array;
}

bool patternIntact(IntArray* array)
{
    if (!array || array->count() != kPatternLength)
        return false;
    for (int32_t i = 0; i < kPatternLength; ++i) {
        if (array->get(i) != patternValue(i))
            return false;
    }
    return true;
}

class StopTheWorldWhileBlocked : public RuntimeTest, public ::testing::WithParamInterface<Blocking> { };

}

// The cooperative stop must not wait for a thread that is blocked: every blocking wait is a safe
// region. Objects the blocked thread holds in its frame survive, and their bodies may move.
TEST_P(StopTheWorldWhileBlocked, CollectionCompletes)
{
    Watchdog watchdog("a collection while a thread is blocked");
    Blocking blocking = GetParam();
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    std::mutex hostMutex;
    std::condition_variable hostChanged;
    bool inHostCall = false;
    bool hostCallMayReturn = false;
    std::atomic<uintptr_t> bodyBefore { 0 };
    std::atomic<uintptr_t> bodyAfter { 0 };
    std::atomic<bool> intact { false };

    std::function<void()> body = [&] {
        IntArray* kept = makeMovablePattern();
        if (!kept)
            return;
        bodyBefore = reinterpret_cast<uintptr_t>(kept->data);
        switch (blocking) {
        case Blocking::MonitorEnter:
            tolv::monitorEnter(object);
            tolv::monitorExit(object);
            break;
        case Blocking::Wait: {
            tolv::Synchronized lock(object);
            Object::wait(object, 0);
            break;
        }
        case Blocking::HostCall:
            threads().safeRegion([&] {
                std::unique_lock lock(hostMutex);
                inHostCall = true;
                hostChanged.notify_all();
                hostChanged.wait(lock, [&] { return hostCallMayReturn; });
            });
            break;
        }
        bodyAfter = reinterpret_cast<uintptr_t>(kept->data);
        intact = patternIntact(kept);
    };

    if (blocking == Blocking::MonitorEnter)
        tolv::monitorEnter(object);
    java_lang_Thread* thread = startThread(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        switch (blocking) {
        case Blocking::MonitorEnter:
            return tolv::monitorEntrantCount(object) == 1;
        case Blocking::Wait:
            return tolv::monitorWaiterCount(object) == 1;
        case Blocking::HostCall: {
            std::lock_guard lock(hostMutex);
            return inHostCall;
        }
        }
        return false;
    }));

    uint32_t before = objects().collections();
    objects().gc(GcFlags::Force);
    collectAndCompactAll();
    EXPECT_EQ(objects().collections(), before + 2);

    switch (blocking) {
    case Blocking::MonitorEnter:
        tolv::monitorExit(object);
        break;
    case Blocking::Wait:
        tolv::monitorEnter(object);
        Object::notify(object);
        tolv::monitorExit(object);
        break;
    case Blocking::HostCall: {
        std::lock_guard lock(hostMutex);
        hostCallMayReturn = true;
        hostChanged.notify_all();
        break;
    }
    }
    joinThread(thread);
    EXPECT_TRUE(intact.load());
    EXPECT_NE(bodyAfter.load(), bodyBefore.load()) << "the compaction moved the body of the blocked thread's array";
}

INSTANTIATE_TEST_SUITE_P(Regression, StopTheWorldWhileBlocked,
                         ::testing::Values(Blocking::MonitorEnter, Blocking::Wait, Blocking::HostCall), blockingName);

using StopTheWorld = RuntimeTest;

// A thread whose run returns while a stop is in progress waits it out, parked, before it gives
// up its entry: the stop completes, and the entry and the Thread's flag change only afterwards.
TEST_F(StopTheWorld, ThreadEndingDuringAStopWaitsItOut)
{
    Watchdog watchdog("a thread ending during a stop");
    std::atomic<bool> running { false };
    std::function<void()> body = [&] {
        running = true;
        while (!threads().stopRequested())
            std::this_thread::yield();
    };
    java_lang_Thread* thread = startThread(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([&] { return running.load(); }));
    threads().suspendAllThreads();
    EXPECT_EQ(threads().countThreads(), 2);
    EXPECT_EQ(thread->collectable, 0);
    threads().resumeAllThreads();
    joinThread(thread);
    EXPECT_EQ(threads().countThreads(), 1);
    EXPECT_EQ(thread->collectable, 1);
}

// A thread started while the world is stopped does not run before the world resumes.
TEST_F(StopTheWorld, ThreadStartedDuringAStopWaitsForTheResume)
{
    Watchdog watchdog("a start during a stop");
    std::atomic<bool> ran { false };
    std::function<void()> body = [&] { ran = true; };
    TestTask* task = TestTask::create(&body);
    java_lang_Thread* thread = java_lang_Thread::create(task);
    ASSERT_NE(thread, nullptr);
    threads().suspendAllThreads();
    thread->start();
    // The new thread binds to its entry, then waits for the resume before it runs anything.
    auto bound = [&] {
        bool isBound = false;
        threads().withEntryOf(thread, [&](tolv::ThreadEntry& entry) { isBound = entry.bound; });
        return isBound;
    };
    EXPECT_TRUE(waitUntil(bound));
    EXPECT_FALSE(ran.load());
    threads().resumeAllThreads();
    joinThread(thread);
    EXPECT_TRUE(ran.load());
}

// A collector reads the thread table without its lock while the world is stopped, and a thread
// started just before may bind to its entry meanwhile. Read as the collector reads, the entry is
// either not bound yet, or bound with its whole stack range and thread state in place (its range
// empty: the thread has run nothing). ThreadSanitizer checks the reads against the binding.
TEST_F(StopTheWorld, EntryBindingDuringAStopIsSeenWhole)
{
    Watchdog watchdog("a bind seen by a stopped world");
    std::function<void()> body = [] { };
    TestTask* task = TestTask::create(&body);
    java_lang_Thread* thread = java_lang_Thread::create(task);
    ASSERT_NE(thread, nullptr);
    threads().suspendAllThreads();
    thread->start();
    tolv::ThreadEntry* self = threads().current();
    bool seenBound = false;
    auto view = [&] {
        threads().forEachEntry([&](tolv::ThreadEntry& entry) {
            if (&entry == self)
                return;
            bool bound = entry.bound;
            if (!bound)
                return;
            seenBound = true;
            EXPECT_NE(entry.stackTop, 0u);
            EXPECT_EQ(entry.savedSP, entry.stackTop);
            EXPECT_NE(entry.state, nullptr);
        });
        return seenBound;
    };
    EXPECT_TRUE(waitUntil(view));
    threads().resumeAllThreads();
    joinThread(thread);
}

// The thread that stopped the world may block in a safe region meanwhile (a swept object's
// release closing a device) without waiting for its own stop.
TEST_F(StopTheWorld, StoppingThreadPassesItsOwnSafeRegions)
{
    Watchdog watchdog("safe regions of the stopping thread");
    threads().suspendAllThreads();
    bool ran = false;
    threads().safeRegion([&] { ran = true; });
    java_lang_Thread::sleep(5);
    threads().pollSafepoint();
    threads().resumeAllThreads();
    EXPECT_TRUE(ran);
}
