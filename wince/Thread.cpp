/*
 * Runs each Thread's entry on a std::thread that co-owns the State with the Thread object, so the
 * state outlives a Thread whose thread was detached. The started thread publishes its id, waits
 * until released, then runs the entry; the Thread resumes it, cancels it from the destructor, or
 * waits for finished. t_state ties a running thread back to its State.
 */
#include "wince/Thread.h"

#include "wince/Clock.h"
#include "wince/Kernel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace wince {

struct Thread::State {
    std::mutex mutex;
    std::condition_variable changed;
    Entry entry;
    Thread* owner = nullptr;
    std::thread thread;
    DWORD id = 0;
    bool released = false;  // resumed, or cancelled by the destructor
    bool cancelled = false;
    bool finished = false;
    bool abandoned = false; // a timed join gave up
    std::atomic<int> priority { THREAD_PRIORITY_NORMAL };
};

namespace {

// The state of the calling thread when Thread made it; its run() holds a reference.
thread_local Thread::State* t_state = nullptr;

std::atomic<int>& callingThreadPriority()
{
    // Threads not made by Thread keep their priority in this per-thread variable instead.
    static thread_local std::atomic<int> unmanaged { THREAD_PRIORITY_NORMAL };
    return t_state ? t_state->priority : unmanaged;
}

void run(std::shared_ptr<Thread::State> state)
{
    Thread::Entry entry;
    {
        std::unique_lock lock(state->mutex);
        // The id is published before the wait, so id() returns even for a thread that is still
        // suspended.
        state->id = GetCurrentThreadId();
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->released; });
        // A thread cancelled before release returns without running the entry or setting finished;
        // join counts cancelled as ended.
        if (state->cancelled)
            return;
        // The entry is moved out under the lock and run without it, so resume, join and id stay
        // usable meanwhile.
        entry = std::move(state->entry);
    }
    t_state = state.get();
    entry();
    t_state = nullptr;
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->changed.notify_all();
}

}

Thread::Thread(Entry entry, bool suspended)
    : m_state(std::make_shared<State>())
{
    m_state->entry = std::move(entry);
    m_state->owner = this;
    m_state->released = !suspended;
    m_state->thread = std::thread(run, m_state);
}

Thread::~Thread()
{
    {
        std::lock_guard lock(m_state->mutex);
        // With owner cleared, GetCurrentThread returns nullptr inside a thread that outlives its
        // Thread.
        m_state->owner = nullptr;
        if (!m_state->released) {
            m_state->released = true;
            m_state->cancelled = true;
            m_state->changed.notify_all();
        }
    }
    if (!m_state->thread.joinable())
        return;
    // After a timed-out join, a thread still running is detached rather than joined; run's own
    // reference keeps the State alive.
    if (m_state->abandoned && !finished())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

void Thread::resume()
{
    std::lock_guard lock(m_state->mutex);
    m_state->released = true;
    m_state->changed.notify_all();
}

bool Thread::join(DWORD timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    auto ended = [&] { return m_state->finished || m_state->cancelled; };
    // An infinite join of a suspended thread waits until someone resumes it.
    if (timeoutMs == INFINITE)
        m_state->changed.wait(lock, ended);
    else if (!clock().waitFor(lock, m_state->changed, timeoutMs, ended)) {
        m_state->abandoned = true;
        return false;
    }
    // The mutex is released before the OS join, and the joinable check makes a second join return
    // at once.
    lock.unlock();
    if (m_state->thread.joinable())
        m_state->thread.join();
    return true;
}

bool Thread::finished() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

DWORD Thread::id() const
{
    std::unique_lock lock(m_state->mutex);
    // Blocks until run has published the id; 0 is taken to mean not yet known.
    m_state->changed.wait(lock, [&] { return m_state->id != 0; });
    return m_state->id;
}

int Thread::priority() const
{
    return m_state->priority.load(std::memory_order_relaxed);
}

void Thread::setPriority(int priority)
{
    m_state->priority.store(priority, std::memory_order_relaxed);
}

Thread* GetCurrentThread()
{
    if (!t_state)
        return nullptr;
    std::lock_guard lock(t_state->mutex);
    return t_state->owner;
}

int GetThreadPriority(Thread* thread)
{
    return thread ? thread->priority() : callingThreadPriority().load(std::memory_order_relaxed);
}

BOOL SetThreadPriority(Thread* thread, int priority)
{
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread)
        thread->setPriority(priority);
    else
        callingThreadPriority().store(priority, std::memory_order_relaxed);
    return TRUE;
}

}
