#include "runtime/Monitor.h"

#include "runtime/Object.h"

namespace tolv {

void freeMonitorOf(Object* object)
{
    // Monitors are assigned by the thread library; an object that never locked has index 0.
    object->monitorIndex = 0;
}

}
