/*
 * Converts between pool constants, managed Strings and C++ UTF-16 text. A null String or a missing
 * constant becomes empty text. Also provides Java-style trimming and upper-casing, which return
 * changed copies.
 */
#include "game/frontend/promo/BazaroText.h"

#include "runtime/StaticClass.h"
#include "runtime/String.h"

namespace promo {

String* constantString(int32_t n)
{
    return StaticClass::stringConstant(n);
}

std::u16string constant(int32_t n)
{
    String* s = StaticClass::stringConstant(n);
    return s ? s->toU16String() : std::u16string();
}

std::u16string textOf(String* s)
{
    return s ? s->toU16String() : std::u16string();
}

String* stringOf(std::u16string_view text)
{
    return tolv::newString(text);
}

std::u16string trimmed(std::u16string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] <= 32)
        ++begin;
    while (end > begin && s[end - 1] <= 32)
        --end;
    return std::u16string(s.substr(begin, end - begin));
}

std::u16string upper(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out) {
        // Latin-1 lower-case letters sit 32 above their capitals, e.g. 0xE9 becomes 0xC9; 0xF7 and
        // 0xFF fall outside because no capital lies 32 below them.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 32);
    }
    return out;
}

}
