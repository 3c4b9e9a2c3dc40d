#pragma once
// The runtime threads and the cooperative stop of the world. A runtime thread is "parked" while
// it is inside a safe region: a blocking wait entered through `safeRegion`, which first spills
// the callee-saved registers into its own frame and records the stack pointer below them. A
// collector stops the world by raising the stop flag and waiting until every other runtime
// thread is parked; a thread leaving a safe region waits while the flag is up.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <type_traits>
#include <vector>

class Object;

namespace tolv {

struct ThreadState;

struct ThreadEntry {
    Object* thread = nullptr;       // the Thread object; a root while the entry exists
    pthread_t handle {};
    int32_t id = 0;                 // the kernel thread id
    uintptr_t stackTop = 0;         // highest address of the stack (exclusive)
    uintptr_t savedSP = 0;          // lowest address to scan while parked
    bool parked = false;
    int safeDepth = 0;
    bool bound = false;             // a native thread runs on this entry
    ThreadState* state = nullptr;
    void* userData = nullptr;       // owned by the thread library (start latch etc.)
};

class ThreadTable {
public:
    static constexpr int kMaxThreads = 8;

    ThreadTable() = default;
    ~ThreadTable();
    ThreadTable(const ThreadTable&) = delete;
    ThreadTable& operator=(const ThreadTable&) = delete;

    // Makes the calling thread a runtime thread (the main thread, or a test's thread).
    ThreadEntry* attachCurrentThread(Object* threadObject = nullptr);
    void detachCurrentThread();

    // For starting a thread: an entry that counts as parked with nothing to scan until the new
    // native thread binds to it. Null when the table is full.
    ThreadEntry* reserve(Object* threadObject);
    // The new native thread's first step: takes the entry over, then leaves the parked state
    // through the normal protocol, so it cannot run while the world is stopped.
    void bindCurrentThread(ThreadEntry* entry);
    // Frees an entry that was reserved but never bound (the native thread failed to start).
    void unreserve(ThreadEntry* entry);

    // The calling thread's entry in this table, or null.
    ThreadEntry* current() const;
    int usedCount();

    // Runs f parked: f must not touch the managed heap.
    template<typename F>
    auto safeRegion(F&& f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            runParked([](void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(); }, &f);
        } else {
            std::optional<R> result;
            auto call = [&] { result.emplace(f()); };
            runParked([](void* context) { (*static_cast<decltype(call)*>(context))(); }, &call);
            return std::move(*result);
        }
    }

    // A safe point: parks for the duration of a stop that has been requested.
    void pollSafepoint()
    {
        if (m_stopRequested.load(std::memory_order_acquire))
            runParked([](void*) { }, nullptr);
    }

    // Called by the collector (which holds the collector lock).
    void stopWorld();
    void resumeWorld();
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }

    // Visits every entry; only while the world is stopped or under the table's lock.
    template<typename F>
    void forEachEntry(F&& f)
    {
        for (auto& entry : m_entries)
            f(*entry);
    }

private:
    [[gnu::noinline]] void runParked(void (*function)(void*), void* context);
    void addEntryLocked(std::unique_ptr<ThreadEntry> entry);
    void removeEntryLocked(ThreadEntry* entry);
    bool othersParkedLocked(const ThreadEntry* self) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_stopRequested { false };
    std::vector<std::unique_ptr<ThreadEntry>> m_entries;
};

// The highest address of the calling thread's stack.
uintptr_t currentStackTop();

}
