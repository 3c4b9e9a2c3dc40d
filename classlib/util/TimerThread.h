#pragma once
// The background thread of a Timer: runs the queue's tasks as they fall due, each with no
// monitor held. It waits on the queue's monitor (a safe region, so a collection is not held up),
// and ends once the queue has stayed empty through an idle wait, or after the Timer's cancel.
// The Timer starts a new one on its next schedule.

#include "runtime/Thread.h"

#include <cstdint>

class java_util_TaskQueue;
class java_util_TimerTask;

class java_util_TimerThread final : public java_lang_Thread {
public:
    static constexpr int32_t kClassId = 68;
    // How long an empty queue keeps the thread.
    static constexpr int64_t kIdleWaitMs = 30'000;

    // Not started; null when the heap is exhausted.
    static java_util_TimerThread* create(java_util_TaskQueue* queue);

    void run() override { mainLoop(); }
    void mainLoop();

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_TimerThread>(&java_util_TimerThread::target, &java_util_TimerThread::queue);
    }

    // 1 until the Timer is cancelled.
    uint8_t newTasksMayBeScheduled;
    java_util_TaskQueue* queue;
    // Set under the queue's monitor when the loop has decided to end. The thread is still alive
    // for a moment afterwards; the Timer must start a new one rather than hand it a task.
    uint8_t loopEnded;

private:
    // Waits while the queue is empty and the Timer open, at most one idle period. With the
    // queue's monitor held; false when the thread is to end.
    bool awaitTask();
    // One pass with the queue's monitor held: the task to run now, or null after dropping a
    // cancelled task or waiting for the first one to fall due. `ended` tells the thread to end.
    java_util_TimerTask* takeDueTask(bool& ended);
};
