#pragma once
// The posted messages of one window, first in, first out (the kernel's point-to-point queues
// are PointToPointQueue).

#include "wince/Messages.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace wince {

class MessageQueue {
public:
    void post(const MSG& msg);

    // The first message whose number lies in [first, last] (both 0: any message). `remove`
    // takes it off the queue.
    bool peek(MSG& out, UINT first, UINT last, bool remove);
    // Waits up to `ms` of real time for a post; lets a blocking reader poll host events too.
    void waitForPost(int ms);
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<MSG> m_messages;
};

}
