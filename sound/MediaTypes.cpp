/*
 * Compares a runtime String with an ASCII name by converting the String to UTF-16 and matching
 * each unit after folding A to Z into a to z. The lengths must agree before any unit is compared.
 */
#include "sound/MediaTypes.h"

#include "runtime/String.h"

#include <cstring>
#include <string>

namespace media {

namespace {

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool equalIgnoringCase(const std::u16string& text, const char* name)
{
    const size_t length = std::strlen(name);
    if (text.size() != length || length == 0)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // Each name byte is widened as unsigned, so bytes above 127 compare as U+0080..U+00FF and
        // are never folded.
        if (lower(text[i]) != lower(static_cast<char16_t>(static_cast<unsigned char>(name[i]))))
            return false;
    }
    return true;
}

}

bool sameMediaType(String* type, const char* name)
{
    return type && equalIgnoringCase(type->toU16String(), name);
}

bool sameControlName(String* name, const char* control)
{
    return name && equalIgnoringCase(name->toU16String(), control);
}

}
