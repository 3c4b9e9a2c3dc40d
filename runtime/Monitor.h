#pragma once
// Object monitors: re-entrant locks with wait and notify (Object::wait, Object::notify and
// Object::notifyAll are defined here), one per object that was ever locked.
// The monitor of an object is found through the index in its header (0 = none); monitors come
// from a pool that grows on demand, and the collector returns an object's monitor to the pool
// when it sweeps the object.
//
// Blocking (a contended enter, a wait) happens inside a safe region of the calling runtime
// thread, so a collection proceeds while threads are blocked on monitors.

#include <cstddef>
#include <cstdint>

class Object;

namespace tolv {

// `monitorenter`: re-entrant. A null object logs "NullPointer" and enters nothing.
void monitorEnter(Object* object);
// `monitorexit`: a thread that does not own the monitor logs the mismatch and changes nothing,
// since leaving it would hand another thread's monitor to a third while the owner is inside.
void monitorExit(Object* object);

// Frees the monitor an object holds, if any; the collector calls it for every swept object.
void freeMonitorOf(Object* object);

// Diagnostics: monitors in use, the threads listed in an object's wait set or blocked entering
// its monitor, and how many holds the calling thread has on it (0 when it is not the owner).
size_t monitorsInUse();
int32_t monitorWaiterCount(Object* object);
int32_t monitorEntrantCount(Object* object);
int32_t monitorHoldsOfCurrentThread(Object* object);

// Holds an object's monitor for a scope: a synchronized method or block. Released on every way
// out of the scope, also when the method returns with an exception pending.
class Synchronized {
public:
    explicit Synchronized(Object* object);
    ~Synchronized();
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

private:
    Object* m_object;
};

}
