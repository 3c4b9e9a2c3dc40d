/*
 * Keeps a TimerTask's schedule state behind its own lock object, which the Timer and its worker
 * also take when they change that state.
 */
#include "classlib/util/TimerTask.h"

#include "runtime/Class.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"

namespace {

// The class is abstract: it lists its fields for the collector but has no way to be made by id.
const bool s_bound = [] {
    tolv::bindClass(java_util_TimerTask::kClassId,
                    tolv::ClassBinding { sizeof(java_util_TimerTask), &java_util_TimerTask::listRefs, nullptr });
    return true;
}();

}

bool java_util_TimerTask::construct()
{
    Object* newLock = tolv::allocObject<Object>();
    if (!newLock)
        return false;
    lock = newLock;
    state = VIRGIN;
    period = 0;
    return true;
}

void* java_util_TimerTask::castInterface(int32_t interfaceId)
{
    if (interfaceId == java_lang_Runnable::kInterfaceId)
        return static_cast<java_lang_Runnable*>(this);
    return nullptr;
}

bool java_util_TimerTask::cancel()
{
    tolv::Synchronized guard(lock);
    bool wasScheduled = state == SCHEDULED;
    state = CANCELLED;
    return wasScheduled;
}

int64_t java_util_TimerTask::scheduledExecutionTime()
{
    tolv::Synchronized guard(lock);
    // A fixed delay of 500 is stored as -500, so a run started at 10000 leaves next at 10500 and
    // this gives 10000. A fixed rate of 500 planned for 10000 also gives 10000.
    return period < 0 ? nextExecutionTime + period : nextExecutionTime - period;
}
