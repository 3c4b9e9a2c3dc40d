/*
 * Builds, publishes and tears down one runtime instance. create runs init, which sets up both
 * heaps and the collector's exhaustion handler, publishes the instance, attaches the calling
 * thread and initialises the statics. Any failure goes through close, which also serves a normal
 * shutdown and ends by deleting the instance. TortureSuspended saves and restores the torture flag
 * of whichever runtime is current.
 */
#include "runtime/Runtime.h"

#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/Thread.h"
#include "wince/Clock.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tolv {

namespace {

// The release stores in init and close pair with the acquire load in current.
std::atomic<Runtime*> g_current { nullptr };

}

bool RuntimeConfig::tortureFromEnvironment()
{
    const char* value = std::getenv("QM_GC_TORTURE");
    // Torture is on only when the variable is set, non-empty and not exactly "0": "1" turns it on,
    // while "0" or "" leave it off.
    return value && std::strcmp(value, "0") != 0 && *value;
}

Runtime* Runtime::create(const RuntimeConfig& config)
{
    auto* runtime = new Runtime;
    // close frees whatever init managed to build and deletes the instance, so a failed create
    // leaks nothing.
    if (!runtime->init(config)) {
        runtime->close();
        return nullptr;
    }
    return runtime;
}

Runtime* Runtime::current()
{
    return g_current.load(std::memory_order_acquire);
}

bool Runtime::init(const RuntimeConfig& config)
{
    log("new MemoryManagers");
    if (!m_objectsHeap.init(config.objectsHeapSize, false) || !m_movableHeap.init(config.movableHeapSize, true)) {
        log("Runtime: the heaps could not be allocated");
        return false;
    }
    log("new ObjectManager");
    m_objects = std::make_unique<ObjectManager>(*this);
    // Installed only after m_objects exists, because the handler forwards every heap exhaustion to
    // it.
    auto onExhausted = [this](MemoryManager& heap, size_t needed) { m_objects->collectAfterFailure(heap, needed); };
    m_objectsHeap.setExhaustedHandler(onExhausted);
    m_movableHeap.setExhaustedHandler(onExhausted);
    m_lastGcTime = wince::clock().tickMs();
    // Published before the main thread is attached and the statics run, so Runtime::current()
    // already returns this instance during both.
    g_current.store(this, std::memory_order_release);
    m_threads.attachCurrentThread(java_lang_Thread::createMainThread(*m_objects));
    // Set only at this point, so the heap, collector and main-thread setup never run under
    // torture, while static initialisation does when the config asks for it.
    m_torture = config.torture;

    log("new StaticClass");
    return StaticClass::init();
}

void Runtime::close()
{
    // The final sweep frees every object, Thread objects and targets of running threads
    // included, and leaves the world stopped: no other runtime thread may be left to run.
    int others = m_threads.othersCount();
    if (others > 0) {
        log("Runtime::close: %d other runtime threads are still running; the runtime stays open", others);
        return;
    }
    m_threads.joinExitedThreads();
    // Null when no thread was attached, as after an init that failed early.
    ThreadEntry* self = m_threads.current();
    auto* mainThread = self ? static_cast<java_lang_Thread*>(self->thread) : nullptr;
    if (m_objects) {
        // The final collection runs before StaticClass::close drops the reference maps it walks.
        m_objects->gc(ObjectManager::kFlagFinal);
        StaticClass::close();
    }
    m_roots.fill(nullptr);
    m_objects.reset();
    java_lang_Thread::destroyMainThread(mainThread);
    m_objectsHeap.destroy();
    m_movableHeap.destroy();
    // Unpublishes only if this instance is still the current one.
    if (g_current.load() == this)
        g_current.store(nullptr, std::memory_order_release);
    // The instance no longer exists once close returns, and none of its members may be touched
    // afterwards.
    delete this;
}

// Needs a current runtime for its whole scope. The destructor restores the saved flag on whichever
// runtime is current at that time.
TortureSuspended::TortureSuspended()
    : m_was(Runtime::current()->torture())
{
    Runtime::current()->setTorture(false);
}

TortureSuspended::~TortureSuspended()
{
    Runtime::current()->setTorture(m_was);
}

}
