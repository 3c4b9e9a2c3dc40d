#include "game/frontend/promo/LinkRules.h"

namespace promo {

namespace {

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

// C0 and C1 controls and DEL: CR and LF among them could start another line wherever the link
// is written down.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}

bool isSafeLink(std::u16string_view link)
{
    if (link.size() > kMaxLinkLength)
        return false;
    if (!startsWithIgnoringCase(link, u"http:") && !startsWithIgnoringCase(link, u"https:"))
        return false;
    for (char16_t c : link) {
        if (isControl(c))
            return false;
    }
    return true;
}

}
