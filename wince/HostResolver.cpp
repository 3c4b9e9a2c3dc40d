/*
 * Resolves host names to socket addresses through getaddrinfo, or through a resolver that callers
 * install in its place. The installed pointer is an atomic; with release on store and acquire on
 * load, a resolver installed on one thread is seen fully built by another. A parser for numeric
 * IPv4 addresses fills a SocketAddress without any lookup.
 */
#include "wince/HostResolver.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace wince {

std::string SocketAddress::numeric() const
{
    // Zero-filled, so a family other than IPv4 or IPv6 yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (family() == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

std::vector<SocketAddress> SystemResolver::resolve(const std::string& host, uint16_t port)
{
    std::vector<SocketAddress> found;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always the decimal port, so no service-name lookup is made.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0)
        return found;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        // An entry that would not fit in sockaddr_storage is skipped rather than truncated.
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        found.push_back(address);
    }
    freeaddrinfo(list);
    return found;
}

bool parseDottedAddress(const std::string& host, uint16_t port, SocketAddress& out)
{
    sockaddr_in ipv4 {};
    if (inet_pton(AF_INET, host.c_str(), &ipv4.sin_addr) != 1)
        return false;
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(port);
    // The output is reset first, so no bytes of an earlier, longer address remain.
    out = SocketAddress {};
    std::memcpy(&out.address, &ipv4, sizeof ipv4);
    out.length = sizeof ipv4;
    return true;
}

namespace {

std::atomic<HostResolver*> g_resolver { nullptr };

}

HostResolver& hostResolver()
{
    // Returned whenever nothing is installed.
    static SystemResolver system;
    HostResolver* installed = g_resolver.load(std::memory_order_acquire);
    return installed ? *installed : system;
}

void setHostResolver(HostResolver* resolver)
{
    g_resolver.store(resolver, std::memory_order_release);
}

bool hostResolverInjected()
{
    return g_resolver.load(std::memory_order_acquire) != nullptr;
}

}
