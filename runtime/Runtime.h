#pragma once
// One instance of the managed runtime: its two heaps, the collector, the thread table, the
// statics and the application roots. It can be created and closed many times in one process.

#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/ThreadTable.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class Object;

namespace tolv {

struct RuntimeConfig {
    size_t objectsHeapSize = 0x600000;
    size_t movableHeapSize = 0x800000;
    // Collect and compact before every allocation (QM_GC_TORTURE=1 turns it on by default).
    bool torture = tortureFromEnvironment();

    static bool tortureFromEnvironment();
};

class Runtime {
public:
    // The roots the application keeps: the MIDlet, the current Displayable, the screen Image,
    // the screen Graphics and the shared StringBuffer.
    static constexpr size_t kRootCount = 5;

    // Creates the heaps, the collector and the statics, attaches the calling thread as the main
    // thread and runs StaticClass::init. Null when the statics could not be initialised.
    static Runtime* create(const RuntimeConfig& config = {});
    static Runtime* current();

    // The final collection (every object released, the world left stopped), then the statics
    // and the heaps. The calling thread must be the only runtime thread left: with others still
    // in the thread table, close logs and leaves the runtime open. Threads that ended are joined.
    void close();

    MemoryManager& objectsHeap() { return m_objectsHeap; }
    MemoryManager& movableHeap() { return m_movableHeap; }
    ObjectManager& objects() { return *m_objects; }
    ThreadTable& threads() { return m_threads; }

    std::array<Object*, kRootCount>& roots() { return m_roots; }
    uint32_t lastGcTime() const { return m_lastGcTime; }
    void setLastGcTime(uint32_t tick) { m_lastGcTime = tick; }
    // Any thread reads it at an allocation; a scripted run may turn it on and off between frames.
    bool torture() const { return m_torture.load(std::memory_order_relaxed); }
    void setTorture(bool on) { m_torture.store(on, std::memory_order_relaxed); }

private:
    Runtime() = default;
    bool init(const RuntimeConfig& config);

    MemoryManager m_objectsHeap;
    MemoryManager m_movableHeap;
    std::unique_ptr<ObjectManager> m_objects;
    ThreadTable m_threads;
    std::array<Object*, kRootCount> m_roots {};
    uint32_t m_lastGcTime = 0;
    std::atomic<bool> m_torture { false };
};

// Suspends the torture mode for a scope (tests whose size would make it take minutes).
class TortureSuspended {
public:
    TortureSuspended();
    ~TortureSuspended();

private:
    bool m_was;
};

}
