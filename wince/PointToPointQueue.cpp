/*
 * Holds whole messages as byte vectors in a deque under one mutex. Write appends a message and
 * wakes readers. Read waits on the injected clock and removes a message only when it fits the
 * caller's buffer.
 */
#include "wince/PointToPointQueue.h"

#include "wince/Clock.h"
#include "wince/Kernel.h"

#include <cstring>

namespace wince {

PointToPointQueue::PointToPointQueue(DWORD maxMessages, DWORD maxMessageBytes, bool readAccess)
    : m_maxMessages(maxMessages)
    , m_maxMessageBytes(maxMessageBytes)
    , m_readAccess(readAccess)
{
}

bool PointToPointQueue::write(const void* data, DWORD bytes)
{
    std::lock_guard lock(m_mutex);
    // A zero-byte message is accepted and queued as an empty vector.
    if (bytes > m_maxMessageBytes || m_messages.size() >= m_maxMessages)
        return false;
    auto* begin = static_cast<const uint8_t*>(data);
    m_messages.emplace_back(begin, begin + bytes);
    m_written.notify_all();
    return true;
}

bool PointToPointQueue::read(void* buffer, DWORD bufferBytes, DWORD& bytesRead, DWORD timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto waiting = [&] { return !m_messages.empty(); };
    // INFINITE waits without a limit; 0 checks only once, so an empty queue fails at once with
    // ERROR_TIMEOUT.
    if (timeoutMs == INFINITE)
        m_written.wait(lock, waiting);
    else if (timeoutMs == 0 ? !waiting() : !clock().waitFor(lock, m_written, timeoutMs, waiting)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    const std::vector<uint8_t>& message = m_messages.front();
    // Left at the front, so a retry with a larger buffer gets the same message.
    if (message.size() > bufferBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, message.data(), message.size());
    bytesRead = static_cast<DWORD>(message.size());
    m_messages.pop_front();
    return true;
}

size_t PointToPointQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

}
