/*
 * Every schedule overload turns its delay or Date into an absolute currentTimeMillis time and a
 * signed period, then calls sched, which queues the task under the queue's monitor. The worker
 * thread takes tasks under that same monitor. sched and cancel wake it with notify, and
 * ensureThread replaces a worker whose loop has ended.
 */
#include "classlib/util/Timer.h"

#include "classlib/util/Date.h"
#include "classlib/util/TaskQueue.h"
#include "classlib/util/TimerTask.h"
#include "classlib/util/TimerThread.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_util_Timer, 66);

namespace {

void raise(int32_t classId, int32_t constant)
{
    tolv::raiseNew(classId, StaticClass::stringConstant(constant));
}

// now + delay as Java computes it: a huge delay wraps negative and is refused as a time.
int64_t wrappingSum(int64_t a, int64_t b)
{
    // Adding as unsigned wraps instead of overflowing. For example, now 1000 plus a delay of
    // INT64_MAX comes out negative, and sched refuses it as an illegal time.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

bool checkDelay(int64_t delay)
{
    if (delay >= 0)
        return true;
    raise(tolv::exc::IllegalArgumentException, tolv::sc::kTimerNegativeDelay);
    return false;
}

bool checkPeriod(int64_t period)
{
    if (period > 0)
        return true;
    raise(tolv::exc::IllegalArgumentException, tolv::sc::kTimerNonPositivePeriod);
    return false;
}

}

java_util_Timer* java_util_Timer::create()
{
    auto* timer = tolv::allocObject<java_util_Timer>();
    if (!timer)
        return nullptr;
    java_util_TaskQueue* tasks = java_util_TaskQueue::create();
    if (!tasks)
        return nullptr;
    timer->queue = tasks;
    java_util_TimerThread* worker = java_util_TimerThread::create(tasks);
    if (!worker)
        return nullptr;
    timer->thread = worker;
    worker->start();
    return timer;
}

void java_util_Timer::schedule(java_util_TimerTask* task, int64_t delay)
{
    if (!checkDelay(delay))
        return;
    sched(task, wrappingSum(java_lang_System::currentTimeMillis(), delay), 0);
}

void java_util_Timer::schedule(java_util_TimerTask* task, java_util_Date* time)
{
    schedDate(task, time, 0);
}

void java_util_Timer::schedule(java_util_TimerTask* task, int64_t delay, int64_t period)
{
    if (!checkDelay(delay) || !checkPeriod(period))
        return;
    // Fixed delay is stored negated, so a period of 500 is kept as -500.
    sched(task, wrappingSum(java_lang_System::currentTimeMillis(), delay), -period);
}

void java_util_Timer::schedule(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period)
{
    // There is no delay check here, because a Date before the epoch gives a negative time that
    // sched refuses.
    if (!checkPeriod(period))
        return;
    schedDate(task, firstTime, -period);
}

void java_util_Timer::scheduleAtFixedRate(java_util_TimerTask* task, int64_t delay, int64_t period)
{
    if (!checkDelay(delay) || !checkPeriod(period))
        return;
    sched(task, wrappingSum(java_lang_System::currentTimeMillis(), delay), period);
}

void java_util_Timer::scheduleAtFixedRate(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period)
{
    if (!checkPeriod(period))
        return;
    schedDate(task, firstTime, period);
}

void java_util_Timer::cancel()
{
    // This holds the queue's monitor, as sched does, so no task slips in between clearing the flag
    // and clearing the queue. The notify lets a waiting worker find the queue empty and end.
    tolv::Synchronized guard(queue);
    thread->newTasksMayBeScheduled = 0;
    queue->clear();
    Object::notify(queue);
}

void java_util_Timer::schedDate(java_util_TimerTask* task, java_util_Date* time, int64_t period)
{
    if (!tolv::nullCheck(time))
        return;
    sched(task, time->getTime(), period);
}

void java_util_Timer::sched(java_util_TimerTask* task, int64_t time, int64_t period)
{
    // The time is checked first, so a negative time raises even for a null task.
    if (time < 0) {
        raise(tolv::exc::IllegalArgumentException, tolv::sc::kTimerIllegalExecutionTime);
        return;
    }
    if (!tolv::nullCheck(task))
        return;
    tolv::Synchronized queueGuard(queue);
    if (!thread->newTasksMayBeScheduled) {
        raise(tolv::exc::IllegalStateException, tolv::sc::kTimerCancelled);
        return;
    }
    // This runs under the queue's monitor, where the worker sets loopEnded, so the task is never
    // left to a thread that has decided to end.
    ensureThread();
    {
        tolv::Synchronized taskGuard(task->lock);
        // A task is scheduled at most once, and a task that is scheduled, run or cancelled is
        // refused.
        if (task->state != java_util_TimerTask::VIRGIN) {
            raise(tolv::exc::IllegalStateException, tolv::sc::kTimerTaskNotVirgin);
            return;
        }
        task->nextExecutionTime = time;
        task->period = period;
        task->state = java_util_TimerTask::SCHEDULED;
    }
    if (!queue->add(task)) {
        // Out of memory: the task stays virgin so that it can be scheduled again, and the
        // caller learns that it was not.
        {
            tolv::Synchronized taskGuard(task->lock);
            task->state = java_util_TimerTask::VIRGIN;
        }
        tolv::raiseNew(tolv::exc::Error);
        return;
    }
    // Only a new earliest task needs the notify. The worker is waiting until the old head falls
    // due, which would be after this task's time.
    if (queue->getMin() == task)
        Object::notify(queue);
}

void java_util_Timer::ensureThread()
{
    if (!thread->loopEnded && java_lang_Thread::isAlive(thread))
        return;
    java_util_TimerThread* worker = java_util_TimerThread::create(queue);
    if (!worker) {
        tolv::log("Timer: no memory for a new timer thread");
        return;
    }
    thread = worker;
    worker->start();
}
