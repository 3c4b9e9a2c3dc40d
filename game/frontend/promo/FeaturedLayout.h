#pragma once
// The featured text's layout on the promotion screen: the one description the screen lays the
// descriptor's text out by (Bazaro::formatFeatured) and `bargen --check` checks it by
// (tools/builder/ArchiveCheck.h). Plain code with no dependence on the rest of the game, so that
// the tools include it too.
//
// The text (already upper-cased) is walked once. A line feed or a "\n" escape ends a line; before
// the first character it is skipped. Each character adds its glyph's width; a line that reaches
// the screen's width breaks at its last blank (the blank becomes the separator), or after the
// character when that is the blank itself. The screen shows nothing at all for a text it cannot
// lay out: a third line of its own, a character other than ' '..'z' (or the code 130), a line
// that reaches the width before any blank was laid out, or one that reaches it on the third line.

#include <cstdint>
#include <string>
#include <string_view>

namespace promo {

struct FeaturedLayout {
    std::u16string text;         // the lines as the screen draws them
    const char* fault = nullptr; // why the screen shows none of it; null when it is laid out
    char16_t character = 0;      // the character the font does not draw, for that fault
};

// glyphWidth(c): the width of character c in the promotion font (0 for a code without a glyph).
template<typename GlyphWidth>
FeaturedLayout layoutFeatured(std::u16string_view text, GlyphWidth glyphWidth, int32_t screenWidth, std::u16string_view separator)
{
    FeaturedLayout layout;
    std::u16string& out = layout.text;
    int32_t lines = 1;
    int32_t width = 0;
    // The place of the last blank laid out (0 for none), compared with the place in the text.
    size_t spaceAt = 0;
    int32_t widthAtSpace = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        bool lineEnd = c == 10;
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'N')) {
            lineEnd = true;
            ++i;
        }
        if (lineEnd) {
            if (out.empty())
                continue;
            if (++lines >= 3) {
                layout.fault = "has a third line";
                return layout;
            }
            out.push_back(10);
            width = 0;
            continue;
        }
        if ((c < 32 || c > 122) && c != 130) {
            layout.fault = "holds a character the promotion font does not draw";
            layout.character = c;
            return layout;
        }
        out.push_back(c);
        width += glyphWidth(c);
        if (c == 32) {
            spaceAt = out.size() - 1;
            widthAtSpace = width;
        }
        if (width >= screenWidth) {
            if (lines >= 3) {
                layout.fault = "runs past the screen's width on its third line";
                return layout;
            }
            if (spaceAt == i) {
                out += separator;
                width = 0;
            } else if (spaceAt == 0) {
                layout.fault = "has a line wider than the screen with no blank to break it at";
                return layout;
            } else {
                // The blank stays remembered: a later overflow with no new blank breaks at it
                // again, which changes nothing in the text but counts a line.
                out.replace(spaceAt, 1, separator);
                width -= widthAtSpace;
            }
            ++lines;
        }
    }
    return layout;
}

}
