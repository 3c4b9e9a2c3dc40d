/*
 * Checks the emulated synchronisation objects. Critical sections let their owner re-enter and keep
 * a recursion count, and they refuse leave from any other thread. Auto-reset events release one
 * wait, while manual-reset events stay set. Event waits and thread joins are timed by the injected
 * VirtualClock, not by real time. Threads can start suspended, and each thread keeps its own
 * priority.
 */
#include "wince/Clock.h"
#include "wince/CriticalSection.h"
#include "wince/Event.h"
#include "wince/Kernel.h"
#include "wince/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace wince::test {

TEST(CriticalSectionTest, TheOwnerReentersAndOnlyTheOwnerLeaves)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.recursionCount(), 2);
    bool otherEntered = true, otherLeft = true;
    // While this thread holds the section twice, another thread can neither enter nor leave it,
    // and the count stays 2.
    std::thread([&] {
        otherEntered = TryEnterCriticalSection(&cs);
        otherLeft = cs.leave();
    }).join();
    EXPECT_FALSE(otherEntered);
    EXPECT_FALSE(otherLeft);
    EXPECT_EQ(cs.recursionCount(), 2);
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(cs.heldByCallingThread());
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(cs.heldByCallingThread());
    // Leaving a section nobody holds is refused.
    EXPECT_FALSE(cs.leave());
    std::thread([&] { otherEntered = TryEnterCriticalSection(&cs); cs.leave(); }).join();
    EXPECT_TRUE(otherEntered);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionTest, AWaitingThreadGetsTheLockWhenItIsFree)
{
    CriticalSection cs;
    cs.enter();
    std::atomic<bool> entered { false };
    std::thread other([&] {
        cs.enter();
        entered = true;
        cs.leave();
    });
    // Waiting until the other thread is counted as a waiter makes the entered check mean it is
    // blocked, not merely late.
    while (cs.waiterCount() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(entered) << "the other thread waits while this one holds the lock";
    cs.leave();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(EventTest, AutoResetReleasesOneWaitManualResetStaysSet)
{
    // The first argument is manual reset and the second the initial state: manual is an auto-reset
    // event created set, and manualReset starts unset.
    Event autoReset(false, false);
    Event manual(false, true);
    Event manualReset(true, false);
    EXPECT_EQ(WaitForSingleObject(&autoReset, 0), WAIT_TIMEOUT);
    SetEvent(&autoReset);
    EXPECT_EQ(WaitForSingleObject(&autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(&autoReset, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(&manual, 0), WAIT_OBJECT_0); // initially set, auto-reset
    EXPECT_EQ(WaitForSingleObject(&manual, 0), WAIT_TIMEOUT);
    SetEvent(&manualReset);
    EXPECT_EQ(WaitForSingleObject(&manualReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(&manualReset, 0), WAIT_OBJECT_0);
    ResetEvent(&manualReset);
    EXPECT_EQ(WaitForSingleObject(&manualReset, 0), WAIT_TIMEOUT);
}

TEST(EventTest, TimedWaitsRunOnTheInjectedClock)
{
    // The clock starts at 1000, so the 100 ms wait ends when it reads 1100. The 0xFFFF starting
    // value is not a wait result, so it shows the waiter has not returned yet.
    VirtualClock clock(1000);
    ScopedClock scoped(clock);
    Event event(false, false);
    std::atomic<DWORD> result { 0xFFFF };
    std::thread waiter([&] { result = event.wait(100); });
    while (clock.waiters() == 0)
        std::this_thread::yield();
    // Real time passing does not time the wait out; only the virtual clock does.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.advance(99);
    // The short sleep gives a waiter that wrongly woke at 1099 time to store its result.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(result, 0xFFFFu);
    clock.advance(1);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);

    std::thread setter([&] { event.set(); });
    // A set from another thread ends an INFINITE wait.
    EXPECT_EQ(event.wait(INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(ThreadTest, ASuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran { false };
    std::atomic<DWORD> idInside { 0 };
    Thread thread([&] {
        ran = true;
        idInside = GetCurrentThreadId();
    }, true);
    // The id is known while the thread is still suspended.
    DWORD id = thread.id(); // known before the entry runs, for the creator's table
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ran);
    thread.resume();
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(ran);
    EXPECT_EQ(idInside, id);
}

TEST(ThreadTest, AThreadNeverResumedNeverRunsItsEntry)
{
    std::atomic<bool> ran { false };
    {
        // Destroying a thread that was never resumed does not run its entry.
        Thread thread([&] { ran = true; }, true);
        thread.id();
    }
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, JoinGivesUpAfterItsTimeOnTheInjectedClock)
{
    // With the third argument set, a timed wait advances the clock by its timeout, as the reading
    // of 1050 after join(50) shows.
    VirtualClock clock(1000, 0, true);
    ScopedClock scoped(clock);
    Event release(true, false);
    Thread thread([&] { release.wait(INFINITE); });
    EXPECT_FALSE(thread.join(50));
    EXPECT_EQ(clock.tickMs(), 1050u);
    EXPECT_FALSE(thread.finished());
    release.set();
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(thread.finished());
}

TEST(ThreadTest, PrioritiesAreStoredPerThread)
{
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    std::atomic<int> seenInside { -1 };
    std::atomic<bool> sameThread { false };
    Event go(true, false);
    Thread thread([&] {
        go.wait(INFINITE);
        seenInside = GetThreadPriority(nullptr);
        // Inside an emulated Thread, GetCurrentThread gives a handle that GetThreadPriority
        // resolves to the same value as nullptr.
        sameThread = GetCurrentThread() != nullptr && GetThreadPriority(GetCurrentThread()) == seenInside;
    });
    // Priority 1 is accepted and 8 rejected with ERROR_INVALID_PARAMETER.
    EXPECT_TRUE(SetThreadPriority(&thread, 1));
    EXPECT_FALSE(SetThreadPriority(&thread, 8));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    go.set();
    thread.join();
    EXPECT_EQ(seenInside, 1);
    EXPECT_TRUE(sameThread);
    // The main thread keeps the normal priority and has no emulated thread handle.
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetCurrentThread(), nullptr);
}

}
