#pragma once
// Header text of the HTTP stand-in: the name-to-value maps (names compared without regard to
// ASCII case, so they sort case-insensitively and the first value of a name wins), the parse of
// a response's raw header text, and the checks a request header must pass before it is sent.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wince {

struct CaseInsensitiveLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

using HttpHeaderMap = std::map<std::u16string, std::u16string, CaseInsensitiveLess>;

struct ParsedResponseHead {
    int32_t statusCode = -1;
    std::u16string statusText;
    HttpHeaderMap headers;
};

// Splits raw header text at '\n' into lines. The first line's second word is the status code
// (its leading digits, 0 when there are none), its third and later words joined by single
// spaces the status text. Every later line with a ':' is a header: the name before the first
// ':', the value after it without one leading space. A trailing '\r' is dropped from a line
// only when it is there.
ParsedResponseHead parseResponseHead(std::u16string_view raw);

// A header name is an HTTP token; a value holds no control characters (CR, LF and NUL above
// all) and nothing beyond one byte per character.
bool isHeaderName(std::u16string_view name);
bool isHeaderValue(std::u16string_view value);

// Bytes as ISO-8859-1, one character each, and back (characters above 0xFF give nothing).
std::u16string latin1ToUtf16(std::string_view bytes);
std::optional<std::string> utf16ToLatin1(std::u16string_view text);

}
