/*
 * Builds the event from a mutex, a condition variable and a set flag. An auto-reset event's flag
 * is cleared by the waiter it releases.
 */
#include "wince/Event.h"

#include "wince/Clock.h"

namespace wince {

Event::Event(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset)
    , m_set(initiallySet)
{
}

void Event::set()
{
    std::lock_guard lock(m_mutex);
    m_set = true;
    // An auto-reset set wakes only one thread, because that thread clears the flag.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

DWORD Event::wait(DWORD timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto isSet = [&] { return m_set; };
    // INFINITE bypasses the clock, so that wait can never time out.
    if (timeoutMs == INFINITE)
        m_changed.wait(lock, isSet);
    else if (!clock().waitFor(lock, m_changed, timeoutMs, isSet))
        return WAIT_TIMEOUT;
    // The flag is cleared under the same lock, so a second waiter that wakes finds it clear and
    // keeps waiting.
    if (!m_manualReset)
        m_set = false;
    return WAIT_OBJECT_0;
}

}
