/*
 * Ties each Java Thread object to an entry in the runtime's thread table. start registers a parked
 * entry, then creates a native thread. That thread binds itself in nativeThreadMain, runs in
 * threadProc and detaches when done. sleep and yield both go through sleepParked, which makes the
 * wait a safe region for the stop protocol. Java priorities map inversely onto a host priority
 * kept in the entry. The main thread's object is built outside the heaps and freed by hand.
 */
#include "runtime/Thread.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/ThreadTable.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"
#include "wince/Kernel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

TOLV_REGISTER_CLASS(java_lang_Thread, 51);

namespace {

// Null when no runtime is current. threadProc uses the result unchecked, because it only runs on a
// thread that start registered in a table.
tolv::ThreadTable* threadTable()
{
    tolv::Runtime* runtime = tolv::Runtime::current();
    return runtime ? &runtime->threads() : nullptr;
}

// A heap handoff to the new native thread. The thread deletes it once it has copied both pointers;
// start deletes it only when pthread_create fails.
struct StartRecord {
    tolv::ThreadTable* table;
    tolv::ThreadEntry* entry;
};

void* nativeThreadMain(void* argument)
{
    auto* record = static_cast<StartRecord*>(argument);
    tolv::ThreadTable* table = record->table;
    tolv::ThreadEntry* entry = record->entry;
    delete record;
    // Binding comes before the run, so currentThread, the stop protocol and the collector all know
    // this thread's stack and state.
    table->bindCurrentThread(entry);
    java_lang_Thread::threadProc(static_cast<java_lang_Thread*>(entry->thread));
    return nullptr;
}

// Sleep and yield: the whole wait is a safe region. A thread that finds a stop requested says
// so before it parks, waits the stop out, and the time it spent parked counts against the sleep.
void sleepParked(int64_t ms, bool yieldProcessor)
{
    tolv::ThreadTable* table = threadTable();
    wince::Clock& clock = wince::clock();
    uint32_t start = clock.tickMs();
    bool stopping = table && table->current() && table->stopRequestedByOther();
    unsigned id = stopping ? static_cast<unsigned>(wince::GetCurrentThreadId()) : 0;
    if (stopping)
        tolv::log("java_lang_Thread::sleep(): thread 0x%X suspending...", id);
    auto body = [&] {
        if (stopping) {
            table->awaitResume();
            tolv::log("java_lang_Thread::sleep(): thread 0x%X is awake", id);
        }
        // A negative time still waits out a pending stop but sleeps nothing.
        if (ms < 0)
            return;
        // Elapsed time is an unsigned 32-bit difference, so it stays correct across the tick wrap.
        // With ms = 100 and 30 ms spent awaiting the resume, 70 ms are slept.
        int64_t remaining = ms - static_cast<int64_t>(clock.tickMs() - start);
        // sleep(0) does nothing after the stop check; only yield passes a zero-length sleep to the
        // host.
        if (remaining > 0)
            clock.sleepMs(static_cast<uint32_t>(std::min<int64_t>(remaining, std::numeric_limits<uint32_t>::max())));
        else if (ms == 0 && yieldProcessor)
            clock.sleepMs(0);
    };
    if (table)
        table->safeRegion(body);
    else
        body();
}

}

java_lang_Thread* java_lang_Thread::create(Object* target)
{
    java_lang_Thread* thread = tolv::allocObject<java_lang_Thread>();
    if (!thread)
        return nullptr;
    thread->construct(target);
    return thread;
}

void java_lang_Thread::construct(Object* newTarget)
{
    priority = 0;
    target = nullptr;
    priority = kNormPriority;
    // A thread the runtime did not start has no Thread object to inherit from.
    if (java_lang_Thread* creator = currentThread())
        priority = creator->getPriority();
    target = newTarget;
    // Goes through setPriority, so the inherited value is range-checked and handed to
    // applyPriority.
    setPriority(priority);
}

String* java_lang_Thread::toString()
{
    std::u16string text;
    // Builds "Thread[" + hash + "," + priority + "]" from pool texts.
    tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kThreadTextOpen));
    tolv::appendDecimal(text, hashCode());
    tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kListSeparator));
    tolv::appendDecimal(text, priority);
    tolv::appendText(text, StaticClass::stringConstant(tolv::sc::kThreadTextClose));
    return tolv::newString(std::u16string_view(text));
}

void* java_lang_Thread::castInterface(int32_t interfaceId)
{
    // Runnable is the only interface known here; any other id gives null.
    if (interfaceId == java_lang_Runnable::kInterfaceId)
        return static_cast<java_lang_Runnable*>(this);
    return nullptr;
}

void java_lang_Thread::run()
{
    if (!target)
        return;
    // A target that does not implement Runnable is reported as a null pointer.
    if (java_lang_Runnable* runnable = tolv::asInterface<java_lang_Runnable>(target))
        runnable->run();
    else
        tolv::nullPointer();
}

void java_lang_Thread::start()
{
    tolv::ThreadTable* table = threadTable();
    if (!table)
        return;
    // Joins native threads that ended since the last reap before a new entry is taken.
    table->joinExitedThreads();
    // The entry exists before the native thread does: the new thread finds it parked and can
    // only leave that state through the stop protocol.
    tolv::ThreadEntry* entry = table->registerThread(this);
    if (!entry)
        return;
    auto* record = new StartRecord { table, entry };
    pthread_t handle;
    // On failure, both the record and the pre-registered entry are undone, so this Thread finds no
    // entry and can be started again.
    if (pthread_create(&handle, nullptr, nativeThreadMain, record) != 0) {
        delete record;
        table->unregisterThread(entry);
        tolv::log("java_lang_Thread::start(): the native thread could not be created");
    }
}

void java_lang_Thread::threadProc(java_lang_Thread* thread)
{
    // Without a target, the Thread itself is the Runnable, so its virtual run is called, including
    // a subclass override.
    Object* runner = thread->target ? thread->target : thread;
    if (java_lang_Runnable* runnable = tolv::asInterface<java_lang_Runnable>(runner))
        runnable->run();
    else
        tolv::nullPointer();
    // An uncaught exception ends only this thread: it is logged and then cleared so it does not
    // stay pending.
    if (tolv::exceptionPending()) {
        tolv::log("java_lang_Thread::threadProc(): thread 0x%X ends with an uncaught exception", static_cast<unsigned>(wince::GetCurrentThreadId()));
        tolv::clearPendingException();
    }
    // The callback runs under the table lock while the entry is removed. The Thread object
    // therefore becomes collectable in the same step that ends its root role through the entry.
    threadTable()->detachCurrentThread([](tolv::ThreadEntry& entry) { entry.thread->collectable = 1; });
}

int32_t java_lang_Thread::getPriority()
{
    return priority;
}

void java_lang_Thread::setPriority(int32_t newPriority)
{
    if (newPriority < kMinPriority || newPriority > kMaxPriority) {
        tolv::raiseNew(tolv::exc::IllegalArgumentException);
        return;
    }
    priority = newPriority;
    applyPriority(this, newPriority);
}

java_lang_Thread* java_lang_Thread::currentThread()
{
    tolv::ThreadTable* table = threadTable();
    tolv::ThreadEntry* entry = table ? table->current() : nullptr;
    return entry ? static_cast<java_lang_Thread*>(entry->thread) : nullptr;
}

bool java_lang_Thread::isAlive(java_lang_Thread* thread)
{
    tolv::ThreadTable* table = threadTable();
    // The entry exists from start until detach, so a Thread counts as alive even before its native
    // thread begins running.
    return table && thread && table->findThread(thread) >= 0;
}

void java_lang_Thread::sleep(int64_t ms)
{
    sleepParked(ms, false);
}

void java_lang_Thread::yield()
{
    // Gives up the processor as the host's zero-length sleep does, so a thread polling in a
    // loop (join) lets the others run.
    sleepParked(0, true);
}

void java_lang_Thread::join(java_lang_Thread* thread)
{
    if (!tolv::nullCheck(thread) || thread == currentThread())
        return;
    // Each poll yields through sleepParked, which is also a safe point, so a long join cannot hold
    // up a collection.
    while (isAlive(thread))
        yield();
}

void java_lang_Thread::applyPriority(java_lang_Thread* thread, int32_t javaPriority)
{
    tolv::ThreadTable* table = threadTable();
    if (!table || !thread)
        return;
    // Maps inversely: 5 gives 4, 1 gives 8 capped to 7, and 10 gives -1, which is refused.
    int32_t platform = std::min(9 - javaPriority, 7);
    // The host refuses a priority outside its range and the thread keeps the one it has.
    if (platform < 0)
        return;
    table->withEntryOf(thread, [&](tolv::ThreadEntry& entry) { entry.platformPriority = platform; });
}

int32_t java_lang_Thread::platformPriorityOf(java_lang_Thread* thread)
{
    tolv::ThreadTable* table = threadTable();
    int32_t platform = -1;
    if (table && thread)
        table->withEntryOf(thread, [&](tolv::ThreadEntry& entry) { platform = entry.platformPriority; });
    return platform;
}

java_lang_Thread* java_lang_Thread::createMainThread(ObjectManager& objects)
{
    // calloc zeroes the object so target starts null; placement new then constructs it in place.
    // destroyMainThread undoes this with the destructor and free.
    void* memory = std::calloc(1, sizeof(java_lang_Thread));
    if (!memory)
        return nullptr;
    auto* thread = new (memory) java_lang_Thread;
    tolv::initHeader(thread, kClassId);
    // Stores the Java priority that the 9 - priority mapping of applyPriority turns back into the
    // main thread's host priority.
    thread->priority = 9 - tolv::kNormalPlatformPriority;
    objects.registerExternal(thread);
    return thread;
}

void java_lang_Thread::destroyMainThread(java_lang_Thread* thread)
{
    if (!thread)
        return;
    // The object's monitor goes first, then the destructor and free, mirroring the calloc and
    // placement new of createMainThread.
    tolv::freeMonitorOf(thread);
    thread->~java_lang_Thread();
    std::free(thread);
}
