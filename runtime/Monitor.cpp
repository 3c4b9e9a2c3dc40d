#include "runtime/Monitor.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Object.h"
#include "runtime/Runtime.h"
#include "runtime/ThreadTable.h"
#include "wince/Clock.h"
#include "wince/Kernel.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace tolv {

namespace {

// Identifies the calling thread as a monitor owner. Never reused, so a monitor left held by a
// thread that ended is never mistaken for another thread's.
uint64_t ownerToken()
{
    static std::atomic<uint64_t> s_next { 1 };
    thread_local uint64_t t_token = 0;
    if (t_token == 0)
        t_token = s_next.fetch_add(1, std::memory_order_relaxed);
    return t_token;
}

// Runs a blocking wait parked, so a collection can proceed meanwhile.
template<typename F>
void blockParked(F&& wait)
{
    Runtime* runtime = Runtime::current();
    if (runtime)
        runtime->threads().safeRegion(wait);
    else
        wait();
}

// A thread in a wait set. It lives in the waiting thread's frame for the duration of the wait;
// the notifier sets `notified` under the monitor's mutex after unlinking it.
struct WaitNode {
    WaitNode* next = nullptr;
    bool notified = false;
};

// The owner word is taken with one compare-and-swap when the monitor is free, so an uncontended
// enter and exit never touch the mutex. The mutex guards the wait set and the sleeping of
// blocked entrants; `m_entrants` lets an exiting owner skip the wake-up when nobody blocks.
class Monitor {
public:
    void enter(uint64_t token)
    {
        if (ownedBy(token)) {
            ++m_holdCount;
            return;
        }
        if (!tryAcquire(token)) {
            blockParked([&] {
                std::unique_lock lock(m_mutex);
                acquireLocked(lock, token);
            });
        }
        m_holdCount = 1;
    }

    bool exit(uint64_t token)
    {
        if (!ownedBy(token))
            return false;
        if (--m_holdCount > 0)
            return true;
        m_owner.store(0, std::memory_order_seq_cst);
        // Pairs with the entrant's increment before its compare-and-swap: either the entrant
        // sees the free owner word, or this load sees the entrant and wakes it.
        if (m_entrants.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard lock(m_mutex);
            m_released.notify_one();
        }
        return true;
    }

    bool wait(uint64_t token, uint32_t ms)
    {
        if (!ownedBy(token))
            return false;
        int32_t holds = m_holdCount;
        WaitNode node;
        blockParked([&] {
            std::unique_lock lock(m_mutex);
            addWaiter(&node);
            m_holdCount = 0;
            m_owner.store(0, std::memory_order_seq_cst);
            if (m_entrants.load(std::memory_order_seq_cst) > 0)
                m_released.notify_one();
            if (ms == 0) {
                m_notified.wait(lock, [&] { return node.notified; });
            } else if (!wince::clock().waitFor(lock, m_notified, ms, [&] { return node.notified; })) {
                // Timed out: still listed, since a notify unlinks before it flags. Leaving the
                // list here keeps a later notify from being spent on a thread that is gone.
                unlink(&node);
            }
            acquireLocked(lock, token);
        });
        m_holdCount = holds;
        return true;
    }

    // Releases up to `count` waiters, longest waiting first; -1 releases all.
    void notify(int32_t count)
    {
        std::lock_guard lock(m_mutex);
        int32_t n = (count < 0 || count > m_waiters) ? m_waiters : count;
        for (int32_t i = 0; i < n; ++i) {
            WaitNode* node = m_head;
            m_head = node->next;
            if (!m_head)
                m_tail = nullptr;
            --m_waiters;
            node->notified = true;
        }
        if (n > 0)
            m_notified.notify_all();
    }

    bool ownedBy(uint64_t token) const { return m_owner.load(std::memory_order_relaxed) == token; }
    // Only the owner reads its own hold count, so no lock is needed.
    int32_t holdsOf(uint64_t token) const { return ownedBy(token) ? m_holdCount : 0; }

    int32_t waiters()
    {
        std::lock_guard lock(m_mutex);
        return m_waiters;
    }
    int32_t entrants() const { return m_entrants.load(std::memory_order_acquire); }

    // Back to the free state when the pool takes the monitor back. Returns whether it was free.
    bool reset()
    {
        std::lock_guard lock(m_mutex);
        bool wasFree = m_owner.load() == 0 && m_waiters == 0 && m_entrants.load() == 0;
        m_owner.store(0);
        m_holdCount = 0;
        m_head = m_tail = nullptr;
        m_waiters = 0;
        return wasFree;
    }

    uint32_t nextFree = 0;

private:
    bool tryAcquire(uint64_t token)
    {
        uint64_t expected = 0;
        return m_owner.compare_exchange_strong(expected, token, std::memory_order_seq_cst);
    }

    void acquireLocked(std::unique_lock<std::mutex>& lock, uint64_t token)
    {
        m_entrants.fetch_add(1, std::memory_order_seq_cst);
        m_released.wait(lock, [&] { return tryAcquire(token); });
        m_entrants.fetch_sub(1, std::memory_order_relaxed);
    }

    // Lists a waiter at the end of the wait set.
    void addWaiter(WaitNode* node)
    {
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_waiters;
    }

    void unlink(WaitNode* node)
    {
        WaitNode* previous = nullptr;
        for (WaitNode* current = m_head; current; previous = current, current = current->next) {
            if (current != node)
                continue;
            if (previous)
                previous->next = node->next;
            else
                m_head = node->next;
            if (m_tail == node)
                m_tail = previous;
            --m_waiters;
            return;
        }
    }

    std::atomic<uint64_t> m_owner { 0 };
    int32_t m_holdCount = 0;
    std::atomic<int32_t> m_entrants { 0 };
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::condition_variable m_notified;
    WaitNode* m_head = nullptr;
    WaitNode* m_tail = nullptr;
    int32_t m_waiters = 0;
};

// Monitors in chunks that never move, so an index from an object header is turned into a
// monitor without a lock. Index 0 means "none"; freed monitors are reused first.
class MonitorPool {
public:
    static constexpr uint32_t kChunkSize = 1024;
    static constexpr uint32_t kMaxChunks = 16384;

    Monitor* at(uint32_t index) const
    {
        uint32_t slot = index - 1;
        Monitor* chunk = m_chunks[slot / kChunkSize].load(std::memory_order_acquire);
        return chunk + slot % kChunkSize;
    }

    // The monitor of `word`'s object, assigned under the pool lock; the index is looked at
    // again there, so one object never gets two monitors.
    Monitor* assign(std::atomic_ref<uint32_t> word)
    {
        std::lock_guard lock(m_lock);
        uint32_t index = word.load(std::memory_order_relaxed);
        if (index == 0) {
            index = allocateLocked();
            if (index == 0)
                return nullptr;
            word.store(index, std::memory_order_release);
        }
        return at(index);
    }

    void release(uint32_t index)
    {
        Monitor* monitor = at(index);
        if (!monitor->reset())
            log("freeMonitorOf: the monitor of a freed object was still in use");
        std::lock_guard lock(m_lock);
        monitor->nextFree = m_freeHead;
        m_freeHead = index;
        --m_inUse;
    }

    size_t inUse()
    {
        std::lock_guard lock(m_lock);
        return m_inUse;
    }

private:
    uint32_t allocateLocked()
    {
        uint32_t index = m_freeHead;
        if (index != 0) {
            m_freeHead = at(index)->nextFree;
        } else {
            if (m_fresh == m_chunkCount * kChunkSize) {
                if (m_chunkCount == kMaxChunks) {
                    log("monitorEnter: all %u monitors are in use", kMaxChunks * kChunkSize);
                    return 0;
                }
                m_chunks[m_chunkCount].store(new Monitor[kChunkSize], std::memory_order_release);
                ++m_chunkCount;
            }
            index = ++m_fresh;
        }
        ++m_inUse;
        return index;
    }

    std::mutex m_lock;
    std::atomic<Monitor*> m_chunks[kMaxChunks] {};
    uint32_t m_chunkCount = 0;
    uint32_t m_fresh = 0;
    uint32_t m_freeHead = 0;
    size_t m_inUse = 0;
};

// Shared by every runtime of the process and never destroyed: monitors outlive the final
// collection, and objects outside the heaps (class records) keep theirs across runtimes.
MonitorPool& pool()
{
    static MonitorPool* instance = new MonitorPool;
    return *instance;
}

std::atomic_ref<uint32_t> indexWord(Object* object)
{
    return std::atomic_ref<uint32_t>(object->monitorIndex);
}

Monitor* monitorOf(Object* object)
{
    uint32_t index = indexWord(object).load(std::memory_order_acquire);
    return index ? pool().at(index) : nullptr;
}

Monitor* monitorFor(Object* object)
{
    if (Monitor* monitor = monitorOf(object))
        return monitor;
    return pool().assign(indexWord(object));
}

void logNotOwner(const char* operation, Object* object)
{
    log("%s: thread 0x%X does not own the monitor of an object of class %d", operation, static_cast<unsigned>(wince::GetCurrentThreadId()), object->classId);
}

}

void monitorEnter(Object* object)
{
    if (!nullCheck(object))
        return;
    if (Monitor* monitor = monitorFor(object))
        monitor->enter(ownerToken());
}

void monitorExit(Object* object)
{
    if (!nullCheck(object))
        return;
    Monitor* monitor = monitorOf(object);
    if (!monitor || !monitor->exit(ownerToken()))
        logNotOwner("monitorExit", object);
}

namespace {

void notifyWaiters(Object* object, int32_t count)
{
    if (!nullCheck(object))
        return;
    // Ownership is not asked for: a notify from outside the monitor reaches the waiters all the
    // same. An object that was never locked has no monitor and so nobody waiting on it.
    if (Monitor* monitor = monitorOf(object))
        monitor->notify(count);
}

}

void freeMonitorOf(Object* object)
{
    uint32_t index = indexWord(object).exchange(0, std::memory_order_acq_rel);
    if (index != 0)
        pool().release(index);
}

size_t monitorsInUse()
{
    return pool().inUse();
}

int32_t monitorWaiterCount(Object* object)
{
    Monitor* monitor = object ? monitorOf(object) : nullptr;
    return monitor ? monitor->waiters() : 0;
}

int32_t monitorEntrantCount(Object* object)
{
    Monitor* monitor = object ? monitorOf(object) : nullptr;
    return monitor ? monitor->entrants() : 0;
}

int32_t monitorHoldsOfCurrentThread(Object* object)
{
    Monitor* monitor = object ? monitorOf(object) : nullptr;
    return monitor ? monitor->holdsOf(ownerToken()) : 0;
}

Synchronized::Synchronized(Object* object)
    : m_object(object)
{
    monitorEnter(object);
}

Synchronized::~Synchronized()
{
    if (m_object)
        monitorExit(m_object);
}

}

void Object::wait(Object* object, int64_t ms)
{
    if (!tolv::nullCheck(object))
        return;
    if (ms < 0) {
        tolv::log("Object.wait: negative time-out %lld", static_cast<long long>(ms));
        return;
    }
    uint32_t clamped = ms > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
    tolv::Monitor* monitor = tolv::monitorOf(object);
    if (!monitor || !monitor->wait(tolv::ownerToken(), clamped))
        tolv::logNotOwner("Object.wait", object);
}

void Object::notify(Object* object)
{
    tolv::notifyWaiters(object, 1);
}

void Object::notifyAll(Object* object)
{
    tolv::notifyWaiters(object, -1);
}
