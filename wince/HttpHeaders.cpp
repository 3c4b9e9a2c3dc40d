/*
 * Parses HTTP header text held as UTF-16 and checks names and values before they are sent. Lines
 * and words are split as string views into the raw text, and are copied only when they are stored
 * in the result. Header names sort with ASCII case folded, so a map using CaseInsensitiveLess
 * treats names that differ only in case as one key.
 */
#include "wince/HttpHeaders.h"

#include <vector>

namespace wince {

namespace {

char16_t asciiLower(char16_t c)
{
    // Only ASCII letters are folded; other characters compare as they are.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

std::u16string_view withoutTrailingCr(std::u16string_view line)
{
    if (!line.empty() && line.back() == u'\r')
        line.remove_suffix(1);
    return line;
}

// n separators give n + 1 parts, including empty ones. For example, "a\n" gives "a" and "".
std::vector<std::u16string_view> splitAt(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Leading digits (at most nine, so the value fits), 0 when there are none.
int32_t leadingDigits(std::u16string_view text)
{
    int32_t value = 0;
    size_t i = 0;
    // The limit of nine digits keeps the value at most 999999999, inside int32_t. For example,
    // "404x" gives 404.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i < 9; ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

}

bool CaseInsensitiveLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = asciiLower(a[i]);
        char16_t y = asciiLower(b[i]);
        if (x != y)
            return x < y;
    }
    // When one name is a prefix of the other, the shorter name sorts first.
    return a.size() < b.size();
}

ParsedResponseHead parseResponseHead(std::u16string_view raw)
{
    ParsedResponseHead head;
    // Empty text leaves statusCode at -1; so does a first line with fewer than two words.
    if (raw.empty())
        return head;
    std::vector<std::u16string_view> lines = splitAt(raw, u'\n');
    std::vector<std::u16string_view> words = splitAt(withoutTrailingCr(lines[0]), u' ');
    if (words.size() >= 2)
        head.statusCode = leadingDigits(words[1]);
    // For example, "HTTP/1.1 200 Not Found\r" gives code 200 and text "Not Found". Runs of spaces
    // yield empty words, so the text keeps the same number of spaces.
    for (size_t i = 2; i < words.size(); ++i) {
        if (i > 2)
            head.statusText += u' ';
        head.statusText += words[i];
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        std::u16string_view line = withoutTrailingCr(lines[i]);
        size_t colon = line.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        std::u16string_view value = line.substr(colon + 1);
        if (!value.empty() && value.front() == u' ')
            value.remove_prefix(1);
        // emplace does not overwrite an existing key, so a repeated name keeps its first value.
        head.headers.emplace(std::u16string(line.substr(0, colon)), std::u16string(value));
    }
    return head;
}

bool isHeaderName(std::u16string_view name)
{
    static constexpr std::u16string_view kTokenSymbols = u"!#$%&'*+-.^_`|~";
    if (name.empty())
        return false;
    for (char16_t c : name) {
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || kTokenSymbols.find(c) != std::u16string_view::npos;
        if (!ok)
            return false;
    }
    return true;
}

bool isHeaderValue(std::u16string_view value)
{
    for (char16_t c : value) {
        // A tab is allowed, and an empty value passes.
        if ((c < 0x20 && c != u'\t') || c == 0x7F || c > 0xFF)
            return false;
    }
    return true;
}

std::u16string latin1ToUtf16(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(byte)));
    return text;
}

std::optional<std::string> utf16ToLatin1(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) {
        // A single character above 0xFF rejects the whole string.
        if (c > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

}
