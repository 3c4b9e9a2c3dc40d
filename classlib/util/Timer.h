#pragma once
// java.util.Timer: runs TimerTasks on a background thread, once or repeatedly, in the order of
// their times. Times are those of System.currentTimeMillis, and so is a Date's time (Date() reads
// that clock): a Date of currentTimeMillis() + d is due d from now.
//
// Fixed-delay tasks are next due one period after a run starts, so a late run delays all that
// follow; fixed-rate tasks are next due one period after their planned time, so runs that fell
// behind follow each other at once until the task has caught up.

#include "runtime/Object.h"

#include <cstdint>

class java_util_Date;
class java_util_TaskQueue;
class java_util_TimerTask;
class java_util_TimerThread;

class java_util_Timer final : public Object {
public:
    static constexpr int32_t kClassId = 66;

    // A Timer with its thread started; null when the heap is exhausted.
    static java_util_Timer* create();

    // Each raises IllegalArgumentException for a negative delay or time or a period <= 0, and
    // IllegalStateException when the Timer is cancelled or the task was scheduled before.
    void schedule(java_util_TimerTask* task, int64_t delay);
    void schedule(java_util_TimerTask* task, java_util_Date* time);
    // Fixed delay.
    void schedule(java_util_TimerTask* task, int64_t delay, int64_t period);
    void schedule(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period);
    void scheduleAtFixedRate(java_util_TimerTask* task, int64_t delay, int64_t period);
    void scheduleAtFixedRate(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period);

    // Refuses further tasks for good and drops the scheduled ones; a run in progress finishes.
    void cancel();

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_Timer>(&java_util_Timer::queue, &java_util_Timer::thread);
    }

    java_util_TaskQueue* queue;
    java_util_TimerThread* thread;

private:
    // Checks the time, then queues the task for it.
    void sched(java_util_TimerTask* task, int64_t time, int64_t period);
    // sched at the Date's time.
    void schedDate(java_util_TimerTask* task, java_util_Date* time, int64_t period);
    // A live thread for the queue: the old one unless it has ended or is ending.
    void ensureThread();
};
