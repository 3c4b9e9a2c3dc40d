#pragma once
// Turns a host name into socket addresses. The system resolver asks getaddrinfo; tests install
// their own so that no test ever looks a real name up or reaches a host beyond loopback.

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace wince {

struct SocketAddress {
    sockaddr_storage address {};
    socklen_t length = 0;

    int family() const { return address.ss_family; }
    // The numeric form ("127.0.0.1", "::1").
    std::string numeric() const;
};

class HostResolver {
public:
    virtual ~HostResolver() = default;
    // Every address of host with the given port; empty when the name is unknown.
    virtual std::vector<SocketAddress> resolve(const std::string& host, uint16_t port) = 0;
};

class SystemResolver final : public HostResolver {
public:
    std::vector<SocketAddress> resolve(const std::string& host, uint16_t port) override;
};

// The dotted IPv4 form of host with the given port, without any lookup.
bool parseDottedAddress(const std::string& host, uint16_t port, SocketAddress& out);

// The installed resolver; the system one until something else is installed.
HostResolver& hostResolver();
// Installs a resolver (nullptr restores the system one). The caller keeps ownership.
void setHostResolver(HostResolver* resolver);
// Whether a resolver other than the system's is installed.
bool hostResolverInjected();

}
