// The promotion screen's bitmap font: glyph records from its resource file, measuring and
// drawing texts with line escapes and anchors, line breaking and wrapping to page widths, the
// one-time preparation of the loaded texts, and the featured text from the properties.

#include "game/frontend/promo/Bazaro.h"

#include "game/frontend/promo/BazaroText.h"
#include "game/frontend/promo/FeaturedLayout.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

#include <algorithm>
#include <vector>

namespace sc = tolv::sc;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

namespace {

// Up to ten line widths are kept per text; walkText ends at most nine lines, so ten is enough for
// any text.
constexpr int32_t kMaxMeasuredLines = 10;
constexpr int32_t kTopLeft = 20;

// The advance of character c without letter spacing; a character beyond the glyph table measures
// 0.
int32_t glyphWidth(int32_t c)
{
    return Bazaro::glyphField(c, Bazaro::glyphW);
}

// One pass over a text's characters with the line escapes: `glyph(c)` for each drawn character,
// `lineEnd(i)` for each of the first nine line ends (i: index of the character that ended it).
template<typename Glyph, typename LineEnd>
void walkText(const std::u16string& text, Glyph glyph, LineEnd lineEnd)
{
    int32_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Past the ninth break, a line feed is not a break: it falls through and is drawn as a
        // glyph like any other character, and a backslash-N beyond the ninth break draws the N.
        if (c == 10 && breaks < 9) {
            ++breaks;
            lineEnd(i);
        } else if (c == u'\\') {
            // A backslash is never drawn itself: it escapes the next character, and a trailing
            // backslash ends the walk.
            if (++i >= text.size())
                break;
            if (text[i] == u'N' && breaks < 9) {
                ++breaks;
                lineEnd(i);
            } else {
                glyph(text[i], i);
            }
        } else if (c != 0 && c != 1) {
            glyph(c, i);
        }
    }
}

}

int32_t Bazaro::glyphField(int32_t ch, int32_t fieldOffset)
{
    ByteArray* table = glyphTable;
    // A character without a record is drawn as nothing, zero wide.
    if (!table || ch < 0 || ch >= glyphCount)
        return 0;
    // Records are 4 bytes, or 6 when wideGlyphs is 2; in that case the fields at offsets 0 and 2
    // are 16-bit little-endian. Example: character 5 in wide mode, offset 2, reads bytes 32 and
    // 33.
    int32_t record = wideGlyphs == 2 ? 6 : 4;
    int32_t at = ch * record + fieldOffset;
    if (wideGlyphs == 2 && (fieldOffset == 0 || fieldOffset == 2))
        return (table->get(at) & 0xFF) | ((table->get(at + 1) & 0xFF) << 8);
    return table->get(at) & 0xFF;
}

void Bazaro::measureText(String* text)
{
    // drawText clears measureOnly itself, so the flag only ever lasts for this one call.
    measureOnly = true;
    drawText(text, nullptr, screenWidth, 0, 0, kTopLeft);
}

void Bazaro::drawText(String* textString, Graphics* g, int32_t maxWidth, int32_t x, int32_t y, int32_t anchor)
{
    if (!lineWidths)
        lineWidths = IntArray::create(kMaxMeasuredLines);
    IntArray* widths = lineWidths;
    if (!textString || !widths) {
        measureOnly = false;
        return;
    }
    std::u16string text = textString->toU16String();
    int32_t spacing = letterSpacing;
    // Two extra pixels between lines on screens narrower than 177 pixels, only while the current
    // entry's kind is 4.
    int32_t extraGap = screenWidth < 177 && entryKind(currentEntry) == 4 ? 2 : 0;
    int32_t line = 0;
    int32_t widest = 0;
    widths->set(0, 0);
    // Each glyph added its width plus the spacing, so the last spacing is taken off when a line
    // ends. Example: glyphs 5 and 6 wide with spacing 1 give 6 + 7 - 1 = 12.
    auto closeLine = [&] {
        int32_t w = widths->get(line) - spacing;
        widths->set(line, w);
        widest = std::max(widest, w);
    };
    walkText(
        text, [&](char16_t c, size_t) { widths->set(line, widths->get(line) + glyphWidth(c) + spacing); },
        [&](size_t) {
            closeLine();
            ++line;
            widths->set(line, 0);
        });
    closeLine();
    textWidth = widest;
    // Example: three lines of 10-pixel glyphs with a gap of 2 give 3 * 10 + 2 * 2 = 34.
    textHeight = (line + 1) * glyphHeight + extraGap * line;
    // Measuring stops here with textWidth and textHeight set; nothing is drawn and no clip is
    // touched.
    if (measureOnly) {
        measureOnly = false;
        return;
    }
    if (!g)
        return;

    // The anchors are the MIDP Graphics constants: 32 bottom, 2 vertical centre, 8 right, 1
    // horizontal centre; top and left need no shift.
    int32_t y0 = y + extraGap * line / 2;
    if (anchor & 32)
        y0 -= textHeight;
    else if (anchor & 2)
        y0 -= textHeight / 2;
    int32_t sw = screenWidth;
    int32_t sh = screenHeight;
    g->setClip(0, 0, sw, sh);
    ObjectArray* fonts = fontImages;
    Image* font = fonts ? static_cast<Image*>(fonts->get(fontIndex)) : nullptr;
    int32_t fontW = imageWidth(font);
    int32_t fontH = imageHeight(font);
    // Half of a space's advance, used to keep a line centred when a space sits next to its break.
    int32_t spaceShift = (glyphWidth(32) + spacing) / 2;
    int32_t drawLine = 0;
    auto lineStart = [&] {
        int32_t x0 = x;
        if (anchor & 8)
            x0 -= widths->get(drawLine);
        else if (anchor & 1)
            x0 -= widths->get(drawLine) / 2;
        return x0;
    };
    int32_t x0 = lineStart();
    bool skipSpace = false;
    walkText(
        text,
        [&](char16_t c, size_t) {
            if (skipSpace) {
                skipSpace = false;
                if (c == 32)
                    return;
            }
            int32_t gx = glyphField(c, glyphX);
            int32_t gy = glyphField(c, glyphY);
            int32_t gw = glyphField(c, glyphW);
            int32_t gh = glyphField(c, glyphH);
            // A record that points outside the font picture is skipped, not drawn.
            if (font && gw > 0 && gh > 0 && gx + gw <= fontW && gy + gh <= fontH) {
                // Each glyph is clipped to its own cell, with the clip's origin kept on the
                // screen, so drawRegion shows only that glyph out of the font picture.
                g->setClip(std::max(x0, 0), std::max(y0, 0), std::min(gw, sw), std::min(gh, sh));
                g->drawRegion(font, gx, gy, gw, gh, 0, x0, y0, kTopLeft);
            }
            // The pen advances even when the glyph was skipped, so drawn positions agree with the
            // widths measured above.
            x0 += gw + spacing;
        },
        [&](size_t i) {
            // Lines are drawn one pixel closer than textHeight counts them.
            y0 += glyphHeight + extraGap - 1;
            ++drawLine;
            x0 = lineStart();
            // A space two characters before the break shifts the next line left by half a space; a
            // space just after the break shifts it right and is not drawn.
            if (i >= 2 && text[i - 2] == 32)
                x0 -= spaceShift;
            if (i + 1 < text.size() && text[i + 1] == 32) {
                x0 += spaceShift;
                skipSpace = true;
            }
        });
    g->setClip(0, 0, sw, sh);
    // Every call resets the font to 1, so a caller wanting another font must set fontIndex before
    // each call.
    fontIndex = 1;
}

void Bazaro::drawTextId(int32_t id, Graphics* g, int32_t x, int32_t y, int32_t anchor)
{
    drawText(getText(id), g, screenWidth, x, y, anchor);
}

ShortArray* Bazaro::lineBreak(String* textString, int32_t maxWidth, bool pipes)
{
    ShortArray* table = lineTable;
    if (!table)
        table = lineTable = ShortArray::create(2 * kMaxLines + 2);
    if (!table)
        return nullptr;
    table->set(0, 0);
    std::u16string text = textString ? textString->toU16String() : std::u16string();
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t space = glyphWidth(32);
    const int32_t spacing = letterSpacing;
    int32_t lines = 0;
    bool full = false;
    // Entry (end, width); a text that needs more than the table's 24 lines keeps the first 24.
    auto add = [&](int32_t end, int32_t width) {
        if (lines >= kMaxLines) {
            if (!full)
                tolv::log("Bazaro::lineBreak: a text needs more than %d lines; the rest is left out", kMaxLines);
            full = true;
            return;
        }
        table->set(1 + 2 * lines, static_cast<int16_t>(end));
        table->set(2 + 2 * lines, static_cast<int16_t>(width));
        ++lines;
    };
    int32_t width = 0;
    int32_t word = 0;
    int32_t p = 0;
    int32_t previous = 0;
    int32_t widthAtP = 0;        // the line's width before the space at p
    int32_t widthAtPrevious = 0; // the same for the previous opportunity
    bool previousInLine = false; // the previous opportunity lies in the current line
    bool pInLine = false;
    bool breakable = false;
    int32_t lineStart = 0;
    auto newLine = [&](int32_t start) {
        width = 0;
        word = 0;
        lineStart = start;
        pInLine = false;
        previousInLine = false;
    };
    auto spacesEndingAt = [&](int32_t at) {
        int32_t n = 0;
        while (at - n >= lineStart && at - n >= 0 && text[at - n] == 32)
            ++n;
        return n;
    };
    int32_t i = 0;
    while (i < length && !full) {
        char16_t c = text[i];
        if (c == 32) {
            previous = p;
            widthAtPrevious = widthAtP;
            previousInLine = pInLine;
            widthAtP = width;
            width += space;
            p = i;
            pInLine = true;
            breakable = true;
            word = 0;
            // The space is the second-last character, and the final character would overflow while
            // an earlier opportunity is in the line.
            if (i == length - 2 && previousInLine && width + glyphWidth(text[length - 1]) > maxWidth) {
                // The last word does not go down alone: the word before it joins it on the
                // next line. The first line's width ends before the space it breaks at, and the
                // next line starts with what was measured after that space.
                int32_t moved = width - widthAtPrevious - space;
                add(previous + 1, widthAtPrevious);
                newLine(previous + 1);
                width = moved;
                ++i;
                continue;
            }
            if (width <= maxWidth) {
                ++i;
                continue;
            }
            breakable = false;
            // The line's width leaves out the run of spaces it ends on.
            width -= space * spacesEndingAt(p);
            int32_t run = 0;
            while (p + run < length && text[p + run] == 32)
                ++run;
            if (run == 1 && i == length - 2 && previousInLine) {
                add(previous + 1, widthAtPrevious);
                newLine(previous + 1);
                i = previous + 1;
                continue;
            }
            // The line ends after the whole run of spaces at p, so the next line does not start
            // with spaces.
            int32_t at = p + run - 1;
            add(at + 1, width);
            newLine(at + 1);
            i = at + 1;
            continue;
        }
        if (c == u'|') {
            // Without pipes allowed, the first pipe ends the layout: the text after it gets no
            // line.
            if (!pipes)
                break;
            int32_t before = width;
            width += glyphWidth(c);
            p = i;
            pInLine = true;
            breakable = true;
            word = 0;
            // A pipe at the very start of a line is always accepted, so the re-examination after a
            // break before the pipe cannot loop.
            if (width <= maxWidth || i == lineStart) {
                widthAtP = before;
                ++i;
                continue;
            }
            // The line ends before the pipe; i is not advanced, so the pipe opens the new line.
            add(i, before);
            newLine(i);
            continue;
        }
        if (c == 10) {
            // The new line starts on the line feed itself; wrapLines skips that character when it
            // copies the next line.
            add(i, width);
            newLine(i);
            // A break opportunity before a line feed belongs to the line that ended: breaking
            // there again would go back into text already laid out.
            breakable = false;
            ++i;
            continue;
        }
        int32_t w = glyphWidth(c) + spacing;
        width += w;
        word += w;
        // With no opportunity since the last break, a word wider than maxWidth stays on one
        // overflowing line.
        if (width <= maxWidth || !breakable) {
            ++i;
            continue;
        }
        breakable = false;
        // A break at a pipe keeps the pipe's width in the line, since spacesEndingAt finds no
        // space there; the word after p is measured again from p + 1.
        int32_t kept = width - word - space * spacesEndingAt(p);
        add(p + 1, kept);
        newLine(p + 1);
        i = p + 1;
    }
    // A text that ends on a line feed or is empty adds no final line of width 0.
    if (width != 0 && !full)
        add(i < length ? i : length, width);
    table->set(0, static_cast<int16_t>(lines));
    return table;
}

String* Bazaro::insertBreakHints(String* textString)
{
    std::u16string text = promo::textOf(textString);
    std::u16string out;
    for (char16_t c : text) {
        // Character 8 marks a break opportunity and becomes a pipe; a line feed becomes a space,
        // so hinted texts break only by width and pipes.
        if (c == 8) {
            out.push_back(u'|');
            continue;
        }
        out.push_back(c == 10 ? u' ' : c);
        // A pipe follows each fullwidth comma, exclamation mark, question mark, semicolon and
        // colon, so text without spaces can break after its punctuation.
        if (c == 0xFF0C || c == 0xFF01 || c == 0xFF1F || c == 0xFF1B || c == 0xFF1A)
            out.push_back(u'|');
    }
    String* context = contextName();
    String* hintContext = promo::constantString(sc::kPromoHintContext);
    // In the hint context, a text of more than five characters with no space and no pipe gets the
    // break hint inserted in its middle. Example: eight characters get it at index 4.
    if (context && hintContext && context->equals(hintContext) && out.find(u'|') == std::u16string::npos
        && out.find(u' ') == std::u16string::npos && out.size() > 5)
        out.insert(out.size() / 2, promo::constant(sc::kPromoBreakHint));
    return promo::stringOf(out);
}

String* Bazaro::wrapLines(String* textString, int32_t maxWidth, int32_t maxLines, bool hints)
{
    String* source = hints ? insertBreakHints(textString) : textString;
    std::u16string text = promo::textOf(source);
    // Pipes count as break points only when hints were inserted; otherwise the first pipe cuts the
    // text.
    ShortArray* table = lineBreak(source, maxWidth, hints);
    std::u16string result = promo::constant(sc::kEmptyText);
    std::u16string separator = promo::constant(sc::kLineSeparator);
    int32_t lines = table ? table->get(0) : 0;
    size_t start = 0;
    for (int32_t k = 0; k < lines; ++k) {
        size_t end = std::min<size_t>(static_cast<uint16_t>(table->get(1 + 2 * k)), text.size());
        if (k >= 1) {
            // The text so far is trimmed before each separator; the last line added is not
            // trimmed.
            result = promo::trimmed(result);
            // Only the first maxLines lines are kept; the rest of the table is ignored.
            if (k == maxLines)
                return promo::stringOf(result);
            result += separator;
        }
        if (start < text.size() && text[start] == 10 && k >= 1)
            ++start;
        if (end > start)
            result.append(text, start, end - start);
        // Starts never move backwards, so an end below the current start copies nothing.
        start = std::max(start, end);
    }
    return promo::stringOf(result);
}

String* Bazaro::stripSeparators(String* textString)
{
    std::u16string text = promo::textOf(textString);
    text.erase(std::remove(text.begin(), text.end(), u'|'), text.end());
    return promo::stringOf(text);
}

void Bazaro::prepareTexts()
{
    ObjectArray* all = texts;
    if (!all)
        return;
    int32_t base = textBase;
    int32_t sw = screenWidth;
    // Narrow texts leave room for user-interface image 12 (the back key's picture) on each side
    // and 8 pixels more.
    int32_t narrow = sw - 2 * imageWidth(uiImage(12)) - 8;
    // Example: a 240-pixel portrait screen with image 5 16 pixels wide gives 240 - 48 = 192;
    // landscape takes another 8.
    int32_t listW = sw - 3 * imageWidth(uiImage(5)) - (sw > screenHeight ? imageWidth(uiImage(5)) / 2 : 0);
    // Both lists' texts are wrapped beside the first image of the list shown last (list 0
    // before any list page was shown).
    ObjectArray* lists = listImages;
    ObjectArray* shownImages = lists ? static_cast<ObjectArray*>(lists->get(currentList)) : nullptr;
    Image* firstImage = shownImages && shownImages->count() > 0 ? static_cast<Image*>(shownImages->get(0)) : nullptr;
    for (int32_t id = 0; id < all->count(); ++id) {
        String* text = static_cast<String*>(all->get(id));
        if (!text)
            continue;
        int32_t width;
        int32_t lines = 3;
        if (id == base + 3 || id == base + 5 || id == base + 9) {
            width = narrow;
            lines = 2;
        } else if (id == base) {
            Image* catalogue = entryImage(catalogueEntry);
            width = catalogue ? imageWidth(catalogue) / 2 : sw;
        } else if (id < base) {
            width = sw;
        } else if (id >= base + 14 && id <= lastTextB) {
            // List texts also lose sw / 100 pixels on each side. Example: 192 - 2 * 2 - 32 for a
            // 32-pixel first image gives 156.
            width = listW - 2 * (sw / 100) - imageWidth(firstImage);
        } else {
            continue;
        }
        String* wrapped = wrapLines(text, width, lines, true);
        // Each text is replaced in place, so a second run would wrap the already wrapped texts
        // again. The pipes steered the breaks and are removed before display.
        all->set(id, stripSeparators(wrapped));
    }
}

void Bazaro::formatFeatured()
{
    String* raw = featuredText;
    if (!raw)
        return;
    // An empty featured text is dropped, not laid out.
    if (raw->length() == 0) {
        featuredText = nullptr;
        return;
    }
    String* upperString = raw->toUpperCase();
    const promo::FeaturedLayout layout
        = promo::layoutFeatured(promo::textOf(upperString), glyphWidth, screenWidth, promo::constant(sc::kLineSeparator));
    if (layout.fault) {
        featuredText = nullptr;
        return;
    }
    String* result = promo::stringOf(layout.text);
    // The laid-out text is kept only if it also passes the link check with flags 7.
    featuredText = isValidLink(result, 7) ? result : nullptr;
}
