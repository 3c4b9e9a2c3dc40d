#include "tests/runtime/ThreadTestSupport.h"

#include "classlib/util/Date.h"
#include "classlib/util/TaskQueue.h"
#include "classlib/util/Timer.h"
#include "classlib/util/TimerTask.h"
#include "classlib/util/TimerThread.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <limits>
#include <mutex>
#include <vector>

using namespace testing_support;

namespace {

// Runs of tasks, in order: which task, and the tick count when it ran.
class RunLog {
public:
    void add(int32_t id, int64_t tick)
    {
        std::lock_guard lock(m_mutex);
        m_runs.push_back({ id, tick });
    }
    int count(int32_t id)
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Run& run : m_runs)
            n += run.id == id;
        return n;
    }
    int total()
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_runs.size());
    }
    std::vector<int64_t> times(int32_t id)
    {
        std::lock_guard lock(m_mutex);
        std::vector<int64_t> result;
        for (const Run& run : m_runs) {
            if (run.id == id)
                result.push_back(run.tick);
        }
        return result;
    }
    std::vector<int32_t> order()
    {
        std::lock_guard lock(m_mutex);
        std::vector<int32_t> result;
        for (const Run& run : m_runs)
            result.push_back(run.id);
        return result;
    }

private:
    struct Run {
        int32_t id;
        int64_t tick;
    };
    std::mutex m_mutex;
    std::vector<Run> m_runs;
};

// A task that logs its runs; it has no reference fields of its own, so it is a TimerTask to
// the collector.
class LoggingTask final : public java_util_TimerTask {
public:
    static LoggingTask* create(RunLog* log, int32_t id, bool raises = false)
    {
        auto* task = tolv::allocObject<LoggingTask>(java_util_TimerTask::kClassId);
        if (!task || !task->construct())
            return nullptr;
        task->log = log;
        task->id = id;
        task->raises = raises;
        return task;
    }

    void run() override
    {
        log->add(id, java_lang_System::currentTimeMillis());
        if (raises)
            tolv::raiseNew(tolv::exc::RuntimeException);
    }

    RunLog* log;
    int32_t id;
    bool raises;
};

constexpr auto kIdleMs = static_cast<uint32_t>(java_util_TimerThread::kIdleWaitMs);

constexpr uintptr_t kMask = 0x5A5A5A5A5A5A5A5Aull;
uintptr_t hide(Object* object) { return reinterpret_cast<uintptr_t>(object) ^ kMask; }
Object* reveal(uintptr_t hidden) { return reinterpret_cast<Object*>(hidden ^ kMask); }

// Busy waits: sleeping is far coarser than the moments a test aims at. Only for waits on
// threads that do not collect, since the caller is not parked.
void spinMicroseconds(int us)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

bool spinUntil(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    return true;
}

// The virtual clock moves only while the timer thread waits (it is the only thread in a timed
// wait), so every run happens at a known tick.
class Timers : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        m_clock.setAutoAdvance(false);
    }

    int64_t tick() { return java_lang_System::currentTimeMillis(); }

    void awaitTimerWaiting()
    {
        ASSERT_TRUE(waitUntil([&] { return m_clock.waiters() == 1; })) << "the timer thread does not wait";
    }

    // Advances the clock while the timer thread waits, then waits for the runs that must follow
    // and for the thread to wait again.
    void advanceBy(int64_t ms, RunLog& log, int expectedTotal)
    {
        awaitTimerWaiting();
        m_clock.advance(static_cast<uint32_t>(ms));
        ASSERT_TRUE(waitUntil([&] { return log.total() >= expectedTotal; })) << "only " << log.total() << " runs";
        awaitTimerWaiting();
        ASSERT_EQ(log.total(), expectedTotal);
    }

    // Cancels the timer and waits for its thread to end.
    static void shutDown(java_util_Timer* timer)
    {
        timer->cancel();
        joinThread(timer->thread);
        EXPECT_FALSE(java_lang_Thread::isAlive(timer->thread));
    }

    // The class and message of the pending exception, which is then cleared.
    static std::pair<int32_t, std::string> takeException()
    {
        java_lang_Throwable* pending = tolv::exceptionPending();
        if (!pending)
            return { 0, "" };
        tolv::clearPendingException();
        return { pending->classId, pending->getMessage() ? pending->getMessage()->toUtf8() : "" };
    }

    static std::pair<int32_t, std::string> expected(int32_t classId, int32_t constant)
    {
        return { classId, StaticClass::stringConstant(constant)->toUtf8() };
    }

    RunLog m_log;
};

// A Timer that nothing refers to, with one task 100 ms ahead; gives its thread and the Timer
// itself hidden from the conservative scan. The allocator of the calling thread's last
// allocation may leave the address of the next free block in a dead stack slot: a spacer takes
// that block, so the Timer lies where no thread has pointed before.
[[gnu::noinline]] void startUnreferencedTimer(RunLog* log, uintptr_t& hiddenTimer, uintptr_t& hiddenThread)
{
    Object* volatile spacer = tolv::allocObject<Object>();
    java_util_Timer* timer = java_util_Timer::create();
    timer->schedule(LoggingTask::create(log, 1), 100);
    hiddenTimer = hide(timer);
    hiddenThread = hide(timer->thread);
    static_cast<void>(spacer);
}

}

TEST_F(Timers, FixedRateCatchesUpAfterAStallAndFixedDelayDoesNot)
{
    Watchdog watchdog("fixed rate and fixed delay");
    constexpr int32_t rate = 1;
    constexpr int32_t delay = 2;
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    LoggingTask* rateTask = LoggingTask::create(&m_log, rate);
    LoggingTask* delayTask = LoggingTask::create(&m_log, delay);
    int64_t start = tick();
    timer->scheduleAtFixedRate(rateTask, 100, 100);
    timer->schedule(delayTask, 100, 100);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    for (int i = 1; i <= 10; ++i)
        advanceBy(100, m_log, 2 * i);
    std::vector<int64_t> planned;
    for (int i = 1; i <= 10; ++i)
        planned.push_back(start + 100 * i);
    EXPECT_EQ(m_log.times(rate), planned) << "ten runs in 1,000 ms, on time";
    EXPECT_EQ(m_log.times(delay), planned);

    // A stall of 450 ms: the fixed-rate task makes up the four runs it missed at once, the
    // fixed-delay task runs once and counts its period from then.
    advanceBy(450, m_log, 25);
    EXPECT_EQ(m_log.count(rate), 14);
    EXPECT_EQ(m_log.count(delay), 11);
    EXPECT_EQ(m_log.times(rate).back(), start + 1450);
    EXPECT_EQ(rateTask->scheduledExecutionTime(), start + 1400) << "the planned time of the last run";
    EXPECT_EQ(delayTask->scheduledExecutionTime(), start + 1450) << "the start of the last run";

    advanceBy(50, m_log, 26);
    EXPECT_EQ(m_log.count(rate), 15) << "back on its plan at 1,500";
    advanceBy(50, m_log, 27);
    EXPECT_EQ(m_log.count(delay), 12) << "due 100 ms after its late run, at 1,550";
    EXPECT_EQ(m_log.times(delay).back(), start + 1550);

    shutDown(timer);
}

TEST_F(Timers, TasksRunInTimeOrderAndTheHeapGrows)
{
    Watchdog watchdog("ordering");
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    // Given out of order; the one due at 300 as a Date, task 2 raises.
    timer->schedule(LoggingTask::create(&m_log, 3), java_util_Date::create(tick() + 300));
    timer->schedule(LoggingTask::create(&m_log, 1), 100);
    timer->schedule(LoggingTask::create(&m_log, 2, true), 200);
    {
        tolv::Synchronized guard(timer->queue);
        EXPECT_EQ(timer->queue->queue->count(), 4);
    }
    timer->schedule(LoggingTask::create(&m_log, 5), 500);
    timer->schedule(LoggingTask::create(&m_log, 4), 400);
    {
        tolv::Synchronized guard(timer->queue);
        EXPECT_EQ(timer->queue->size, 5);
        EXPECT_EQ(timer->queue->queue->count(), 8) << "grown at the fourth task";
        EXPECT_EQ(timer->queue->queue->get(0), nullptr) << "slot 0 is never used";
    }
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    int64_t start = tick();

    for (int i = 1; i <= 5; ++i)
        advanceBy(100, m_log, i);
    EXPECT_EQ(m_log.order(), (std::vector<int32_t> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(m_log.times(3), (std::vector<int64_t> { start + 300 }));
    EXPECT_EQ(m_log.times(5), (std::vector<int64_t> { start + 500 }));

    shutDown(timer);
}

TEST_F(Timers, ADateIsDueAtItsTimeOnTheTickCount)
{
    Watchdog watchdog("Date");
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    int64_t start = tick();
    // new Date(System.currentTimeMillis() + 500), and new Date(), which is now.
    timer->schedule(LoggingTask::create(&m_log, 1), java_util_Date::create(start + 500));
    timer->schedule(LoggingTask::create(&m_log, 2), java_util_Date::create());
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_log.total() >= 1; }));

    advanceBy(499, m_log, 1);
    EXPECT_EQ(m_log.order(), (std::vector<int32_t> { 2 })) << "the Date 500 ms ahead is not due yet";
    advanceBy(1, m_log, 2);
    EXPECT_EQ(m_log.times(2), (std::vector<int64_t> { start }));
    EXPECT_EQ(m_log.times(1), (std::vector<int64_t> { start + 500 }));

    shutDown(timer);
}

TEST_F(Timers, RefusedSchedulesRaiseAndChangeNothing)
{
    Watchdog watchdog("refused schedules");
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    LoggingTask* task = LoggingTask::create(&m_log, 1);
    java_util_Date* date = java_util_Date::create(tick() + 100);
    java_util_Date* beforeEpoch = java_util_Date::create(-1);
    constexpr int32_t IAE = tolv::exc::IllegalArgumentException;
    constexpr int32_t ISE = tolv::exc::IllegalStateException;

    struct Case {
        const char* what;
        std::function<void()> call;
        std::pair<int32_t, std::string> raised;
    } cases[] = {
        { "negative delay", [&] { timer->schedule(task, -1); }, expected(IAE, 340) },
        { "negative delay, periodic", [&] { timer->schedule(task, -1, 10); }, expected(IAE, 340) },
        { "zero period", [&] { timer->schedule(task, int64_t { 0 }, 0); }, expected(IAE, 341) },
        { "negative rate", [&] { timer->scheduleAtFixedRate(task, int64_t { 0 }, -5); }, expected(IAE, 341) },
        { "zero period, Date", [&] { timer->schedule(task, date, 0); }, expected(IAE, 341) },
        { "zero rate, Date", [&] { timer->scheduleAtFixedRate(task, date, 0); }, expected(IAE, 341) },
        { "Date before 1970", [&] { timer->schedule(task, beforeEpoch); }, expected(IAE, 342) },
        { "time past the largest long", [&] { timer->schedule(task, std::numeric_limits<int64_t>::max()); },
          expected(IAE, 342) },
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(takeException(), c.raised) << c.what;
        EXPECT_EQ(task->state, java_util_TimerTask::VIRGIN) << c.what;
        EXPECT_EQ(timer->queue->size, 0) << c.what;
    }

    timer->schedule(task, 1000);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    timer->scheduleAtFixedRate(task, 10, 10);
    EXPECT_EQ(takeException(), expected(ISE, 344)) << "a task is scheduled once only";
    EXPECT_EQ(task->period, 0);

    timer->cancel();
    timer->schedule(LoggingTask::create(&m_log, 2), 10);
    EXPECT_EQ(takeException(), expected(ISE, 343));
    joinThread(timer->thread);
    EXPECT_EQ(timer->queue->size, 0);
    EXPECT_EQ(m_log.total(), 0);
}

TEST_F(Timers, CancelledTasksAndTimersRunNoMore)
{
    Watchdog watchdog("cancel");
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    LoggingTask* periodic = LoggingTask::create(&m_log, 1);
    LoggingTask* later = LoggingTask::create(&m_log, 2);
    timer->schedule(periodic, 100, 100);
    timer->schedule(later, 250);
    advanceBy(100, m_log, 1);

    EXPECT_TRUE(periodic->cancel());
    EXPECT_FALSE(periodic->cancel()) << "only the first cancel stops a run";
    EXPECT_TRUE(later->cancel());
    advanceBy(1000, m_log, 1);
    EXPECT_TRUE(waitUntil([&] {
        tolv::Synchronized guard(timer->queue);
        return timer->queue->isEmpty();
    })) << "cancelled tasks leave the queue when they come due";
    EXPECT_EQ(m_log.count(2), 0);

    LoggingTask* pending = LoggingTask::create(&m_log, 3);
    timer->schedule(pending, 100);
    shutDown(timer);
    m_clock.advance(1000);
    EXPECT_EQ(m_log.total(), 1) << "a cancelled Timer drops its tasks";
    timer->schedule(LoggingTask::create(&m_log, 4), int64_t { 0 });
    EXPECT_EQ(takeException(), expected(tolv::exc::IllegalStateException, 343));
}

TEST_F(Timers, CollectionRunsWhileTheThreadWaitsAndKeepsTheRunningThread)
{
    Watchdog watchdog("collection during a timer wait");
    uintptr_t hiddenTimer = 0;
    uintptr_t hiddenThread = 0;
    // Made on a thread of its own that then ends, so no register or stack slot of this thread
    // ever held the Timer.
    std::function<void()> body = [&] { startUnreferencedTimer(&m_log, hiddenTimer, hiddenThread); };
    joinThread(startThread(body));
    awaitTimerWaiting();

    uint32_t before = objects().collections();
    objects().gc(ObjectManager::kFlagForce);
    EXPECT_GT(objects().collections(), before) << "a waiting timer thread must not hold the collection up";
    EXPECT_FALSE(objects().isRegistered(reveal(hiddenTimer))) << "the control: the Timer itself is garbage";
    auto* thread = static_cast<java_util_TimerThread*>(reveal(hiddenThread));
    ASSERT_TRUE(objects().isRegistered(thread)) << "a running timer thread is never collected";

    // Its queue and task survived with it.
    advanceBy(100, m_log, 1);

    // Idle for the whole idle period, the thread ends.
    m_clock.advance(kIdleMs);
    joinThread(thread);
}

TEST_F(Timers, ThreadEndsWhenIdleAndNoTaskIsLostToAnEndingThread)
{
    Watchdog watchdog("idle end and restart");
    java_util_Timer* timer = java_util_Timer::create();
    ASSERT_NE(timer, nullptr);
    timer->schedule(LoggingTask::create(&m_log, 0), 10);
    advanceBy(10, m_log, 1);
    java_util_TimerThread* first = timer->thread;
    advanceBy(kIdleMs - 1, m_log, 1);
    EXPECT_TRUE(java_lang_Thread::isAlive(first)) << "idle for less than the idle period";
    m_clock.advance(1);
    joinThread(first);

    timer->schedule(LoggingTask::create(&m_log, 1), 10);
    EXPECT_NE(timer->thread, first) << "a new thread for the new task";
    advanceBy(10, m_log, 2);

    // Tasks scheduled just as the idle period ends, before, while and after the thread decides
    // to end (most rounds schedule 0 to 30 us after its wait has timed out), all run.
    for (int32_t i = 2; i < 202; ++i) {
        awaitTimerWaiting();
        m_clock.advance(kIdleMs);
        if (i % 4 != 0) {
            ASSERT_TRUE(spinUntil([&] { return m_clock.waiters() == 0; }));
            spinMicroseconds(i % 16 * 2);
        }
        timer->schedule(LoggingTask::create(&m_log, i), int64_t { 0 });
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return m_log.count(i) == 1; })) << "the task of round " << i << " was lost";
    }
    awaitTimerWaiting();
    shutDown(timer);
}
