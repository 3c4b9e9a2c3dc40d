#pragma once
// Limits and choices of the network stand-in, read at the start of each request or connect.
// The device had a preconfigured network: here the proxy comes from the environment by default
// (http_proxy, https_proxy, all_proxy, no_proxy), the system's trusted certificates verify TLS,
// and every wait is bounded.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wince {

enum class ProxyMode {
    // The environment's proxy variables, as the system's preconfigured setting.
    System,
    // Straight to the host, whatever the environment says.
    None,
    // Through `proxyUrl`.
    Explicit,
};

struct NetworkSettings {
    uint32_t connectTimeoutMs = 10000;
    // HTTP: the whole request, response and body. Sockets: each wait to send or receive.
    uint32_t transferTimeoutMs = 30000;
    // A response body larger than this fails the request instead of growing without bound.
    size_t maxResponseBytes = 16u << 20;
    // The status line and header lines of a response together.
    size_t maxResponseHeaderBytes = 64u << 10;
    ProxyMode proxyMode = ProxyMode::System;
    std::string proxyUrl;
    // When set, the only certificates (PEM) trusted for TLS, instead of the system's store.
    std::string trustedCertificatesPem;
};

NetworkSettings networkSettings();
void setNetworkSettings(const NetworkSettings& settings);

// Installs settings for the lifetime of a scope and restores the previous ones (tests).
class ScopedNetworkSettings {
public:
    explicit ScopedNetworkSettings(const NetworkSettings& settings)
        : m_previous(networkSettings())
    {
        setNetworkSettings(settings);
    }
    ~ScopedNetworkSettings() { setNetworkSettings(m_previous); }
    ScopedNetworkSettings(const ScopedNetworkSettings&) = delete;
    ScopedNetworkSettings& operator=(const ScopedNetworkSettings&) = delete;

private:
    NetworkSettings m_previous;
};

}
