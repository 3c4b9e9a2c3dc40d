/*
 * Converts UTF-16 text to UTF-8: toUtf8 joins each surrogate pair into one code point and append
 * writes every code point as one to four bytes.
 */
#include "wince/Utf16.h"

namespace wince {

namespace {

// The byte count follows the code point's range; for example U+00E9 becomes 0xC3 0xA9 (0xC0 |
// 0x03, 0x80 | 0x29).
void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    // One byte per unit fits ASCII text exactly; longer characters grow the string.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A high unit followed by a low one is one code point; for example D83D DE00 gives 0x10000
        // + 0xF400 + 0x200 = 0x1F600.
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            // A surrogate without its partner becomes U+FFFD, three bytes.
            append(out, 0xFFFD);
        } else {
            append(out, u);
        }
    }
    return out;
}

}
