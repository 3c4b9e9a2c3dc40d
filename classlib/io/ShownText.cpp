/*
 * Makes UTF-8 text fit for a log line. printablePieces splits it into well-formed characters and
 * \xNN escapes for invalid bytes, C0 controls, DEL and C1 controls. shownText joins the pieces
 * whole, and when they exceed limit keeps a head and a tail around "...". The UTF-16 overload
 * converts to UTF-8 first, and no piece is ever split, so an escape or a multibyte character is
 * shown whole or dropped.
 */
#include "classlib/io/ShownText.h"

#include "wince/Utf16.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tolv {

namespace {

// The text as printable pieces: each character as it is, or its escape.
std::vector<std::string> printablePieces(std::string_view utf8)
{
    std::vector<std::string> pieces;
    auto escape = [&](uint8_t byte) {
        char text[5];
        // Five bytes hold the four characters of \xNN and the terminating NUL.
        std::snprintf(text, sizeof text, "\\x%02x", byte);
        pieces.emplace_back(text);
    };
    auto continuation = [&](size_t at) { return at < utf8.size() && (static_cast<uint8_t>(utf8[at]) & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = static_cast<uint8_t>(utf8[i]);
        size_t length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1))
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2))
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3))
            length = 4;
        // Invalid lead bytes are escaped singly and the scan resumes at the next byte, so a lone
        // continuation byte becomes one escape.
        if (length == 0 || (length == 1 && (b < 0x20 || b == 0x7F))) {
            escape(b);
            ++i;
            continue;
        }
        // U+0080..U+009F: the C1 controls, which some terminals obey.
        if (length == 2 && b == 0xC2 && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
            escape(b);
            escape(static_cast<uint8_t>(utf8[i + 1]));
            i += 2;
            continue;
        }
        pieces.emplace_back(utf8.substr(i, length));
        i += length;
    }
    return pieces;
}

}

std::string shownText(std::string_view utf8, size_t limit)
{
    std::vector<std::string> pieces = printablePieces(utf8);
    size_t total = 0;
    for (const std::string& piece : pieces)
        total += piece.size();
    std::string shown;
    if (total <= limit) {
        for (const std::string& piece : pieces)
            shown += piece;
        return shown;
    }
    // The start and the end, which together say most about a name or a path.
    constexpr std::string_view kGap = "...";
    // A limit of 3 or less leaves no room for text and gives just "...".
    size_t room = limit > kGap.size() ? limit - kGap.size() : 0;
    // The head gets the odd byte: room 10 splits 5 and 5, room 7 splits 4 and 3.
    size_t headRoom = room - room / 2;
    size_t tailRoom = room / 2;
    size_t first = 0;
    while (first < pieces.size() && shown.size() + pieces[first].size() <= headRoom)
        shown += pieces[first++];
    std::string tail;
    size_t last = pieces.size();
    // last > first keeps the tail from reusing a piece already in the head.
    while (last > first && tail.size() + pieces[last - 1].size() <= tailRoom)
        tail.insert(0, pieces[--last]);
    // The result can fall short of limit when the next piece does not fit whole.
    return shown + std::string(kGap) + tail;
}

std::string shownText(std::u16string_view text, size_t limit)
{
    return shownText(std::string_view(wince::toUtf8(text)), limit);
}

}
