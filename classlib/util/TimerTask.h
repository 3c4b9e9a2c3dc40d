#pragma once
// java.util.TimerTask: a unit of work a Timer runs once or repeatedly. Subclasses give the work
// as their Runnable run. The task's schedule is guarded by its own `lock` object, so a task can
// be cancelled without the Timer's queue.

#include "runtime/Interfaces.h"
#include "runtime/Object.h"

#include <cstdint>

class java_util_TimerTask : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 67;

    enum State : int32_t {
        VIRGIN = 0,
        SCHEDULED = 1,
        EXECUTED = 2,
        CANCELLED = 3,
    };

    // The constructor body: a fresh lock, a virgin one-shot task. False when the heap is
    // exhausted.
    bool construct();

    void* castInterface(int32_t interfaceId) override;

    // Stops further runs (a run in progress finishes). True when the task was scheduled, so that
    // this call kept at least one run from happening.
    bool cancel();
    // The planned time of the latest run: for fixed-delay tasks the actual start, for fixed-rate
    // ones the planned one.
    int64_t scheduledExecutionTime();

    static void listRefs(tolv::RefList& refs) { refs.add<java_util_TimerTask>(&java_util_TimerTask::lock); }

    Object* lock;
    int32_t state;
    // Milliseconds of System.currentTimeMillis.
    int64_t nextExecutionTime;
    // 0 one-shot; > 0 fixed rate; < 0 fixed delay, stored negated.
    int64_t period;
};
