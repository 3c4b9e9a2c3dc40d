#pragma once
// Servers for the network tests, inside the test process and on 127.0.0.1 only: a TCP server
// that runs a script per accepted connection on its own thread, a resolver that knows a few
// names and maps them to loopback, and helpers to read a request head and write bytes.
// Every wait is bounded, so a broken test fails instead of hanging.

#include "wince/HostResolver.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace net_test {

// ASCII text as UTF-16 code units.
inline std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

constexpr int kServerWaitMs = 2000;

// Receives until "\r\n\r\n" (or the peer closes, or 2 s pass): the bytes received.
inline std::string readHead(int fd)
{
    std::string data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (data.find("\r\n\r\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry { fd, POLLIN, 0 };
        if (poll(&entry, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[1024];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        data.append(chunk, static_cast<size_t>(n));
    }
    return data;
}

// Receives exactly n bytes, or fewer when the peer closes or 2 s pass.
inline std::string readBytes(int fd, size_t n)
{
    std::string data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (data.size() < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry { fd, POLLIN, 0 };
        if (poll(&entry, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[4096];
        ssize_t got = recv(fd, chunk, std::min(sizeof chunk, n - data.size()), 0);
        if (got <= 0)
            break;
        data.append(chunk, static_cast<size_t>(got));
    }
    return data;
}

inline bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Accepts up to `connections` connections on 127.0.0.1 and runs the script on each, one after
// the other, on its own thread; the connection is closed when the script returns.
class LoopbackServer {
public:
    using Script = std::function<void(int fd)>;

    explicit LoopbackServer(Script script, int connections = 1)
        : m_script(std::move(script))
        , m_connections(connections)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 8);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    // Waits (at most 2 s) until every connection's script has returned.
    bool waitDone()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (m_done.load() < m_connections && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_done.load() >= m_connections;
    }

private:
    void serve()
    {
        while (!m_stop && m_accepted.load() < m_connections) {
            pollfd entry { m_listener, POLLIN, 0 };
            if (poll(&entry, 1, 20) <= 0)
                continue;
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_accepted;
            m_script(fd);
            close(fd);
            ++m_done;
        }
    }

    Script m_script;
    int m_connections;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_accepted { 0 };
    std::atomic<int> m_done { 0 };
    std::thread m_thread;
};

// A resolver that knows only the names it is given, each mapped to 127.0.0.1.
class LoopbackResolver final : public wince::HostResolver {
public:
    explicit LoopbackResolver(std::vector<std::string> names)
        : m_names(std::move(names))
    {
        wince::setHostResolver(this);
    }
    ~LoopbackResolver() override { wince::setHostResolver(nullptr); }

    std::vector<wince::SocketAddress> resolve(const std::string& host, uint16_t port) override
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(host);
        std::vector<wince::SocketAddress> found;
        for (const std::string& name : m_names) {
            if (name == host) {
                wince::SocketAddress address;
                wince::parseDottedAddress("127.0.0.1", port, address);
                found.push_back(address);
            }
        }
        return found;
    }

    std::vector<std::string> asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::vector<std::string> m_names;
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
};

}
