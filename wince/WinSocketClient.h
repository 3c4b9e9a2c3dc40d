#pragma once
// A TCP socket over POSIX with the Winsock client's calls. Every wait is bounded by the
// network settings' time-outs and survives signals (EINTR); sending never raises SIGPIPE and
// sends every byte it is given; a closed socket's descriptor is forgotten at once, so no later
// call can reach a descriptor the process has reused for something else.
//
// Host names go through the installed HostResolver; a dotted address it does not know still
// connects. Errors are noted through reportNetworkError while the show-errors switch is on
// (it is from construction).
//
// One thread at a time uses a client. Nothing here touches the managed heap.

#include "wince/WinTypes.h"

#include <cstdint>

namespace wince {

class WinSocketClient {
public:
    static constexpr int INVALID_SOCKET = -1;
    static constexpr int32_t SOCKET_ERROR = -1;

    WinSocketClient();
    // Closes the socket if it is still open.
    virtual ~WinSocketClient();
    WinSocketClient(const WinSocketClient&) = delete;
    WinSocketClient& operator=(const WinSocketClient&) = delete;

    // A new IPv4 stream socket (an open one is closed first).
    virtual bool Create();
    // Resolves host and connects within the connect time-out. The socket is made anew when the
    // address is of another family than the one Create made.
    virtual bool Connect(const char* host, int32_t port);
    // Binds to the port on every local address.
    virtual bool Bind(int32_t port);
    // Accepts one connection and hands its socket to other (closing other's own first).
    virtual bool Accept(WinSocketClient* other);
    virtual bool Listen(int32_t backlog);
    // Sends all len bytes (waiting as needed): len, or -1 on an error or time-out.
    virtual int32_t Send(const void* data, int32_t len, int32_t flags);
    // The text without its terminating 0.
    virtual int32_t SendText(const char* text);
    // One receive: the bytes received, 0 when the peer closed, -1 on an error or time-out.
    virtual int32_t Receive(void* buf, int32_t len, int32_t flags);
    // Receives one byte at a time up to '\n' or until max bytes are stored, storing every byte
    // but '\r' and '\n' and a 0 after them (buf holds max + 1 bytes). With echo each received
    // byte is sent back. Returns the count stored, or the last receive result when none was;
    // a failed receive gives -1 even after part of a line was stored (no 0 is added then).
    virtual int32_t ReceiveLine(char* buf, int32_t max, bool echo);
    virtual bool Shutdown(int32_t how);
    // False when no socket is open.
    virtual bool Close();

    bool isOpen() const { return m_socket != INVALID_SOCKET; }
    bool isConnected() const { return m_connected; }
    DWORD lastError() const { return m_lastError; }
    bool showErrors() const { return m_showErrors; }
    void setShowErrors(bool on) { m_showErrors = on; }

private:
    bool openSocket(int family);
    void fail(int error);

    int m_socket = INVALID_SOCKET;
    // Connected (or accepted): only then do sends and receives reach the socket, as an
    // unconnected socket here would read as a peer that closed.
    bool m_connected = false;
    bool m_showErrors = true;
    DWORD m_lastError = 0;
};

}
