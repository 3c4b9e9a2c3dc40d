/*
 * Builds the re-entrant lock on a std::mutex that guards the owner, the count and the waiter
 * count. A condition variable wakes enter() once the count falls to zero.
 */
#include "wince/CriticalSection.h"

#include "wince/Kernel.h"

namespace wince {

void CriticalSection::enter()
{
    DWORD self = GetCurrentThreadId();
    std::unique_lock lock(m_mutex);
    // Re-entry only raises the count, so each enter needs its own leave.
    if (m_owner == self) {
        ++m_count;
        return;
    }
    ++m_waiters;
    // The thread waits for a count of zero, not for a given owner. Whoever wakes first claims the
    // lock under the mutex.
    m_released.wait(lock, [&] { return m_count == 0; });
    --m_waiters;
    m_owner = self;
    m_count = 1;
}

bool CriticalSection::tryEnter()
{
    DWORD self = GetCurrentThreadId();
    std::lock_guard lock(m_mutex);
    // A thread takes the lock when it is free or when it already holds it. Rewriting m_owner with
    // its own id changes nothing in the second case.
    if (m_count != 0 && m_owner != self)
        return false;
    m_owner = self;
    ++m_count;
    return true;
}

bool CriticalSection::leave()
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0 || m_owner != GetCurrentThreadId())
        return false;
    if (--m_count == 0) {
        m_owner = 0;
        // Only one waiter is woken, because only one thread can take the freed lock.
        m_released.notify_one();
    }
    return true;
}

bool CriticalSection::heldByCallingThread() const
{
    std::lock_guard lock(m_mutex);
    return m_count != 0 && m_owner == GetCurrentThreadId();
}

int CriticalSection::recursionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

int CriticalSection::waiterCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiters;
}

}
