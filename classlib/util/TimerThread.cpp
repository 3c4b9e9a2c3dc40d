#include "classlib/util/TimerThread.h"

#include "classlib/util/TaskQueue.h"
#include "classlib/util/TimerTask.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/System.h"

TOLV_REGISTER_CLASS(java_util_TimerThread, 68);

java_util_TimerThread* java_util_TimerThread::create(java_util_TaskQueue* taskQueue)
{
    auto* thread = tolv::allocObject<java_util_TimerThread>();
    if (!thread)
        return nullptr;
    thread->construct(nullptr);
    thread->newTasksMayBeScheduled = 1;
    thread->queue = taskQueue;
    return thread;
}

void java_util_TimerThread::mainLoop()
{
    for (;;) {
        bool ended = false;
        java_util_TimerTask* task = takeDueTask(ended);
        if (ended)
            return;
        if (!task)
            continue;
        if (java_lang_Runnable* work = tolv::asInterface<java_lang_Runnable>(task))
            work->run();
        // An exception a task leaves behind ends that run only; the timer goes on.
        if (tolv::exceptionPending()) {
            tolv::log("TimerThread: a task ended with an uncaught exception");
            tolv::clearPendingException();
        }
    }
}

bool java_util_TimerThread::awaitTask()
{
    if (queue->isEmpty() && newTasksMayBeScheduled)
        Object::wait(queue, kIdleWaitMs);
    if (!queue->isEmpty())
        return true;
    // Decided under the monitor, so a schedule from now on sees the flag and starts a new
    // thread instead of leaving its task to this one.
    loopEnded = 1;
    return false;
}

java_util_TimerTask* java_util_TimerThread::takeDueTask(bool& ended)
{
    tolv::Synchronized queueGuard(queue);
    if (!awaitTask()) {
        ended = true;
        return nullptr;
    }
    java_util_TimerTask* task = queue->getMin();
    bool fired;
    int64_t now;
    int64_t executionTime;
    {
        tolv::Synchronized taskGuard(task->lock);
        if (task->state == java_util_TimerTask::CANCELLED) {
            queue->removeMin();
            return nullptr;
        }
        now = java_lang_System::currentTimeMillis();
        executionTime = task->nextExecutionTime;
        fired = executionTime <= now;
        if (fired) {
            if (task->period == 0) {
                queue->removeMin();
                task->state = java_util_TimerTask::EXECUTED;
            } else {
                // Fixed delay counts from this run, fixed rate from the planned time.
                queue->rescheduleMin(task->period < 0 ? now - task->period : executionTime + task->period);
            }
        }
    }
    if (!fired) {
        Object::wait(queue, executionTime - now);
        return nullptr;
    }
    return task;
}
