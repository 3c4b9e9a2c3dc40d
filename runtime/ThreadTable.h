#pragma once
// The runtime threads and the cooperative stop of the world. A runtime thread is "parked" while
// it is inside a safe region: a blocking wait entered through `safeRegion`, which first spills
// the callee-saved registers into its own frame and records the stack pointer below them. A
// collector stops the world by raising the stop flag and waiting until every other runtime
// thread is parked; a thread leaving a safe region waits while the flag is up.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <type_traits>
#include <vector>

class Object;

namespace tolv {

struct ThreadState;

// The host priority of a new thread (0 highest .. 7 idle).
constexpr int32_t kNormalPlatformPriority = 3;

struct ThreadEntry {
    Object* thread = nullptr;       // the Thread object; a root while the entry exists
    pthread_t handle {};
    int32_t id = 0;                 // the kernel thread id
    uintptr_t stackTop = 0;         // highest address of the stack (exclusive)
    uintptr_t savedSP = 0;          // lowest address to scan while parked
    bool parked = false;
    int safeDepth = 0;
    // A native thread runs on this entry. A collector reads the entry without the table lock
    // while the world is stopped, and a thread may bind to its registered entry meanwhile: this
    // flag is set last, with release order, so a collector that sees it set (with acquire order)
    // sees the stack range and thread state written before it.
    std::atomic<bool> bound { false };
    bool started = false;           // the runtime created the native thread; it is joined after it ends
    ThreadState* state = nullptr;
    // Kept, not applied: the host's default scheduler ignores thread priorities.
    int32_t platformPriority = kNormalPlatformPriority;
};

class ThreadTable {
public:
    // The main thread included.
    static constexpr int kMaxThreads = 8;

    ThreadTable() = default;
    ~ThreadTable();
    ThreadTable(const ThreadTable&) = delete;
    ThreadTable& operator=(const ThreadTable&) = delete;

    // Makes the calling thread a runtime thread (the main thread, or a test's thread). Null
    // (with a log line) when the table is full.
    ThreadEntry* attachCurrentThread(Object* threadObject = nullptr);
    // Removes the calling thread's entry. While a stop is in progress the thread waits parked,
    // with nothing of its stack to scan, so the stop can complete; `whileRemoving` then runs
    // under the table lock with the world running, just before the entry goes.
    void detachCurrentThread(const std::function<void(ThreadEntry&)>& whileRemoving = {});

    // For starting a thread: an entry that counts as parked with nothing to scan until the new
    // native thread binds to it. Null when the thread object already has an entry (so two
    // starts of one Thread give one native thread), or when the table is full (logged).
    ThreadEntry* registerThread(Object* threadObject);
    // The new native thread's first step: takes the entry over, then leaves the parked state
    // through the normal protocol, so it cannot run while the world is stopped.
    void bindCurrentThread(ThreadEntry* entry);
    // Frees an entry that was registered but never bound (the native thread failed to start).
    void unregisterThread(ThreadEntry* entry);
    // Joins the native threads the runtime started whose entries are gone.
    void joinExitedThreads();

    // The calling thread's entry in this table, or null.
    ThreadEntry* current() const;
    // The place in the table (0 = the thread attached first, the main thread) of the entry of a
    // thread object, or of a native thread id; -1 when there is none.
    int findThread(const Object* threadObject);
    int findThreadById(int32_t id);
    // Entries in use, the calling thread's included.
    int countThreads();
    // Entries other than the calling thread's.
    int othersCount();

    // Runs f(entry) under the table lock when the thread object has an entry; returns whether
    // it had one.
    template<typename F>
    bool withEntryOf(const Object* threadObject, F&& f)
    {
        std::lock_guard lock(m_mutex);
        ThreadEntry* entry = findLocked(threadObject);
        if (!entry)
            return false;
        f(*entry);
        return true;
    }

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

    // Inside a safe region: blocks until no stop is requested by another thread.
    void awaitResume();

    // Called by the collector (which holds the collector lock). The thread that stopped the
    // world never waits for its own stop: safe regions it enters meanwhile (a blocking call in
    // a swept object's release) return as soon as their call does.
    void suspendAllThreads();
    void resumeAllThreads();
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    // Whether a stop is requested that the calling thread has to wait out.
    bool stopRequestedByOther() const
    {
        return stopRequested() && m_stopper.load(std::memory_order_acquire) != current();
    }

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
    ThreadEntry* findLocked(const Object* threadObject) const;
    bool othersParkedLocked(const ThreadEntry* self) const;
    bool mustWaitLocked(const ThreadEntry* entry) const { return m_stopRequested.load() && m_stopper.load() != entry; }
    bool fullLocked() const { return static_cast<int>(m_entries.size()) >= kMaxThreads; }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_stopRequested { false };
    std::atomic<const ThreadEntry*> m_stopper { nullptr };
    std::vector<std::unique_ptr<ThreadEntry>> m_entries;
    // Native threads the runtime started that have left the table and wait to be joined.
    std::vector<pthread_t> m_exited;
};

// The highest address of the calling thread's stack.
uintptr_t currentStackTop();

}
