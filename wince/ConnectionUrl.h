#pragma once
// The one splitter of connection URLs ("scheme://host:port/path?query") shared by the managed
// connection objects and the network stand-in, so the host a connection reports is the host it
// talks to.
//
// The split itself is lenient, as MIDlet code sees it: the host runs to the first ':' or '/',
// the port is the leading digits after the ':' (0 when there are none), the query starts at the
// first '?' after the first '/', and a '#' stays in the path or query. A second, strict look
// decides whether the parts may be used for a connection at all; `problem` says why not.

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
    // Empty when the parts are safe to connect with; else what is wrong, for the log.
    std::string problem;

    bool usable() const { return problem.empty(); }
};

ConnectionUrl splitConnectionUrl(std::u16string_view url);

// Whether a path or query may go into a request line: printable ASCII without spaces, '#' or
// '\'. An empty text passes.
bool isSafeRequestTarget(std::u16string_view text);

// A host name of ASCII letters, digits, '-' and '.', or a dotted IPv4 address; nothing else (no
// user information, no percent escapes, no non-ASCII letters that an 8-bit conversion would
// turn into another name).
bool isSafeHostName(std::u16string_view host);

}
