/*
 * A mutex-guarded FIFO of MSGs. post appends and wakes waiters; peek returns the oldest message in
 * a range and may remove it; waitForPost blocks until any message is queued or the time runs out.
 */
#include "wince/MessageQueue.h"

#include <chrono>

namespace wince {

void MessageQueue::post(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
    m_posted.notify_all();
}

bool MessageQueue::peek(MSG& out, UINT first, UINT last, bool remove)
{
    // first and last both 0 select every message.
    bool any = first == 0 && last == 0;
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!any && (it->message < first || it->message > last))
            continue;
        out = *it;
        if (remove)
            m_messages.erase(it);
        return true;
    }
    return false;
}

void MessageQueue::waitForPost(int ms)
{
    std::unique_lock lock(m_mutex);
    m_posted.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !m_messages.empty(); });
}

size_t MessageQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

}
