#pragma once
// The streams of a socket connection. They share the connection's socket client, so a stream
// still in use keeps its socket open after the connection object is gone.
//
// The input stream receives a chunk of up to 1,048,576 bytes in one receive call into one
// byte[1048576] it keeps, and serves read(), read(byte[], int, int) and skip from it; only when
// it is used up does a read receive again, so no received byte is dropped and a bulk read never
// reports a false end of stream.
// The output stream sends each write at once, whole, from any offset; write(int) sends its
// byte. Receive and send failures raise IOException; the peer closing ends the input (-1).

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"

#include <memory>
#include <vector>

namespace wince {
class WinSocketClient;
}

class SocketInputStream final : public java_io_ByteArrayInputStream {
public:
    static constexpr int32_t kChunkSize = 1048576;

    static SocketInputStream* create(std::shared_ptr<wince::WinSocketClient> client);

    void release() override;
    using java_io_ByteArrayInputStream::read;
    int32_t read() override;
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    void setClient(std::shared_ptr<wince::WinSocketClient> client) { m_client = std::move(client); }

private:
    // Receives the next chunk: false at the end of the stream or (IOException pending) on an
    // error.
    bool receiveChunk();

    std::shared_ptr<wince::WinSocketClient> m_client;
    std::vector<uint8_t> m_received;
};

class SocketOutputStream final : public java_io_ByteArrayOutputStream {
public:
    static SocketOutputStream* create(std::shared_ptr<wince::WinSocketClient> client);

    void release() override;
    using java_io_ByteArrayOutputStream::write;
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;
    void setClient(std::shared_ptr<wince::WinSocketClient> client) { m_client = std::move(client); }

private:
    void send(const std::vector<uint8_t>& bytes);

    std::shared_ptr<wince::WinSocketClient> m_client;
};
