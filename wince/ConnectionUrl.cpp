/*
 * Splits a connection URL by position alone: it finds the first "://", then the first '/' after
 * it, a ':' only if it comes before that slash, and a '?' only after it. Each part is copied out
 * of the input. The port goes through a digit reader that stops at the first non-digit and
 * saturates.
 */
#include "wince/ConnectionUrl.h"

#include <limits>

namespace wince {

namespace {

constexpr size_t kNone = std::u16string_view::npos;

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Leading decimal digits, saturating at INT32_MAX; 0 when there are none.
int32_t leadingNumber(std::u16string_view text)
{
    // Summing in 64 bits keeps value * 10 + digit from overflowing before the check below: the
    // largest value reached is INT32_MAX * 10 + 9.
    int64_t value = 0;
    for (char16_t c : text) {
        if (!isAsciiDigit(c))
            break;
        value = value * 10 + (c - u'0');
        // For example, "99999999999" gives 2147483647 as soon as the partial sum passes it, and
        // "80x" gives 80.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

}

ConnectionUrl splitConnectionUrl(std::u16string_view url)
{
    ConnectionUrl parts;
    size_t separator = url.find(u"://");
    if (separator == kNone)
        return parts;
    parts.hasSeparator = true;
    parts.scheme = url.substr(0, separator);

    // Adding 3 skips the "://" itself.
    size_t hostStart = separator + 3;
    size_t slash = url.find(u'/', hostStart);
    if (slash == kNone)
        slash = url.size();
    // A ':' counts only before the first '/': one inside the path is part of the path.
    size_t colon = url.find(u':', hostStart);
    if (colon != kNone && colon > slash)
        colon = kNone;
    if (colon == kNone) {
        parts.host = url.substr(hostStart, slash - hostStart);
    } else {
        parts.host = url.substr(hostStart, colon - hostStart);
        // For "h:80abc/x" the port text is "80abc", so the port is 80 and "abc" is dropped. For
        // "h:/" the port is 0.
        parts.port = leadingNumber(url.substr(colon + 1, slash - colon - 1));
    }

    size_t question = slash < url.size() ? url.find(u'?', slash) : kNone;
    if (question == kNone) {
        // When there is no '/', slash equals the size, so the path is empty.
        parts.path = url.substr(slash);
    } else {
        parts.path = url.substr(slash, question - slash);
        parts.query = std::u16string(url.substr(question));
    }
    return parts;
}

}
