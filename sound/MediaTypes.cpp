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
        if (lower(text[i]) != lower(static_cast<char16_t>(static_cast<unsigned char>(name[i]))))
            return false;
    }
    return true;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

}

bool sameMediaType(String* type, const char* name)
{
    if (!type)
        return false;
    std::u16string text = type->toU16String();
    const size_t parameters = text.find(u';');
    if (parameters != std::u16string::npos)
        text.resize(parameters);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return equalIgnoringCase(text.substr(begin, end - begin), name);
}

bool sameControlName(String* name, const char* control)
{
    return name && equalIgnoringCase(name->toU16String(), control);
}

}
