#include "game/frontend/promo/LinkRules.h"

namespace promo {

namespace {

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isUnreserved(char16_t c)
{
    return isAsciiAlnum(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isUrlCharacter(char16_t c)
{
    return isAsciiAlnum(c) || std::u16string_view(u"-._~:/?#[]@!$&'()*+,;=%").find(c) != std::u16string_view::npos;
}

bool startsWithIgnoringCase(std::u16string_view s, std::u16string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

}

bool isSafeLink(std::u16string_view link)
{
    if (link.empty() || link.size() > kMaxLinkLength || link.front() == u'-')
        return false;
    for (char16_t c : link) {
        if (!isUrlCharacter(c))
            return false;
    }
    size_t rest;
    if (startsWithIgnoringCase(link, u"https://"))
        rest = 8;
    else if (startsWithIgnoringCase(link, u"http://"))
        rest = 7;
    else
        return false;
    std::u16string_view authority = link.substr(rest);
    authority = authority.substr(0, authority.find_first_of(u"/?#"));
    if (authority.find(u'@') != std::u16string_view::npos)
        return false;
    size_t colon = authority.rfind(u':');
    size_t bracket = authority.rfind(u']'); // an IPv6 address keeps its colons inside brackets
    std::u16string_view host = authority;
    if (colon != std::u16string_view::npos && (bracket == std::u16string_view::npos || colon > bracket))
        host = authority.substr(0, colon);
    return !host.empty();
}

std::u16string percentEncode(std::u16string_view value)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    auto byte = [&](uint32_t b) {
        out.push_back(u'%');
        out.push_back(kHex[(b >> 4) & 0xF]);
        out.push_back(kHex[b & 0xF]);
    };
    for (size_t i = 0; i < value.size(); ++i) {
        char32_t c = value[i];
        if (c < 0x80 && isUnreserved(static_cast<char16_t>(c))) {
            out.push_back(static_cast<char16_t>(c));
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (value[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            byte(c);
        } else if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}
