#pragma once
// Which links may be handed to the browser. Links come from game data and the application
// descriptor, so they are treated as untrusted: only web addresses of plain URL characters.

#include <string_view>

namespace wince {

constexpr size_t maxLinkLength = 2048;

// True for an http:// or https:// address (scheme in any case) with a host, at most
// maxLinkLength units, made only of the characters a URL may hold (RFC 3986: letters, digits,
// -._~:/?#[]@!$&'()*+,;= and %). Control characters, spaces, quotes, backslashes and anything
// beyond ASCII are refused.
bool isLaunchableUrl(std::u16string_view url);

}
