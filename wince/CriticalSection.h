#pragma once
// A re-entrant lock that knows its owner, so that a leave by a thread that does not hold it is
// refused instead of corrupting the lock.

#include "wince/WinTypes.h"

#include <condition_variable>
#include <mutex>

namespace wince {

class CriticalSection {
public:
    void enter();
    bool tryEnter();
    // False, and nothing changes, when the calling thread does not hold the lock.
    bool leave();
    bool heldByCallingThread() const;
    int recursionCount() const;
    // Threads blocked in enter() (diagnostics).
    int waiterCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    DWORD m_owner = 0;
    int m_count = 0;
    int m_waiters = 0;
};

using CRITICAL_SECTION = CriticalSection;

// The lock is ready when constructed and needs no teardown; these keep the platform's calls.
inline void InitializeCriticalSection(CRITICAL_SECTION*) { }
inline void DeleteCriticalSection(CRITICAL_SECTION*) { }
inline void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->enter(); }
inline BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->tryEnter() ? TRUE : FALSE; }
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->leave(); }

}
