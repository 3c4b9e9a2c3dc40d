#pragma once
// A point-to-point message queue of bounded size (the kernel object of CreateMsgQueue): whole
// messages of at most a set size, at most a set number waiting. A writer never blocks: a message
// that does not fit is dropped. A window's posted messages are a MessageQueue.

#include "wince/KernelObject.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace wince {

class PointToPointQueue final : public KernelObject {
public:
    PointToPointQueue(DWORD maxMessages, DWORD maxMessageBytes, bool readAccess);

    bool readAccess() const { return m_readAccess; }
    // False when the queue is full or the message is too large.
    bool write(const void* data, DWORD bytes);
    // Takes the oldest message into `buffer`, waiting up to `timeoutMs` of the injected clock
    // (0: not at all). Fails with ERROR_TIMEOUT when nothing came, ERROR_INSUFFICIENT_BUFFER
    // (the message stays queued) when it does not fit.
    bool read(void* buffer, DWORD bufferBytes, DWORD& bytesRead, DWORD timeoutMs);
    size_t size() const;

private:
    DWORD m_maxMessages;
    DWORD m_maxMessageBytes;
    bool m_readAccess;
    mutable std::mutex m_mutex;
    std::condition_variable m_written;
    std::deque<std::vector<uint8_t>> m_messages;
};

}
