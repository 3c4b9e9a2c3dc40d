#pragma once
// An event object: auto-reset (a set releases one waiter and clears itself) or manual-reset
// (stays set, releasing every waiter, until reset). Timed waits run on the injected clock.

#include "wince/WinTypes.h"

#include <condition_variable>
#include <mutex>

namespace wince {

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

class Event {
public:
    Event(bool manualReset, bool initiallySet);

    void set();
    void reset();
    // WAIT_OBJECT_0 when the event was (or became) set within `timeoutMs`, else WAIT_TIMEOUT.
    DWORD wait(DWORD timeoutMs = INFINITE);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_manualReset;
    bool m_set;
};

inline BOOL SetEvent(Event* e)
{
    e->set();
    return TRUE;
}
inline BOOL ResetEvent(Event* e)
{
    e->reset();
    return TRUE;
}
inline DWORD WaitForSingleObject(Event* e, DWORD timeoutMs) { return e->wait(timeoutMs); }

}
