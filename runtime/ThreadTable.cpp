#include "runtime/ThreadTable.h"

#include "runtime/Exceptions.h"

#include <algorithm>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolv {

namespace {

thread_local ThreadEntry* t_entry = nullptr;
thread_local ThreadTable* t_table = nullptr;

int32_t kernelThreadId()
{
    return static_cast<int32_t>(syscall(SYS_gettid));
}

}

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
    if (t_table == this) {
        t_entry = nullptr;
        t_table = nullptr;
    }
}

ThreadEntry* ThreadTable::attachCurrentThread(Object* threadObject)
{
    if (ThreadEntry* existing = current())
        return existing;
    auto entry = std::make_unique<ThreadEntry>();
    entry->thread = threadObject;
    entry->handle = pthread_self();
    entry->id = kernelThreadId();
    entry->stackTop = currentStackTop();
    entry->state = &threadState();
    entry->bound = true;
    ThreadEntry* raw = entry.get();

    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    addEntryLocked(std::move(entry));
    t_entry = raw;
    t_table = this;
    return raw;
}

void ThreadTable::detachCurrentThread()
{
    ThreadEntry* entry = current();
    if (!entry)
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    removeEntryLocked(entry);
    t_entry = nullptr;
    t_table = nullptr;
    m_changed.notify_all();
}

ThreadEntry* ThreadTable::reserve(Object* threadObject)
{
    std::lock_guard lock(m_mutex);
    if (static_cast<int>(m_entries.size()) >= kMaxThreads)
        return nullptr;
    auto entry = std::make_unique<ThreadEntry>();
    entry->thread = threadObject;
    entry->parked = true;
    entry->safeDepth = 1;
    ThreadEntry* raw = entry.get();
    addEntryLocked(std::move(entry));
    return raw;
}

void ThreadTable::bindCurrentThread(ThreadEntry* entry)
{
    uintptr_t top = currentStackTop();
    std::unique_lock lock(m_mutex);
    entry->handle = pthread_self();
    entry->id = kernelThreadId();
    entry->stackTop = top;
    entry->savedSP = top;
    entry->state = &threadState();
    entry->bound = true;
    t_entry = entry;
    t_table = this;
    m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
    entry->parked = false;
    entry->safeDepth = 0;
}

void ThreadTable::unreserve(ThreadEntry* entry)
{
    std::lock_guard lock(m_mutex);
    removeEntryLocked(entry);
    m_changed.notify_all();
}

ThreadEntry* ThreadTable::current() const
{
    return t_table == this ? t_entry : nullptr;
}

int ThreadTable::usedCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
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

void ThreadTable::runParked(void (*function)(void*), void* context)
{
    // Spill the callee-saved registers into this frame: the collector scans from savedSP up,
    // and the spill lies above the marker.
    __builtin_unwind_init();
    ThreadEntry* entry = current();
    if (!entry || entry->safeDepth > 0) {
        function(context);
        return;
    }
    volatile uintptr_t marker = 0;
    {
        std::lock_guard lock(m_mutex);
        entry->savedSP = reinterpret_cast<uintptr_t>(&marker) & ~uintptr_t(7);
        entry->safeDepth = 1;
        entry->parked = true;
    }
    m_changed.notify_all();

    function(context);

    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_stopRequested.load(); });
        entry->parked = false;
        entry->safeDepth = 0;
    }
    // Keeps the frame (and its spill) alive until after the wait.
    asm volatile("" : : "r"(&marker) : "memory");
}

bool ThreadTable::othersParkedLocked(const ThreadEntry* self) const
{
    for (const auto& entry : m_entries) {
        if (entry.get() != self && !entry->parked)
            return false;
    }
    return true;
}

void ThreadTable::stopWorld()
{
    ThreadEntry* self = current();
    std::unique_lock lock(m_mutex);
    m_stopRequested.store(true, std::memory_order_release);
    m_changed.wait(lock, [&] { return othersParkedLocked(self); });
}

void ThreadTable::resumeWorld()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested.store(false, std::memory_order_release);
    }
    m_changed.notify_all();
}

}
