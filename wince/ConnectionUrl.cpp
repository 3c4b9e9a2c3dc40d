#include "wince/ConnectionUrl.h"

#include <limits>

namespace wince {

namespace {

constexpr size_t kNone = std::u16string_view::npos;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isSchemeName(std::u16string_view scheme)
{
    if (scheme.empty() || !isAsciiLetter(scheme[0]))
        return false;
    for (char16_t c : scheme) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// Leading decimal digits, saturating at INT32_MAX; 0 when there are none.
int32_t leadingNumber(std::u16string_view text)
{
    int64_t value = 0;
    for (char16_t c : text) {
        if (!isAsciiDigit(c))
            break;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

// A port text is one to five digits naming 1..65535.
bool isPortText(std::u16string_view text)
{
    if (text.empty() || text.size() > 5)
        return false;
    for (char16_t c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    int32_t value = leadingNumber(text);
    return value >= 1 && value <= 65535;
}

}

bool isSafeRequestTarget(std::u16string_view text)
{
    for (char16_t c : text) {
        if (c <= 0x20 || c >= 0x7F || c == u'#' || c == u'\\')
            return false;
    }
    return true;
}

bool isSafeHostName(std::u16string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (char16_t c : host) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'-' && c != u'.')
            return false;
    }
    return host.front() != u'.' && host.front() != u'-';
}

ConnectionUrl splitConnectionUrl(std::u16string_view url)
{
    ConnectionUrl parts;
    size_t separator = url.find(u"://");
    if (separator == kNone) {
        parts.problem = "no \"://\"";
        return parts;
    }
    parts.hasSeparator = true;
    parts.scheme = url.substr(0, separator);

    size_t hostStart = separator + 3;
    size_t slash = url.find(u'/', hostStart);
    if (slash == kNone)
        slash = url.size();
    // A ':' counts only before the first '/': one inside the path is part of the path.
    size_t colon = url.find(u':', hostStart);
    if (colon != kNone && colon > slash)
        colon = kNone;
    std::u16string_view portText;
    if (colon == kNone) {
        parts.host = url.substr(hostStart, slash - hostStart);
    } else {
        parts.host = url.substr(hostStart, colon - hostStart);
        portText = url.substr(colon + 1, slash - colon - 1);
        parts.port = leadingNumber(portText);
    }

    size_t question = slash < url.size() ? url.find(u'?', slash) : kNone;
    if (question == kNone) {
        parts.path = url.substr(slash);
    } else {
        parts.path = url.substr(slash, question - slash);
        parts.query = std::u16string(url.substr(question));
    }

    if (!isSchemeName(parts.scheme))
        parts.problem = "bad scheme";
    else if (!isSafeHostName(parts.host))
        parts.problem = "bad host name";
    else if (colon != kNone && !isPortText(portText))
        parts.problem = "bad port";
    else if (!isSafeRequestTarget(parts.path) || (parts.query && !isSafeRequestTarget(*parts.query)))
        parts.problem = "bad character in path or query";
    return parts;
}

}
