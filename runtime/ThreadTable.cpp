/*
 * Keeps the runtime's list of Java threads and runs the stop-the-world protocol a collector relies
 * on. Each entry holds a thread's object, native handle, id and stack top, plus the stack pointer
 * from which its stack is scanned while it is parked. Thread-local pointers tie the calling thread
 * to its entry. A started thread is registered parked before it exists, binds itself, and unparks
 * once no stop is pending. suspendAllThreads raises the stop flag and waits until every other
 * entry is parked; runParked parks a thread around blocking work; resumeAllThreads clears the flag
 * and wakes everyone.
 */
#include "runtime/ThreadTable.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "wince/Kernel.h"

#include <algorithm>
#include <pthread.h>

namespace tolv {

namespace {

// Both are kept because current() answers only for the table the thread was bound to; any other
// table sees no entry.
thread_local ThreadEntry* t_entry = nullptr;
thread_local ThreadTable* t_table = nullptr;

}

// Returns the highest address of the calling thread's stack, base plus size. If the attributes
// cannot be read, the current frame address stands in.
uintptr_t currentStackTop()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    void* address = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    return reinterpret_cast<uintptr_t>(address) + size;
}

ThreadTable::~ThreadTable()
{
    // Threads that ended since the last join still own their stacks until joined.
    for (pthread_t handle : m_exited)
        pthread_join(handle, nullptr);
    // Only the destroying thread's own thread-locals can be cleared from here.
    if (t_table == this) {
        t_entry = nullptr;
        t_table = nullptr;
    }
}

ThreadEntry* ThreadTable::attachCurrentThread(Object* threadObject)
{
    // Attaching twice returns the existing entry.
    if (ThreadEntry* existing = current())
        return existing;
    auto entry = std::make_unique<ThreadEntry>();
    entry->thread = threadObject;
    entry->handle = pthread_self();
    entry->id = static_cast<int32_t>(wince::GetCurrentThreadId());
    entry->stackTop = currentStackTop();
    entry->state = &threadState();
    // Published to a collector by the table lock under which the entry is added.
    entry->bound.store(true, std::memory_order_relaxed);
    ThreadEntry* raw = entry.get();

    std::unique_lock lock(m_mutex);
    // No thread joins the table during a stop, so a suspended world never gains an unparked entry.
    m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    if (fullLocked()) {
        log("ThreadTable: all %d entries are in use; thread 0x%X is not attached", kMaxThreads, static_cast<unsigned>(raw->id));
        // The unique_ptr frees the unused entry on this return.
        return nullptr;
    }
    addEntryLocked(std::move(entry));
    t_entry = raw;
    t_table = this;
    return raw;
}

void ThreadTable::detachCurrentThread(const std::function<void(ThreadEntry&)>& whileRemoving)
{
    ThreadEntry* entry = current();
    if (!entry)
        return;
    std::unique_lock lock(m_mutex);
    if (m_stopRequested.load()) {
        // The collector waits for every entry to park; an exiting thread touches no managed
        // object any more, so it parks with an empty scan range (its Thread object stays a
        // root through the entry).
        entry->savedSP = entry->stackTop;
        entry->parked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    }
    if (whileRemoving)
        whileRemoving(*entry);
    // Only threads created by start have a native handle to join; attached threads are not queued.
    // The queue is drained by joinExitedThreads or by the destructor.
    if (entry->started)
        m_exited.push_back(entry->handle);
    removeEntryLocked(entry);
    t_entry = nullptr;
    t_table = nullptr;
    m_changed.notify_all();
}

ThreadEntry* ThreadTable::registerThread(Object* threadObject)
{
    std::lock_guard lock(m_mutex);
    // Tested and taken under one lock: two starts of one Thread cannot both get an entry.
    if (threadObject && findLocked(threadObject))
        return nullptr;
    if (fullLocked()) {
        log("ThreadTable: all %d entries are in use; the thread is not started", kMaxThreads);
        return nullptr;
    }
    auto entry = std::make_unique<ThreadEntry>();
    entry->thread = threadObject;
    // The entry counts as parked for suspendAllThreads from the moment it is added, before the
    // native thread runs; it is not bound yet.
    entry->parked = true;
    entry->safeDepth = 1;
    entry->started = true;
    ThreadEntry* raw = entry.get();
    addEntryLocked(std::move(entry));
    return raw;
}

void ThreadTable::bindCurrentThread(ThreadEntry* entry)
{
    uintptr_t top = currentStackTop();
    std::unique_lock lock(m_mutex);
    entry->handle = pthread_self();
    entry->id = static_cast<int32_t>(wince::GetCurrentThreadId());
    entry->stackTop = top;
    // A savedSP equal to the stack top gives an empty scan range while the thread is still parked.
    entry->savedSP = top;
    entry->state = &threadState();
    // Last: a collector scanning the stopped world reads the entry without the lock.
    entry->bound.store(true, std::memory_order_release);
    t_entry = entry;
    t_table = this;
    // The thread stays counted as parked until no stop is in progress.
    m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    entry->parked = false;
    entry->safeDepth = 0;
}

void ThreadTable::unregisterThread(ThreadEntry* entry)
{
    std::lock_guard lock(m_mutex);
    removeEntryLocked(entry);
    // Wakes a suspender that may be waiting for the remaining entries to park.
    m_changed.notify_all();
}

void ThreadTable::joinExitedThreads()
{
    std::vector<pthread_t> exited;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and joined outside it, so the table stays usable during the
        // joins.
        exited.swap(m_exited);
    }
    if (exited.empty())
        return;
    // An exited thread has only its last instructions left, but a join is still a blocking
    // call: parked, it cannot hold up a collection.
    safeRegion([&] {
        for (pthread_t handle : exited)
            pthread_join(handle, nullptr);
    });
}

ThreadEntry* ThreadTable::current() const
{
    return t_table == this ? t_entry : nullptr;
}

int ThreadTable::findThread(const Object* threadObject)
{
    std::lock_guard lock(m_mutex);
    ThreadEntry* entry = findLocked(threadObject);
    if (!entry)
        return -1;
    // The index is a position in the list at this moment; removals shift the entries after it.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() == entry; });
    return static_cast<int>(it - m_entries.begin());
}

int ThreadTable::findThreadById(int32_t id)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Entries registered by start have no id until they are bound, so they are skipped.
        if (m_entries[i]->bound.load(std::memory_order_relaxed) && m_entries[i]->id == id)
            return static_cast<int>(i);
    }
    return -1;
}

int ThreadTable::countThreads()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

int ThreadTable::othersCount()
{
    ThreadEntry* self = current();
    std::lock_guard lock(m_mutex);
    // Counts every entry except the caller's; on a thread without an entry, every entry counts.
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() != self; }));
}

void ThreadTable::addEntryLocked(std::unique_ptr<ThreadEntry> entry)
{
    m_entries.push_back(std::move(entry));
}

void ThreadTable::removeEntryLocked(ThreadEntry* entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

ThreadEntry* ThreadTable::findLocked(const Object* threadObject) const
{
    if (!threadObject)
        return nullptr;
    for (const auto& entry : m_entries) {
        if (entry->thread == threadObject)
            return entry.get();
    }
    return nullptr;
}

void ThreadTable::runParked(void (*function)(void*), void* context)
{
    // Spill the callee-saved registers into this frame: the collector scans from savedSP up,
    // and the spill lies above the marker.
    __builtin_unwind_init();
    ThreadEntry* entry = current();
    // A nested call, or a thread the table does not know: it is already parked or untracked, so
    // the function simply runs.
    if (!entry || entry->safeDepth > 0) {
        function(context);
        return;
    }
    volatile uintptr_t marker = 0;
    {
        std::lock_guard lock(m_mutex);
        // Rounded down to 8 bytes. While parked, the stack is scanned from here up, which includes
        // the register spill.
        entry->savedSP = reinterpret_cast<uintptr_t>(&marker) & ~uintptr_t(7);
        entry->safeDepth = 1;
        entry->parked = true;
    }
    // Wakes a suspender that waits for this thread to park.
    m_changed.notify_all();

    function(context);

    {
        std::unique_lock lock(m_mutex);
        // Unparks only once mustWaitLocked no longer holds for this entry.
        m_changed.wait(lock, [&] { return !mustWaitLocked(entry); });
        entry->parked = false;
        entry->safeDepth = 0;
    }
    // Keeps the frame (and its spill) alive until after the wait.
    asm volatile("" : : "r"(&marker) : "memory");
}

void ThreadTable::awaitResume()
{
    const ThreadEntry* self = current();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !mustWaitLocked(self); });
}

bool ThreadTable::othersParkedLocked(const ThreadEntry* self) const
{
    for (const auto& entry : m_entries) {
        // The caller's own entry is excluded, so the stopper never waits on itself.
        if (entry.get() != self && !entry->parked)
            return false;
    }
    return true;
}

void ThreadTable::suspendAllThreads()
{
    ThreadEntry* self = current();
    std::unique_lock lock(m_mutex);
    m_stopper.store(self, std::memory_order_release);
    m_stopRequested.store(true, std::memory_order_release);
    // The suspender keeps running. It waits under the lock until each other entry has parked, and
    // parking threads notify m_changed.
    m_changed.wait(lock, [&] { return othersParkedLocked(self); });
}

void ThreadTable::resumeAllThreads()
{
    {
        std::lock_guard lock(m_mutex);
        // Both fields are cleared under the lock, then every waiter rechecks its predicate:
        // runParked, awaitResume, bindCurrentThread, attach and detach.
        m_stopRequested.store(false, std::memory_order_release);
        m_stopper.store(nullptr, std::memory_order_release);
    }
    m_changed.notify_all();
}

}
