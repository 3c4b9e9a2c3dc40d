/*
 * Checks the runtime's Thread natives and its thread table. It covers which Thread object
 * currentThread returns, and how start, the table's fixed number of entries and ending threads
 * interact. It also covers which objects the collector keeps while a thread runs, how Java
 * priorities map to host priorities, and how sleep and a suspend of all threads share the virtual
 * clock. Tests start runtime threads with startThread or start on a TestTask target and join them
 * with joinThread, while Gate and waitUntil fix the order of steps between threads. Foreign
 * std::threads either attach to the runtime first or are joined inside threads().safeRegion.
 */
#include "ThreadTestSupport.h"

#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <sys/syscall.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// A Thread subclass with its own run, as the timer thread is: started without a target, the
// subclass's run is what runs. Unlike plain Threads its objects are collectable from the start.
class CountingThread final : public java_lang_Thread {
public:
    // Must match the 126 given to TOLV_REGISTER_CLASS below.
    static constexpr int32_t kClassId = 126;
    void run() override { ++runs; }
    // Forwards to the base class, as the only added field, runs, holds no object reference.
    static void listRefs(tolv::RefList& refs) { java_lang_Thread::listRefs(refs); }

    // Written by run on the started thread and read by the test after the join.
    std::atomic<int32_t> runs;
};

}

TOLV_REGISTER_CLASS(CountingThread, 126);

namespace {

class Threads : public RuntimeTest {
protected:
    // Deep enough for the frames a thread start leaves below the test (the sanitizers' larger).
    [[gnu::noinline]] static void clobberStack()
    {
        // volatile keeps the zeroing loop from being dropped, so the 64 KiB below the caller's
        // frame really are overwritten.
        volatile uint8_t scratch[64 * 1024];
        for (auto& b : scratch)
            b = 0;
    }

    static java_lang_Thread* mainThread() { return java_lang_Thread::currentThread(); }
};

unsigned kernelThreadId()
{
    // The Linux kernel id of the calling thread, the id the tests pass to findThreadById and
    // expect in the sleep log lines.
    return static_cast<unsigned>(syscall(SYS_gettid));
}

}

TEST_F(Threads, MainThreadHasAThreadObjectOutsideTheHeaps)
{
    java_lang_Thread* main = mainThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->classId, java_lang_Thread::kClassId);
    EXPECT_EQ(main->getPriority(), 6) << "9 minus the normal host priority 3";
    // The main thread's object is not in the objects heap, and after a forced collection
    // currentThread still returns the same pointer.
    EXPECT_FALSE(m_runtime->objectsHeap().contains(main));
    EXPECT_TRUE(java_lang_Thread::isAlive(main));
    objects().gc(GcFlags::Force);
    EXPECT_EQ(mainThread(), main) << "never collected";
}

TEST_F(Threads, CurrentThreadIsNullOnAThreadTheRuntimeDidNotStart)
{
    // Starts as a non-null value, so the check below proves currentThread really returned null on
    // the foreign thread.
    java_lang_Thread* seenForeign = reinterpret_cast<java_lang_Thread*>(1);
    threads().safeRegion([&] { std::thread([&] { seenForeign = java_lang_Thread::currentThread(); }).join(); });
    EXPECT_EQ(seenForeign, nullptr);

    std::atomic<java_lang_Thread*> seenStarted { nullptr };
    std::function<void()> body = [&] { seenStarted = java_lang_Thread::currentThread(); };
    java_lang_Thread* thread = startThread(body);
    ASSERT_NE(thread, nullptr);
    joinThread(thread);
    EXPECT_EQ(seenStarted.load(), thread);
}

TEST_F(Threads, StartingOneThreadTwiceGivesOneNativeThread)
{
    // Two starts race from two runtime threads, and a third comes while the thread already runs;
    // runs == 1 and countThreads == 2 show only one native thread resulted.
    Watchdog watchdog("double start");
    std::atomic<int> runs { 0 };
    Gate finish;
    std::function<void()> body = [&] {
        ++runs;
        finish.wait();
    };
    java_lang_Thread* thread = java_lang_Thread::create(TestTask::create(&body));
    ASSERT_NE(thread, nullptr);

    // Two starts at the same moment from two runtime threads, then a third one later.
    Gate go;
    std::atomic<bool> otherStarted { false };
    std::thread other([&] {
        // The helper must attach to be a runtime thread before it calls start, and detach before
        // it ends.
        threads().attachCurrentThread();
        go.wait();
        thread->start();
        otherStarted = true;
        threads().detachCurrentThread();
    });
    // The gate opens only once the helper waits on it, so the two start calls come as close
    // together as the test can arrange.
    ASSERT_TRUE(waitUntil([&] { return go.waiting() == 1; }));
    go.open();
    thread->start();
    ASSERT_TRUE(waitUntil([&] { return otherStarted.load() && finish.waiting() == 1; }));
    thread->start();
    threads().safeRegion([&] { other.join(); });

    EXPECT_EQ(threads().countThreads(), 2) << "the main thread and one started thread";
    EXPECT_TRUE(java_lang_Thread::isAlive(thread));
    finish.open();
    joinThread(thread);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(java_lang_Thread::isAlive(thread));
}

TEST_F(Threads, StartIsRefusedWhenTheTableIsFull)
{
    Watchdog watchdog("full table");
    Gate finish;
    std::atomic<int> runs { 0 };
    std::function<void()> body = [&] {
        ++runs;
        finish.wait();
    };
    // The started Threads are kept in a runtime ObjectArray for the joins at the end.
    ObjectArray* started = ObjectArray::create(tolv::ThreadTable::kMaxThreads - 1);
    ASSERT_NE(started, nullptr);
    for (int i = 0; i < tolv::ThreadTable::kMaxThreads - 1; ++i)
        started->set(i, startThread(body));
    // Once every body blocks, the kMaxThreads - 1 started threads plus the main thread hold every
    // entry of the table.
    ASSERT_TRUE(waitUntil([&] { return finish.waiting() == tolv::ThreadTable::kMaxThreads - 1; }));
    EXPECT_EQ(threads().countThreads(), tolv::ThreadTable::kMaxThreads);

    java_lang_Thread* ninth = java_lang_Thread::create(TestTask::create(&body));
    ASSERT_NE(ninth, nullptr);
    {
        tolv::LogCapture log;
        ninth->start();
        // The expected message names 8 entries, so this check holds only while kMaxThreads is 8.
        EXPECT_TRUE(log.contains("all 8 entries are in use")) << log.text();
    }
    // A refused start leaves the Thread not alive and takes no entry; the same object is started
    // successfully further down.
    EXPECT_FALSE(java_lang_Thread::isAlive(ninth));
    EXPECT_EQ(threads().countThreads(), tolv::ThreadTable::kMaxThreads);

    finish.open();
    for (int i = 0; i < tolv::ThreadTable::kMaxThreads - 1; ++i)
        joinThread(static_cast<java_lang_Thread*>(started->get(i)));
    EXPECT_EQ(runs.load(), tolv::ThreadTable::kMaxThreads - 1);

    // The entries of ended threads are free again.
    ninth->start();
    joinThread(ninth);
    EXPECT_EQ(runs.load(), tolv::ThreadTable::kMaxThreads);
    EXPECT_EQ(threads().countThreads(), 1);
}

TEST_F(Threads, EndedThreadCanBeStartedAgainAndEntriesAreReused)
{
    std::atomic<int> runs { 0 };
    std::function<void()> body = [&] { ++runs; };
    java_lang_Thread* thread = java_lang_Thread::create(TestTask::create(&body));
    ASSERT_NE(thread, nullptr);
    // A created Thread is not alive until it is started.
    EXPECT_FALSE(java_lang_Thread::isAlive(thread));
    // More starts than the table has entries: each ended thread gives its entry back.
    for (int i = 0; i < 3 * tolv::ThreadTable::kMaxThreads; ++i) {
        thread->start();
        joinThread(thread);
    }
    EXPECT_EQ(runs.load(), 3 * tolv::ThreadTable::kMaxThreads);
    EXPECT_EQ(threads().countThreads(), 1);
}

TEST_F(Threads, AnExceptionLeftWhenRunEndsIsLoggedAndReachesNoOtherThread)
{
    std::function<void()> body = [] { tolv::raiseNew(tolv::exc::IOException); };
    java_lang_Thread* thread = java_lang_Thread::create(TestTask::create(&body));
    ASSERT_NE(thread, nullptr);
    tolv::LogCapture log;
    thread->start();
    joinThread(thread);
    // The thread ends with IOException still pending on its own thread; the runtime logs it and
    // frees the entry, and nothing is pending on the starting thread.
    EXPECT_FALSE(java_lang_Thread::isAlive(thread)) << "the entry is given back as after a normal end";
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "no tested call of the starting thread may act on it";
    EXPECT_TRUE(log.contains("ends with an uncaught exception")) << log.text();
}

TEST_F(Threads, SubclassRunsItsOwnRunWithoutTarget)
{
    auto* thread = tolv::allocObject<CountingThread>();
    ASSERT_NE(thread, nullptr);
    // No target, so the overridden run is what executes and counts once.
    thread->construct(nullptr);
    thread->start();
    joinThread(thread);
    EXPECT_EQ(thread->runs.load(), 1);

    // A plain Thread without target has nothing to run.
    java_lang_Thread* plain = java_lang_Thread::create();
    ASSERT_NE(plain, nullptr);
    plain->start();
    joinThread(plain);
    // The plain Thread reads collectable 1 once its empty run has returned.
    EXPECT_EQ(plain->collectable, 1);
}

namespace {

// The Thread is only ever handled through its disguised address in the test's own frame, so
// nothing there keeps it alive.
constexpr uintptr_t kDisguise = 0x5555;

// noinline keeps the real Thread pointer in this frame, which ends before the collection; only the
// XORed value goes back to the caller.
[[gnu::noinline]] uintptr_t startUnreferenced(std::function<void()>& body, bool subclass)
{
    java_lang_Thread* thread;
    if (subclass) {
        thread = tolv::allocObject<CountingThread>();
        // With a target, the target's run executes even for the subclass, so body runs in both
        // branches.
        thread->construct(TestTask::create(&body));
    } else {
        thread = java_lang_Thread::create(TestTask::create(&body));
    }
    thread->start();
    return reinterpret_cast<uintptr_t>(thread) ^ kDisguise;
}

[[gnu::noinline]] bool registeredDisguised(uintptr_t disguised)
{
    // The XOR is undone only inside this noinline frame, so the real address never sits in the
    // caller's frame while it collects.
    return tolv::Runtime::current()->objects().isRegistered(reinterpret_cast<Object*>(disguised ^ kDisguise));
}

[[gnu::noinline]] int collectableDisguised(uintptr_t disguised)
{
    return reinterpret_cast<Object*>(disguised ^ kDisguise)->collectable;
}

}

// Starts a thread whose only reference is the thread table, collects while it runs, lets it end
// and returns the Thread's disguised address; in a frame of its own, so that stale copies of the
// pointer lie below the caller, where the caller's clobbering reaches them.
[[gnu::noinline]] uintptr_t runUnreferencedThread(bool subclass, void (*clobberStack)())
{
    Gate finish;
    std::atomic<bool> targetIntact { false };
    std::function<void()> body = [&] {
        finish.wait();
        auto* self = java_lang_Thread::currentThread();
        // Runs after the gate opens, that is after the forced collection; the target must still
        // read as a TestTask, so the collector kept it while run was active.
        targetIntact = self && self->target && self->target->classId == TestTask::kClassId;
    };
    uintptr_t disguised = startUnreferenced(body, subclass);
    EXPECT_TRUE(waitUntil([&] { return finish.waiting() == 1; }));
    // Overwrites the stack below this frame, where startUnreferenced left copies of the pointer,
    // so only the thread table can keep the Thread alive.
    clobberStack();
    tolv::Runtime::current()->objects().gc(GcFlags::Force);
    EXPECT_TRUE(registeredDisguised(disguised)) << "the thread table keeps a running Thread";
    // While it runs, a plain Thread reads collectable 0 and the subclass 1, yet the table keeps
    // both registered.
    EXPECT_EQ(collectableDisguised(disguised), subclass ? 1 : 0);
    finish.open();
    // countThreads back at 1 means the ended thread gave its entry back.
    EXPECT_TRUE(waitUntil([&] { return threads().countThreads() == 1; }));
    EXPECT_TRUE(targetIntact.load());
    EXPECT_EQ(collectableDisguised(disguised), 1) << "collectable once run has returned";
    return disguised;
}

TEST_F(Threads, RunningThreadAndItsTargetStayAliveUntilRunReturns)
{
    Watchdog watchdog("thread roots");
    for (bool subclass : { false, true }) {
        SCOPED_TRACE(subclass ? "Thread subclass" : "Thread");
        uintptr_t disguised = runUnreferencedThread(subclass, &clobberStack);
        // After run has returned and the stack is clobbered again, a forced collection unregisters
        // the Thread, as nothing refers to it any more.
        clobberStack();
        objects().gc(GcFlags::Force);
        EXPECT_FALSE(registeredDisguised(disguised));
    }
}

TEST_F(Threads, NewThreadTakesTheCreatorsPriority)
{
    java_lang_Thread* a = java_lang_Thread::create();
    ASSERT_NE(a, nullptr);
    // A new Thread copies its creator's Java priority; the main thread's is 6, so after setting it
    // to 7 the next one gets 7.
    EXPECT_EQ(a->getPriority(), 6);
    mainThread()->setPriority(7);
    java_lang_Thread* b = java_lang_Thread::create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPriority(), 7);

    // A runtime thread without a Thread object (attached, not started) gives the default 5.
    int32_t orphanPriority = 0;
    threads().safeRegion([&] {
        std::thread([&] {
            threads().attachCurrentThread();
            if (java_lang_Thread* c = java_lang_Thread::create())
                orphanPriority = c->getPriority();
            threads().detachCurrentThread();
        }).join();
    });
    EXPECT_EQ(orphanPriority, 5);
}

TEST_F(Threads, SetPriorityOutsideOneToTenRaisesAndChangesNothing)
{
    java_lang_Thread* thread = java_lang_Thread::create();
    ASSERT_NE(thread, nullptr);
    struct Case {
        int32_t priority;
        bool accepted;
    } cases[] = { { 0, false }, { 11, false }, { -1, false }, { 1, true }, { 10, true }, { 4, true } };
    int32_t current = thread->getPriority();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        thread->setPriority(c.priority);
        java_lang_Throwable* raised = tolv::exceptionPending();
        tolv::clearPendingException();
        if (c.accepted) {
            EXPECT_EQ(raised, nullptr);
            current = c.priority;
        } else {
            ASSERT_NE(raised, nullptr);
            EXPECT_EQ(raised->classId, tolv::exc::IllegalArgumentException);
            // A refused priority raises IllegalArgumentException whose message is the shared
            // empty-text constant, and getPriority keeps the last accepted value.
            EXPECT_EQ(raised->getMessage(), StaticClass::stringConstant(tolv::sc::kEmptyText));
        }
        EXPECT_EQ(thread->getPriority(), current);
    }
}

TEST_F(Threads, PriorityReachesTheHostOnlyWhileRegistered)
{
    Watchdog watchdog("priorities");
    Gate finish;
    std::function<void()> body = [&] { finish.wait(); };
    java_lang_Thread* thread = java_lang_Thread::create(TestTask::create(&body));
    ASSERT_NE(thread, nullptr);
    thread->setPriority(9);
    EXPECT_EQ(java_lang_Thread::platformPriorityOf(thread), -1) << "not started: no entry";
    thread->start();
    ASSERT_TRUE(waitUntil([&] { return finish.waiting() == 1; }));

    // Java priority p becomes min(9 - p, 7); 10 would be -1, which the host refuses.
    struct Case {
        int32_t java;
        int32_t platform;
    } cases[] = { { 1, 7 }, { 2, 7 }, { 3, 6 }, { 5, 4 }, { 6, 3 }, { 8, 1 }, { 9, 0 }, { 10, 0 }, { 4, 5 }, { 10, 5 } };
    // Order matters for the two cases with 10: 9 - 10 = -1 is refused by the host, so the platform
    // priority stays at the previous case's value, 0 after 9 and 5 after 4, while getPriority
    // still reports 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.java);
        thread->setPriority(c.java);
        EXPECT_EQ(thread->getPriority(), c.java);
        EXPECT_EQ(java_lang_Thread::platformPriorityOf(thread), c.platform);
    }
    finish.open();
    joinThread(thread);
}

TEST_F(Threads, ToStringJoinsConstantsHashAndPriority)
{
    java_lang_Thread* thread = java_lang_Thread::create();
    ASSERT_NE(thread, nullptr);
    thread->setPriority(3);
    String* text = thread->toString();
    ASSERT_NE(text, nullptr);
    // The middle of the expected text is the decimal hashCode of the same Thread, so the check
    // does not depend on where the object lies.
    EXPECT_EQ(text->toUtf8(), "c371" + std::to_string(thread->hashCode()) + "c2923c193");
}

TEST_F(Threads, SleepAndYieldOnTheVirtualClock)
{
    struct Case {
        int64_t ms;
        uint32_t advance;
    } cases[] = { { 50, 50 }, { 1, 1 }, { 0, 0 }, { -5, 0 } };
    // sleep advances the virtual clock by exactly ms; 0 and negative values leave it unchanged,
    // and yield never advances it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        uint32_t before = m_clock.tickMs();
        java_lang_Thread::sleep(c.ms);
        EXPECT_EQ(m_clock.tickMs() - before, c.advance);
    }
    uint32_t before = m_clock.tickMs();
    java_lang_Thread::yield();
    EXPECT_EQ(m_clock.tickMs(), before);
}

// A thread calls sleep(50) while a stop is requested: it parks at once, and the time the stop
// lasts counts against its sleep.
TEST_F(Threads, TimeParkedInSleepCountsAgainstTheSleep)
{
    Watchdog watchdog("parked sleep");
    struct Case {
        uint32_t parked;
        uint32_t total;
    } cases[] = { { 20, 50 }, { 60, 60 }, { 0, 50 } };
    // Traced: parked 20 ms of a 50 ms sleep leaves 30 more, 50 in all; parked 60 already exceeds
    // 50, so the sleep ends at 60; parked 0 gives the plain 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parked);
        std::atomic<uint32_t> slept { 0 };
        std::atomic<bool> running { false };
        std::atomic<unsigned> id { 0 };
        std::function<void()> body = [&] {
            id = kernelThreadId();
            running = true;
            // Running, not parked, until the stop is requested: it parks in the sleep.
            while (!threads().stopRequested())
                std::this_thread::yield();
            uint32_t start = wince::clock().tickMs();
            java_lang_Thread::sleep(50);
            slept = wince::clock().tickMs() - start;
        };
        java_lang_Thread* thread = java_lang_Thread::create(TestTask::create(&body));
        ASSERT_NE(thread, nullptr);
        tolv::LogCapture log;
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return running.load(); }));
        // The stop is requested while the body spins, so the sleep call is where it parks; the
        // clock moves only while all threads are suspended.
        threads().suspendAllThreads();
        m_clock.advance(c.parked);
        threads().resumeAllThreads();
        joinThread(thread);
        EXPECT_EQ(slept.load(), c.total);
        char suspending[96];
        char awake[96];
        // The log lines carry the kernel id in uppercase hex, so the expected strings are built
        // from the id the body recorded.
        std::snprintf(suspending, sizeof suspending, "java_lang_Thread::sleep(): thread 0x%X suspending...\n", id.load());
        std::snprintf(awake, sizeof awake, "java_lang_Thread::sleep(): thread 0x%X is awake\n", id.load());
        std::string text = log.text();
        ASSERT_NE(text.find(suspending), std::string::npos) << text;
        // The awake line must appear after the suspending line.
        EXPECT_GT(text.find(awake), text.find(suspending)) << text;
    }
}

TEST_F(Threads, CloseLeavesTheRuntimeOpenWhileAnotherThreadRuns)
{
    Watchdog watchdog("close with a live thread");
    Gate finish;
    std::function<void()> body = [&] { finish.wait(); };
    java_lang_Thread* thread = startThread(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([&] { return finish.waiting() == 1; }));
    {
        tolv::LogCapture log;
        // close does not finish while another runtime thread runs: it logs the count, the runtime
        // stays current, and the thread's target stays registered.
        m_runtime->close();
        EXPECT_TRUE(log.contains("Runtime::close: 1 other runtime threads are still running")) << log.text();
    }
    EXPECT_EQ(tolv::Runtime::current(), m_runtime);
    EXPECT_TRUE(objects().isRegistered(thread->target));
    finish.open();
    joinThread(thread);
    // The fixture's close now succeeds and joins the ended thread.
}

TEST_F(Threads, EntriesAreFoundByThreadObjectAndByNativeId)
{
    Gate finish;
    std::atomic<int32_t> id { 0 };
    std::function<void()> body = [&] {
        id = static_cast<int32_t>(kernelThreadId());
        finish.wait();
    };
    java_lang_Thread* thread = startThread(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([&] { return finish.waiting() == 1; }));

    // Entry indices: the main thread holds entry 0 and the first started thread entry 1; -1 means
    // not found, for a null object and for an id no runtime thread has.
    struct Case {
        const char* what;
        int found;
        int expected;
    } cases[] = {
        { "the main thread's object", threads().findThread(mainThread()), 0 },
        { "the main thread's id", threads().findThreadById(static_cast<int32_t>(kernelThreadId())), 0 },
        { "the started thread's object", threads().findThread(thread), 1 },
        { "the started thread's id", threads().findThreadById(id.load()), 1 },
        { "no thread object", threads().findThread(nullptr), -1 },
        { "an id no runtime thread has", threads().findThreadById(-1), -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
    EXPECT_EQ(threads().countThreads(), 2);

    finish.open();
    joinThread(thread);
    EXPECT_EQ(threads().findThread(thread), -1) << "an ended thread's entry is gone";
    EXPECT_EQ(threads().findThreadById(id.load()), -1);
    EXPECT_EQ(threads().countThreads(), 1);
}
