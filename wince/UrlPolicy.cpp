#include "wince/UrlPolicy.h"

namespace wince {

namespace {

bool isUrlCharacter(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return std::u16string_view(u"-._~:/?#[]@!$&'()*+,;=%").find(c) != std::u16string_view::npos;
}

char16_t lower(char16_t c)
{
    // Only ASCII letters are folded, so each prefix passed in must already be lowercase.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool startsWithIgnoringCase(std::u16string_view s, std::u16string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(s[i]) != prefix[i])
            return false;
    }
    return true;
}

// The host of "user@host:port": what lies between an optional "user@" and an optional ":port".
bool hasHost(std::u16string_view authority)
{
    // Example: "user@[::1]:8080" drops "user@", then the last colon lies after ']' so ":8080"
    // goes, leaving "[::1]"; "example.com:" leaves "example.com", while "user@" or ":80" leaves
    // nothing and is refused.
    size_t at = authority.rfind(u'@');
    std::u16string_view host = at == std::u16string_view::npos ? authority : authority.substr(at + 1);
    size_t colon = host.rfind(u':');
    size_t bracket = host.rfind(u']'); // the colons of an IPv6 address lie inside brackets
    if (colon != std::u16string_view::npos && (bracket == std::u16string_view::npos || colon > bracket))
        host = host.substr(0, colon);
    return !host.empty();
}

}

bool isLaunchableUrl(std::u16string_view url)
{
    if (url.empty() || url.size() > maxLinkLength)
        return false;
    for (char16_t c : url) {
        if (!isUrlCharacter(c))
            return false;
    }
    size_t rest;
    if (startsWithIgnoringCase(url, u"http://"))
        rest = 7;
    else if (startsWithIgnoringCase(url, u"https://"))
        rest = 8;
    else
        return false;
    std::u16string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of(u"/?#"));
    return hasHost(authority);
}

}
