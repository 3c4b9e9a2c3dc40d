#pragma once
// The one splitter of connection URLs ("scheme://host:port/path?query") shared by the managed
// connection objects and the network stand-in, so the host a connection reports is the host it
// talks to.
//
// The split is lenient, as MIDlet code sees it: the host runs to the first ':' or '/', the port
// is the leading digits after the ':' (0 when there are none), whatever follows them up to the
// first '/' is dropped, the query starts at the first '?' after the first '/', and a '#' stays in
// the path or query. Whether the parts can be used is for each client to judge: the HTTP client
// and the socket connection need different things of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wince {

struct ConnectionUrl {
    // False when the URL has no "://": then every part is empty.
    bool hasSeparator = false;
    std::u16string scheme;
    std::u16string host;
    // The leading digits after the host's ':' (saturating), 0 when there are none.
    int32_t port = 0;
    // Starts with '/' or is empty.
    std::u16string path;
    // Starts with '?'; absent when the URL has no '?' after its first '/'.
    std::optional<std::u16string> query;
};

ConnectionUrl splitConnectionUrl(std::u16string_view url);

}
