/*
 * Wraps one POSIX TCP socket for the device's socket API: the client side (Create, Connect with a
 * bounded wait, Send, Receive, ReceiveLine) and the server side (Bind, Listen, Accept into another
 * client). All calls share m_socket, m_connected and m_lastError. Send and Receive need
 * m_connected, which only Connect and Accept set. Each failure stores its errno value in
 * m_lastError through fail. Create and Connect also report through reportNetworkError when
 * m_showErrors is set.
 */
#include "wince/WinSocketClient.h"

#include "wince/HostResolver.h"
#include "wince/NetworkReport.h"
#include "wince/NetworkSettings.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wince {

namespace {

// Waits until fd is ready for events: 1 ready, 0 timed out, -1 failed. A signal restarts the
// wait with the time that is left; 0 ms waits without limit.
int waitReady(int fd, short events, uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a wait restarted after a signal only uses what is left: with
    // 500 ms and a signal at 200 ms, the next poll waits about 300 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs != 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // A deadline already passed polls with 0, which checks once without waiting, so a
            // descriptor that is ready still returns 1.
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd entry { fd, events, 0 };
        int ready = poll(&entry, 1, wait);
        if (ready > 0)
            return 1;
        if (ready == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

bool setNonBlocking(int fd, bool on)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Connects within the time-out: 0, or the error.
int connectWithin(int fd, const SocketAddress& address, uint32_t timeoutMs)
{
    // In non-blocking mode connect returns at once with EINPROGRESS, so the wait below can be
    // bounded by the time-out.
    if (!setNonBlocking(fd, true))
        return errno;
    int result = connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
    int error = 0;
    if (result != 0) {
        error = errno;
        // An interrupted connect goes on in the background, so it is awaited like one in progress.
        if (error == EINPROGRESS || error == EINTR) {
            int ready = waitReady(fd, POLLOUT, timeoutMs);
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else {
                // Once the socket is writable, SO_ERROR holds the outcome of the connection, and 0
                // means it is connected.
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
    }
    // Blocking mode is restored only on success; a failed socket stays non-blocking.
    if (error == 0 && !setNonBlocking(fd, false))
        error = errno;
    return error;
}

}

WinSocketClient::WinSocketClient() = default;

WinSocketClient::~WinSocketClient()
{
    Close();
}

bool WinSocketClient::openSocket(int family)
{
    // Closing first keeps an earlier descriptor from leaking. The next line is needed because
    // Close leaves m_connected as it is when there is no socket.
    Close();
    m_connected = false;
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    m_socket = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket == INVALID_SOCKET) {
        fail(errno);
        return false;
    }
    return true;
}

void WinSocketClient::fail(int error)
{
    m_lastError = static_cast<DWORD>(error);
}

bool WinSocketClient::Create()
{
    if (openSocket(AF_INET))
        return true;
    if (m_showErrors)
        reportNetworkError("WinSocketClient::Create Failed", "");
    return false;
}

bool WinSocketClient::Connect(const char* host, int32_t port)
{
    if (!host || port < 0 || port > 65535) {
        fail(EINVAL);
        if (m_showErrors)
            reportNetworkError("WinSocketClient::Connect-> Invalid address", "");
        return false;
    }
    auto netPort = static_cast<uint16_t>(port);
    SocketAddress address;
    // The resolver's first address is used. Parsing the text as a dotted address is only the
    // fallback when the resolver finds nothing.
    std::vector<SocketAddress> found = hostResolver().resolve(host, netPort);
    if (!found.empty()) {
        address = found.front();
    } else if (!parseDottedAddress(host, netPort, address)) {
        fail(EINVAL);
        if (m_showErrors)
            reportNetworkError("WinSocketClient::Connect-> Invalid address", "");
        return false;
    }

    // A socket made by Create is AF_INET, so an address of another family gets a new socket of
    // that family. A client without a socket gets one here, which makes Create optional before
    // Connect.
    if (m_socket == INVALID_SOCKET || address.family() != AF_INET) {
        if (!openSocket(address.family()))
            return false;
    }
    int error = connectWithin(m_socket, address, networkSettings().connectTimeoutMs);
    if (error != 0) {
        fail(error);
        if (m_showErrors) {
            char text[64];
            // The error is shown in hex and in decimal; 64 bytes hold this text for any int.
            std::snprintf(text, sizeof text, "Unable to connect: %X / %d", static_cast<unsigned>(error), error);
            reportNetworkError("WinSocketClient::Connect", text);
        }
        return false;
    }
    m_connected = true;
    return true;
}

bool WinSocketClient::Bind(int32_t port)
{
    if (m_socket == INVALID_SOCKET || port < 0 || port > 65535) {
        // One code, EBADF, covers both a missing socket and a port outside 0..65535.
        fail(EBADF);
        return false;
    }
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    // INADDR_ANY binds all local interfaces; port 0 lets the system pick one.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool WinSocketClient::Accept(WinSocketClient* other)
{
    if (!other || m_socket == INVALID_SOCKET)
        return false;
    int accepted;
    do {
        accepted = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        fail(errno);
        return false;
    }
    // The other client's old socket is closed only after accept succeeds, so a failed accept
    // leaves it as it was.
    other->Close();
    other->m_socket = accepted;
    other->m_connected = true;
    return true;
}

bool WinSocketClient::Listen(int32_t backlog)
{
    if (m_socket == INVALID_SOCKET || listen(m_socket, backlog) != 0) {
        fail(m_socket == INVALID_SOCKET ? EBADF : errno);
        return false;
    }
    return true;
}

int32_t WinSocketClient::Send(const void* data, int32_t len, int32_t flags)
{
    if (!m_connected || len < 0 || (!data && len > 0)) {
        fail(!m_connected ? ENOTCONN : EINVAL);
        return SOCKET_ERROR;
    }
    uint32_t timeoutMs = networkSettings().transferTimeoutMs;
    auto* bytes = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    while (sent < len) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE. MSG_DONTWAIT makes
        // each call return at once, so stalls wait in waitReady with the transfer time-out, which
        // applies to each wait rather than to the whole send.
        ssize_t n = send(m_socket, bytes + sent, static_cast<size_t>(len - sent), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int ready = waitReady(m_socket, POLLOUT, timeoutMs);
            if (ready > 0)
                continue;
            fail(ready == 0 ? ETIMEDOUT : errno);
            return SOCKET_ERROR;
        }
        // A send that returns 0 with bytes still left is counted as a broken pipe.
        fail(n < 0 ? errno : EPIPE);
        return SOCKET_ERROR;
    }
    // Only a complete send returns a count. A failure after a partial send returns SOCKET_ERROR,
    // and the number of bytes already sent is lost.
    return sent;
}

int32_t WinSocketClient::SendText(const char* text)
{
    if (!text) {
        fail(EINVAL);
        return SOCKET_ERROR;
    }
    return Send(text, static_cast<int32_t>(std::strlen(text)), 0);
}

int32_t WinSocketClient::Receive(void* buf, int32_t len, int32_t flags)
{
    if (!m_connected || len < 0 || (!buf && len > 0)) {
        fail(!m_connected ? ENOTCONN : EINVAL);
        return SOCKET_ERROR;
    }
    int ready = waitReady(m_socket, POLLIN, networkSettings().transferTimeoutMs);
    if (ready <= 0) {
        fail(ready == 0 ? ETIMEDOUT : errno);
        return SOCKET_ERROR;
    }
    for (;;) {
        ssize_t n = recv(m_socket, buf, static_cast<size_t>(len), flags);
        // 0 means the peer closed the connection in order.
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR) {
            fail(errno);
            return SOCKET_ERROR;
        }
    }
}

int32_t WinSocketClient::ReceiveLine(char* buf, int32_t max, bool echo)
{
    if (!buf || max < 0) {
        fail(EINVAL);
        return SOCKET_ERROR;
    }
    int32_t stored = 0;
    int32_t result = 0;
    // The terminating 0 is written at buf[stored], so buf needs max+1 bytes. With max 4 and the
    // line "abcdef", the loop stores "abcd", writes 0 at buf[4] and returns 4, and "ef" stays for
    // the next call.
    while (stored < max) {
        char byte = 0;
        result = Receive(&byte, 1, 0);
        // A failure ends the call with the failure, also part-way through a line: the bytes
        // stored so far are no whole line, and the rest of it may still come.
        if (result == SOCKET_ERROR)
            return SOCKET_ERROR;
        // The peer closed: what came before is the last line, even without its line end.
        if (result == 0)
            break;
        if (echo)
            Send(&byte, 1, 0);
        if (byte == '\n')
            break;
        // A carriage return is dropped wherever it appears, not only before the line feed.
        if (byte != '\r')
            buf[stored++] = byte;
    }
    // With no bytes stored, buf is left untouched and the last Receive result comes back. A bare
    // "\r\n" returns 1, the peer closing returns 0, and max 0 returns 0.
    if (stored == 0)
        return result;
    buf[stored] = 0;
    return stored;
}

bool WinSocketClient::Shutdown(int32_t how)
{
    if (m_socket == INVALID_SOCKET || shutdown(m_socket, how) != 0) {
        fail(m_socket == INVALID_SOCKET ? EBADF : errno);
        return false;
    }
    return true;
}

bool WinSocketClient::Close()
{
    if (m_socket == INVALID_SOCKET)
        return false;
    int fd = m_socket;
    m_connected = false;
    // Forgotten before the call: close releases the number even when it reports an error.
    m_socket = INVALID_SOCKET;
    return close(fd) == 0;
}

}
