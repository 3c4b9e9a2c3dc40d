/*
 * Tests the runtime's object monitors: re-entrant monitorEnter and monitorExit, the Synchronized
 * guard, Object::wait with and without a time-out, notify and notifyAll, logged misuse, monitors
 * returning to a pool once their objects are swept, and mutual exclusion under contention. Other
 * threads come from startThread or std::thread. The test thread polls monitorEntrantCount or
 * monitorWaiterCount through waitUntil, so each assertion runs only once the other thread is known
 * to be queued or waiting.
 */
#include "ThreadTestSupport.h"

#include "runtime/Throwable.h"

#include <vector>

using namespace testing_support;

namespace {

class Monitors : public RuntimeTest {
protected:
    // Zeroes a 4 KB frame of its own; volatile keeps the stores and noinline the frame, so
    // pointers left on the stack by earlier calls such as lockGarbage are gone before the
    // collector's stack scan.
    [[gnu::noinline]] static void clobberStack()
    {
        volatile uint8_t scratch[4096];
        for (auto& b : scratch)
            b = 0;
    }

    // Enters and leaves the monitor of `count` new objects of three kinds (plain objects, and
    // Strings and arrays, whose release does not reach Object's), keeping none of them.
    [[gnu::noinline]] static void lockGarbage(int count)
    {
        // noinline keeps these locals in a frame of their own, out of the test body, which
        // clobberStack can then overwrite.
        for (int i = 0; i < count; ++i) {
            Object* object;
            switch (i % 3) {
            case 0:
                object = TestTask::create(nullptr);
                break;
            case 1:
                object = tolv::newString("a monitored text");
                break;
            default:
                object = IntArray::create(4);
                break;
            }
            // Entering gives the object a monitor; once it is left, nothing refers to the object,
            // so a forced collection can sweep it.
            tolv::monitorEnter(object);
            tolv::monitorExit(object);
        }
    }

    // Holds the monitors of `count` new objects at once, then leaves them all; the objects are
    // dropped on return.
    [[gnu::noinline]] static size_t lockManyAtOnce(int count)
    {
        ObjectArray* live = ObjectArray::create(count);
        if (!live)
            return 0;
        for (int i = 0; i < count; ++i) {
            Object* object = TestTask::create(nullptr);
            live->set(i, object);
            tolv::monitorEnter(object);
        }
        // All count monitors are held at once here, so each object needs its own; the array keeps
        // the objects reachable meanwhile.
        size_t inUse = tolv::monitorsInUse();
        for (int i = 0; i < count; ++i)
            tolv::monitorExit(live->get(i));
        return inUse;
    }
};

}

TEST_F(Monitors, ReentrantMonitorIsHeldUntilTheLastExit)
{
    Watchdog watchdog("re-entrant monitor");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    tolv::monitorEnter(object);
    tolv::monitorEnter(object);

    std::atomic<bool> inside { false };
    std::function<void()> body = [&] {
        tolv::Synchronized lock(object);
        inside = true;
    };
    // The entrant blocks in its Synchronized; an entrant count of 1 shows it is queued before
    // either exit.
    java_lang_Thread* entrant = startThread(body);
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorEntrantCount(object) == 1; }));
    tolv::monitorExit(object);
    EXPECT_EQ(tolv::monitorHoldsOfCurrentThread(object), 1) << "one of two holds is still taken";
    EXPECT_EQ(tolv::monitorEntrantCount(object), 1);
    EXPECT_FALSE(inside.load());
    tolv::monitorExit(object);
    EXPECT_EQ(tolv::monitorHoldsOfCurrentThread(object), 0);
    joinThread(entrant);
    EXPECT_TRUE(inside.load());
}

TEST_F(Monitors, ExitByAThreadThatDoesNotOwnTheMonitorIsLoggedAndIgnored)
{
    Watchdog watchdog("exit mismatch");
    Object* neverLocked = TestTask::create(nullptr);
    Object* held = TestTask::create(nullptr);
    ASSERT_NE(neverLocked, nullptr);
    ASSERT_NE(held, nullptr);
    {
        tolv::LogCapture log;
        // This thread never entered the monitor, so the exit is only logged, naming the thread.
        tolv::monitorExit(neverLocked);
        EXPECT_TRUE(log.contains("monitorExit: thread 0x")) << log.text();
    }

    // Another thread owns the monitor; this thread's exit must not release it.
    Gate ownerMayLeave;
    std::function<void()> ownerBody = [&] {
        tolv::Synchronized lock(held);
        ownerMayLeave.wait();
    };
    java_lang_Thread* owner = startThread(ownerBody);
    // The owner enters held before waiting at the gate, so one waiter at the gate means it owns
    // the monitor.
    ASSERT_TRUE(waitUntil([&] { return ownerMayLeave.waiting() == 1; }));
    {
        tolv::LogCapture log;
        tolv::monitorExit(held);
        EXPECT_TRUE(log.contains("does not own the monitor")) << log.text();
    }
    std::atomic<bool> entered { false };
    std::function<void()> entrantBody = [&] {
        tolv::Synchronized lock(held);
        entered = true;
    };
    // Had the stray exit released held, this entrant would get in at once; it must queue behind
    // the owner instead.
    java_lang_Thread* entrant = startThread(entrantBody);
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorEntrantCount(held) == 1; }));
    EXPECT_FALSE(entered.load());
    // Only when the owner leaves its Synchronized can the entrant enter.
    ownerMayLeave.open();
    joinThread(owner);
    joinThread(entrant);
    EXPECT_TRUE(entered.load());
}

TEST_F(Monitors, NotifyReleasesTheLongestWaiterAndNotifyAllTheRest)
{
    Watchdog watchdog("notify");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    constexpr int kWaiters = 3;
    std::mutex orderMutex;
    std::vector<int> wakeOrder;
    std::vector<std::function<void()>> bodies;
    for (int i = 0; i < kWaiters; ++i) {
        // Each waiter enters, waits without a time-out and, back in the monitor, records its
        // index.
        bodies.push_back([&, i] {
            tolv::Synchronized lock(object);
            Object::wait(object, 0);
            std::lock_guard guard(orderMutex);
            wakeOrder.push_back(i);
        });
    }
    auto woken = [&] {
        std::lock_guard guard(orderMutex);
        return wakeOrder.size();
    };
    ObjectArray* waiters = ObjectArray::create(kWaiters);
    ASSERT_NE(waiters, nullptr);
    // One after another, so the order of the wait set is known.
    for (int i = 0; i < kWaiters; ++i) {
        waiters->set(i, startThread(bodies[i]));
        ASSERT_TRUE(waitUntil([&] { return tolv::monitorWaiterCount(object) == i + 1; }));
    }

    tolv::monitorEnter(object);
    // notify takes one waiter out of the wait set at once, while this thread still holds the
    // monitor, so the count is already 2.
    Object::notify(object);
    EXPECT_EQ(tolv::monitorWaiterCount(object), kWaiters - 1);
    tolv::monitorExit(object);
    // The released waiter returns from wait only after this exit, when it gets the monitor back.
    ASSERT_TRUE(waitUntil([&] { return woken() == 1; }));
    // The others stay in the wait set: only a notify or a time-out takes a waiter out of it.
    EXPECT_EQ(tolv::monitorWaiterCount(object), kWaiters - 1) << "notify releases exactly one waiter";
    EXPECT_EQ(woken(), 1u);

    tolv::monitorEnter(object);
    // notifyAll empties the wait set; the two left then return one at a time as the monitor comes
    // free.
    Object::notifyAll(object);
    tolv::monitorExit(object);
    for (int i = 0; i < kWaiters; ++i)
        joinThread(static_cast<java_lang_Thread*>(waiters->get(i)));
    EXPECT_EQ(woken(), static_cast<size_t>(kWaiters));
    EXPECT_EQ(wakeOrder.front(), 0) << "the longest waiter goes first";
    EXPECT_EQ(tolv::monitorWaiterCount(object), 0);
}

TEST_F(Monitors, NotifyAllWakesManyWaitersWithoutALimit)
{
    Watchdog watchdog("notifyAll of twelve");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    // More waiters than the thread table holds: threads the runtime did not start use monitors too.
    constexpr int kWaiters = 12;
    std::atomic<int> woken { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            tolv::Synchronized lock(object);
            Object::wait(object, 0);
            ++woken;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorWaiterCount(object) == kWaiters; }));
    tolv::monitorEnter(object);
    Object::notifyAll(object);
    tolv::monitorExit(object);
    // These plain threads are joined with std::thread::join inside threads().safeRegion rather
    // than through joinThread.
    threads().safeRegion([&] {
        for (auto& waiter : waiters)
            waiter.join();
    });
    EXPECT_EQ(woken.load(), kWaiters);
}

TEST_F(Monitors, NotifyWithoutWaitersIsNotRemembered)
{
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    tolv::Synchronized lock(object);
    // With nobody waiting, both calls release nothing and leave nothing behind for a later wait.
    Object::notify(object);
    Object::notifyAll(object);
    uint32_t before = m_clock.tickMs();
    Object::wait(object, 100);
    EXPECT_EQ(m_clock.tickMs() - before, 100u) << "the earlier notify must not end this wait";
}

TEST_F(Monitors, TimedWaitReturnsHoldingTheMonitorWithItsHoldCount)
{
    Watchdog watchdog("timed wait");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    tolv::monitorEnter(object);
    // Hold count 2 before the wait, which gives up both holds and must restore both.
    tolv::monitorEnter(object);
    uint32_t before = m_clock.tickMs();
    Object::wait(object, 100);
    EXPECT_EQ(m_clock.tickMs() - before, 100u);

    std::atomic<bool> entered { false };
    std::function<void()> body = [&] {
        tolv::Synchronized lock(object);
        entered = true;
    };
    java_lang_Thread* entrant = startThread(body);
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorEntrantCount(object) == 1; }));
    EXPECT_FALSE(entered.load()) << "the monitor is held again after the wait";
    {
        tolv::LogCapture log;
        tolv::monitorExit(object);
        tolv::monitorExit(object);
        EXPECT_EQ(log.text(), "") << "both holds were restored";
    }
    joinThread(entrant);
    EXPECT_TRUE(entered.load());
    tolv::LogCapture log;
    // A third exit finds the monitor no longer held by this thread and is only logged.
    tolv::monitorExit(object);
    EXPECT_TRUE(log.contains("does not own")) << "no third hold";
}

TEST_F(Monitors, WaiterThatTimedOutIsNotChosenByALaterNotify)
{
    Watchdog watchdog("timed-out waiter");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    std::function<void()> timesOut = [&] {
        tolv::Synchronized lock(object);
        Object::wait(object, 50);
    };
    std::atomic<bool> notified { false };
    std::function<void()> waitsForNotify = [&] {
        tolv::Synchronized lock(object);
        Object::wait(object, 0);
        notified = true;
    };
    // The 50 ms wait times out and its thread is joined, so its wait-set entry must already be
    // gone.
    joinThread(startThread(timesOut));
    java_lang_Thread* waiter = startThread(waitsForNotify);
    // Waiting for at least one, then checking for exactly one, catches a stale entry left by the
    // timed-out thread.
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorWaiterCount(object) >= 1; }));
    EXPECT_EQ(tolv::monitorWaiterCount(object), 1);
    tolv::monitorEnter(object);
    // The single notify must reach the live waiter; had it picked a stale entry, this waiter would
    // stay in wait.
    Object::notify(object);
    tolv::monitorExit(object);
    joinThread(waiter);
    EXPECT_TRUE(notified.load());
}

// A wait needs the monitor it gives up; a notify does not, and is delivered without a word.
TEST_F(Monitors, WaitOutsideTheMonitorIsLoggedAndNotifyFromOutsideIsDelivered)
{
    Watchdog watchdog("notify from outside");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    {
        tolv::LogCapture log;
        // Without the monitor, wait returns at once: m_clock has not moved, and the misuse is
        // logged with the thread.
        uint32_t before = m_clock.tickMs();
        Object::wait(object, 100);
        EXPECT_EQ(m_clock.tickMs(), before) << "no wait without the monitor";
        EXPECT_TRUE(log.contains("Object.wait: thread 0x")) << log.text();
    }
    {
        // Never locked, so nobody waits on it: nothing to deliver.
        Object* neverLocked = TestTask::create(nullptr);
        ASSERT_NE(neverLocked, nullptr);
        tolv::LogCapture log;
        Object::notify(neverLocked);
        Object::notifyAll(neverLocked);
        EXPECT_EQ(log.text(), "");
    }
    std::atomic<int> notified { 0 };
    std::function<void()> body = [&] {
        tolv::Synchronized lock(object);
        Object::wait(object, 0);
        ++notified;
    };
    java_lang_Thread* first = startThread(body);
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorWaiterCount(object) == 1; }));
    java_lang_Thread* second = startThread(body);
    ASSERT_TRUE(waitUntil([&] { return tolv::monitorWaiterCount(object) == 2; }));
    {
        tolv::LogCapture log;
        // This thread holds no monitor, yet notify takes first, the longer waiter, out of the set
        // at once; joining first shows it was the one released.
        Object::notify(object);
        EXPECT_EQ(tolv::monitorWaiterCount(object), 1);
        joinThread(first);
        Object::notifyAll(object);
        joinThread(second);
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(notified.load(), 2);
}

namespace {

// A synchronized method that raises: the guard releases the monitor on the way out.
void synchronizedRaise(Object* object)
{
    tolv::Synchronized lock(object);
    // raiseNew only makes the exception pending and returns, so the method returns by hand and the
    // guard's destructor leaves the monitor.
    tolv::raiseNew(tolv::exc::IllegalStateException);
    if (tolv::exceptionPending())
        return;
    ADD_FAILURE() << "the raise did not become pending";
}

}

TEST_F(Monitors, SynchronizedReleasesWhenTheMethodRaises)
{
    Watchdog watchdog("synchronized raise");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    synchronizedRaise(object);
    ASSERT_NE(tolv::exceptionPending(), nullptr);
    // Cleared so the exception does not stay pending for the rest of the test.
    tolv::clearPendingException();

    std::atomic<bool> entered { false };
    std::function<void()> body = [&] {
        tolv::Synchronized lock(object);
        entered = true;
    };
    // The other thread can enter only because the guard released the monitor on return.
    joinThread(startThread(body));
    EXPECT_TRUE(entered.load());

    tolv::LogCapture log;
    { tolv::Synchronized nothing(nullptr); }
    // A guard of null logs a NullPointer and, having entered nothing, leaves nothing on exit.
    EXPECT_TRUE(log.contains("NullPointer")) << log.text();
    EXPECT_FALSE(log.contains("monitorExit")) << "a guard of null has nothing to leave";
}

TEST_F(Monitors, MonitorsOfSweptObjectsGoBackToThePool)
{
    size_t baseline = tolv::monitorsInUse();
    // More monitors at once than a fixed table of 128 would hold.
    EXPECT_EQ(lockManyAtOnce(300), baseline + 300);
    lockGarbage(300);
    clobberStack();
    // A forced collection sweeps the dropped objects and returns their monitors to the pool; at
    // most 2 may stay, for pointers the scan still finds.
    objects().gc(GcFlags::Force);
    EXPECT_LE(tolv::monitorsInUse(), baseline + 2) << "only what the stack scan still sees stays";

    // A new object never inherits a freed monitor.
    Object* fresh = TestTask::create(nullptr);
    ASSERT_NE(fresh, nullptr);
    // monitorIndex 0 is what a new object shows without a monitor, even right after many were
    // returned.
    EXPECT_EQ(fresh->monitorIndex, 0u);
    EXPECT_EQ(tolv::monitorWaiterCount(fresh), 0);
}

TEST_F(Monitors, ContendedIncrementsAreNotLost)
{
    Watchdog watchdog("contended counter");
    Object* object = TestTask::create(nullptr);
    ASSERT_NE(object, nullptr);
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    int counter = 0;
    // Each increment takes the monitor twice, nested, so re-entry is exercised on every step;
    // counter is a plain int, so any lapse in mutual exclusion loses increments.
    std::function<void()> body = [&] {
        for (int i = 0; i < kIncrements; ++i) {
            tolv::Synchronized lock(object);
            tolv::Synchronized again(object);
            counter = counter + 1;
        }
    };
    ObjectArray* started = ObjectArray::create(kThreads);
    ASSERT_NE(started, nullptr);
    for (int i = 0; i < kThreads; ++i)
        started->set(i, startThread(body));
    for (int i = 0; i < kThreads; ++i)
        joinThread(static_cast<java_lang_Thread*>(started->get(i)));
    EXPECT_EQ(counter, kThreads * kIncrements);
}
