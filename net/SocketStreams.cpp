/*
 * Adapts the socket client to the byte-array stream classes. The input stream receives into a
 * private vector, copies each chunk into the inherited buf and sets pos and count, so the
 * ByteArrayInputStream reads serve from it; it refills only when pos reaches count. The output
 * stream leaves the inherited buffer unused and sends every write at once. Each socket call runs
 * through tolv::blockingIo, and each stream holds its own shared reference to the client until
 * release.
 */
#include "net/SocketStreams.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"
#include "wince/WinSocketClient.h"

#include <cstring>

SocketInputStream* SocketInputStream::create(std::shared_ptr<wince::WinSocketClient> client)
{
    // Class id 15: the reference field is ByteArrayInputStream's own buffer.
    auto* stream = tolv::allocObject<SocketInputStream>(java_io_ByteArrayInputStream::kClassId);
    if (!stream)
        return nullptr;
    stream->setClient(std::move(client));
    return stream;
}

void SocketInputStream::release()
{
    m_client.reset();
    // Swapping with an empty vector frees the chunk-sized storage; clear would keep its capacity.
    std::vector<uint8_t>().swap(m_received);
    java_io_ByteArrayInputStream::release();
}

bool SocketInputStream::receiveChunk()
{
    if (!m_client) {
        tolv::raiseNew(tolv::exc::IOException);
        return false;
    }
    // Received into native memory, not into buf, since a managed array's body may move while
    // blockingIo waits.
    m_received.resize(kChunkSize);
    wince::WinSocketClient* client = m_client.get();
    uint8_t* into = m_received.data();
    int32_t received = tolv::blockingIo([client, into] { return client->Receive(into, kChunkSize, 0); });
    if (received < 0) {
        tolv::raiseNew(tolv::exc::IOException);
        return false;
    }
    // Zero bytes means the peer closed: end of stream, with no exception.
    if (received == 0)
        return false;
    // buf is replaced only when it is absent or smaller than a chunk, so the same array is reused
    // for every later chunk.
    if (!buf || buf->count() < kChunkSize) {
        buf = ByteArray::create(kChunkSize);
        if (!buf || buf->count() < kChunkSize) {
            buf = nullptr;
            count = pos = 0;
            // A failed allocation may already have raised its own exception, and that one is kept.
            if (!tolv::exceptionPending())
                tolv::raiseNew(tolv::exc::IOException);
            return false;
        }
    }
    std::memcpy(buf->elements(), m_received.data(), static_cast<size_t>(received));
    // markPos is reset as well, because a mark in the previous chunk would point at overwritten
    // bytes. Example: 300 bytes received gives pos 0 and count 300, so reads serve indices 0 to
    // 299.
    pos = 0;
    markPos = 0;
    count = received;
    return true;
}

int32_t SocketInputStream::read()
{
    // Receives again only when every byte of the chunk has been served. Returns -1 at the end of
    // the stream and on an error; on an error the exception stays pending.
    if (pos >= count && !receiveChunk())
        return -1;
    return java_io_ByteArrayInputStream::read();
}

int32_t SocketInputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    // The range is checked before any receive, so a bad call consumes no socket data.
    if (!tolv::checkStreamRange(b, off, len, tolv::exc::ArrayIndexOutOfBoundsException))
        return -1;
    // A zero-length read returns 0 without receiving, even at the end of the stream.
    if (len == 0)
        return 0;
    if (pos >= count && !receiveChunk())
        return -1;
    // Gives at most what is left of the chunk: with 100 bytes left and len 500, it returns 100.
    return java_io_ByteArrayInputStream::read(b, off, len);
}

SocketOutputStream* SocketOutputStream::create(std::shared_ptr<wince::WinSocketClient> client)
{
    // Class id 16: the reference field is ByteArrayOutputStream's own buffer.
    auto* stream = tolv::allocObject<SocketOutputStream>(java_io_ByteArrayOutputStream::kClassId);
    if (!stream)
        return nullptr;
    stream->setClient(std::move(client));
    return stream;
}

void SocketOutputStream::release()
{
    m_client.reset();
    java_io_ByteArrayOutputStream::release();
}

void SocketOutputStream::send(const std::vector<uint8_t>& bytes)
{
    if (!m_client) {
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    wince::WinSocketClient* client = m_client.get();
    int32_t size = static_cast<int32_t>(bytes.size());
    int32_t sent = tolv::blockingIo([client, &bytes, size] { return client->Send(bytes.data(), size, 0); });
    // A partial send counts as a failure, the same as an error.
    if (sent != size)
        tolv::raiseNew(tolv::exc::IOException);
}

void SocketOutputStream::write(int32_t b)
{
    // Only the low 8 bits of b are sent.
    send({ static_cast<uint8_t>(b) });
}

void SocketOutputStream::write(ByteArray* b, int32_t off, int32_t len)
{
    // When the check fails, nothing is sent.
    if (!tolv::checkStreamRange(b, off, len))
        return;
    // Copied out first: the array's body may move while the send waits.
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    // For len 0 the copy is skipped and an empty vector goes to send.
    if (len > 0)
        std::memcpy(bytes.data(), b->elements() + off, static_cast<size_t>(len));
    send(bytes);
}
