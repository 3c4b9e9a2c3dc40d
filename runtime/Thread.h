#pragma once
// java_lang_Thread: every Java thread is a native thread with an entry in the runtime's thread
// table. The natives (start, sleep, yield, currentThread, isAlive, the priority hook) and the
// members written in the class library (constructors, setPriority, run, join, toString) share
// this one class.

#include "runtime/Interfaces.h"
#include "runtime/Object.h"

#include <cstdint>

class ObjectManager;
class String;

class java_lang_Thread : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 51;
    static constexpr int32_t kMinPriority = 1;
    static constexpr int32_t kNormPriority = 5;
    static constexpr int32_t kMaxPriority = 10;

    // new Thread() and new Thread(target): null when the heap is exhausted.
    static java_lang_Thread* create(Object* target = nullptr);
    // The constructor body: the priority of the creating thread (5 on a thread without a
    // Thread object), then the target.
    void construct(Object* target);

    String* toString() override;
    void* castInterface(int32_t interfaceId) override;
    // The Runnable slot: runs the target's run, or nothing without a target.
    void run() override;

    // Slot 6. A Thread that already runs is not started again; when all entries of the thread
    // table are in use the start is refused with a log line.
    virtual void start();
    // Slot 7.
    virtual int32_t getPriority();
    // 1..10; anything else raises IllegalArgumentException and changes nothing.
    void setPriority(int32_t priority);

    // The calling thread's Thread object; null on a thread the runtime did not start or attach.
    static java_lang_Thread* currentThread();
    static bool isAlive(java_lang_Thread* thread);
    // The safe point of the cooperative stop; the time spent parked counts against the sleep.
    static void sleep(int64_t ms);
    static void yield();
    // Polls isAlive, yielding, until the thread has ended; the current thread returns at once.
    static void join(java_lang_Thread* thread);
    // The host priority of a registered thread: min(9 - priority, 7), refused outside 0..7.
    static void applyPriority(java_lang_Thread* thread, int32_t priority);
    // The host priority of a registered thread, or -1 when it has no entry.
    static int32_t platformPriorityOf(java_lang_Thread* thread);

    // The main thread's Thread object: outside the heaps, never collected, Java priority
    // 9 minus the host priority of the main thread.
    static java_lang_Thread* createMainThread(ObjectManager& objects);
    static void destroyMainThread(java_lang_Thread* thread);

    // The body of a started native thread: run, then give up the entry.
    static void threadProc(java_lang_Thread* thread);

    static void listRefs(tolv::RefList& refs) { refs.add<java_lang_Thread>(&java_lang_Thread::target); }

    int32_t priority;
    Object* target;
};
