/*
 * Keeps one instance per lock file with a non-blocking exclusive flock held for the object's life,
 * plus a datagram socket in the abstract namespace named from a hash of the lock file's resolved
 * path. A second start derives the same name and sends to it; the holder drains requests from its
 * socket. The process-wide g_holder lets the static takeRaiseRequest() reach whichever instance
 * acquired last, while it is alive.
 */
#include "wince/SingleInstance.h"

#include "wince/FolderFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wince {

namespace {

// Set by each successful acquire(); the destructor clears it only when it still points at that
// instance, so destroying an older holder cannot erase a newer one.
std::atomic<SingleInstance*> g_holder { nullptr };

constexpr char raiseRequest[] = "raise";

// An address in the abstract socket namespace: no file to clean up, gone with the process.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address)
{
    // The zeroed first byte of sun_path marks the abstract namespace and the name follows it, cut
    // to fit; the returned length covers only that leading zero and the name, with no trailing
    // terminator.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}

SingleInstance::SingleInstance(std::string lockPath)
    : m_path(std::move(lockPath))
{
}

SingleInstance::~SingleInstance()
{
    SingleInstance* self = this;
    g_holder.compare_exchange_strong(self, nullptr);
    if (m_socketFd >= 0)
        ::close(m_socketFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::string SingleInstance::socketName()
{
    // Name the socket after the lock file's real path, so each save folder has its own.
    char resolved[PATH_MAX];
    std::string path = ::realpath(m_path.c_str(), resolved) ? std::string(resolved) : m_path;
    // Hashes the path's bytes by xor and multiply into 64 bits, printed as 16 hex digits; when
    // realpath fails, the path is hashed as given.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "quellmark-instance-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

SingleInstance::Result SingleInstance::acquire()
{
    if (m_lockFd >= 0)
        return Result::Acquired;
    m_failure.clear();
    // Close-on-exec (as every FolderFile is): a browser started by this process must not
    // inherit, and so keep, the lock.
    FolderFile file = openFolderFile(m_path, FolderFileMode::Lock);
    if (!file.ok()) {
        m_failure = file.why();
        return Result::Failed;
    }
    int fd = file.fd;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, reported as
    // AlreadyRunning; any other error is Failed with its text.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::AlreadyRunning;
        m_failure = std::strerror(error);
        return Result::Failed;
    }
    m_lockFd = fd;
    m_socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address;
    socklen_t length = abstractAddress(socketName(), address);
    if (m_socketFd >= 0 && ::bind(m_socketFd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        // Without the socket a second start cannot bring us forward; the lock still holds.
        ::close(m_socketFd);
        m_socketFd = -1;
    }
    g_holder.store(this);
    return Result::Acquired;
}

bool SingleInstance::askFirstToComeForward()
{
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    socklen_t length = abstractAddress(socketName(), address);
    bool sent = ::sendto(fd, raiseRequest, sizeof raiseRequest - 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), length) >= 0;
    ::close(fd);
    return sent;
}

bool SingleInstance::takeOwnRaiseRequest()
{
    if (m_socketFd < 0)
        return false;
    bool asked = false;
    char buffer[16];
    // Drains every queued datagram without looking at its contents, so several quick second starts
    // count as one request; recv fails once the queue is empty.
    while (::recv(m_socketFd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
        asked = true;
    return asked;
}

bool SingleInstance::takeRaiseRequest()
{
    SingleInstance* holder = g_holder.load();
    return holder && holder->takeOwnRaiseRequest();
}

}
