// Sprite fonts: the character map, the metrics, measuring and drawing text with its markup, pages
// of lines, and line wrapping.

#include "game/sprites/ASprite.h"
#include "game/sprites/CharMapLayout.h"
#include "game/sprites/TextProbe.h"

#include "game/base/Profiler.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringBuffer.h"
#include "runtime/StringConstants.h"

#include <algorithm>
#include <string>

namespace {

// Lays out and draws text with a sprite used as a font, with one frame per glyph. setCharMap
// builds hash buckets of (character, frame) pairs that mapChar searches. initFontMetrics reads the
// top offset, height and line spacing from frame 0's frame modules, and each glyph's advance is
// the x of its first frame module. measureText, drawText and wrapText walk the inline markup:
// backslash codes, code 1 for palette, code 2 for frame and '$' for a kIndent-pixel indent.
// drawText and measureText read the textStart and textEnd window, which drawTextPage sets per line
// and resets to -1, and wrapText fills the shared lineBreaks table that wrapTextToString joins
// into one string.
constexpr int32_t kIndent = 23;
constexpr char16_t kMarkup = u'\\';
constexpr char16_t kPaletteCode = 1;
constexpr char16_t kFrameCode = 2;
constexpr int32_t kRestorePalette = 255;

// The units of a text: a copy, so that drawing (which may allocate) never holds a body pointer.
std::u16string unitsOf(String* s, CharArray* chars)
{
    if (s)
        return std::u16string(s->units(), static_cast<size_t>(s->length()));
    std::u16string out;
    for (int32_t i = 0; i < chars->count(); ++i)
        out.push_back(chars->get(i));
    return out;
}

// The same copy for the text that is measured and drawn every frame (the race's HUD): a text of
// up to kInlineUnits units goes onto the stack, so drawing it allocates nothing; a longer one
// into a string.
class TextUnits {
public:
    // Up to 256 units go into m_inline; a longer text is written into m_long after sizing it. s is
    // used when it is non-null, and chars otherwise.
    TextUnits(String* s, CharArray* chars)
    {
        const size_t n = static_cast<size_t>(s ? s->length() : chars->count());
        char16_t* out = m_inline;
        if (n > kInlineUnits) {
            m_long.resize(n);
            out = m_long.data();
        }
        if (s)
            std::copy_n(s->units(), n, out);
        else
            for (size_t i = 0; i < n; ++i)
                out[i] = chars->get(static_cast<int32_t>(i));
        m_units = out;
        m_size = n;
    }
    // Copying is deleted because m_units may point into the object's own m_inline, which a copy
    // would still point at.
    TextUnits(const TextUnits&) = delete;
    TextUnits& operator=(const TextUnits&) = delete;

    size_t size() const { return m_size; }
    char16_t operator[](size_t i) const { return m_units[i]; }

private:
    static constexpr size_t kInlineUnits = 256;
    char16_t m_inline[kInlineUnits];
    std::u16string m_long;
    const char16_t* m_units = m_inline;
    size_t m_size = 0;
};

// The unit after a markup lead-in; a lead-in that ends the text is followed by nothing (0).
template<typename Text>
char16_t unitAfter(const Text& text, size_t i) { return i + 1 < text.size() ? text[i + 1] : 0; }

}

// Rebuilds the character map from map, or clears it when map is null or its layout has a fault,
// and in each case reads the metrics again. Bucket b holds its header pair (map entries 1 + 2b and
// 2 + 2b) and then the pairs of its block, 1 + blockPairs[b] pairs in all.
void ASprite::setCharMap(ShortArray* map, const std::string& name)
{
    // The old buckets are dropped first, so a rejected map leaves no map, and mapChar then answers
    // frame 1 for every character.
    charMapBuckets = nullptr;
    charMapBucketCount = 0;
    if (!map) {
        initFontMetrics();
        return;
    }
    auto at = [map](int32_t i) { return static_cast<int32_t>(map->get(i)); };
    const CharMapLayout layout = readCharMapLayout(map->count(), at);
    if (!layout.fault.empty()) {
        tolv::log("ASprite::setCharMap(): %s: %s; the font has no map\n", name.c_str(), layout.fault.c_str());
        initFontMetrics();
        return;
    }
    for (const std::string& skipped : layout.skipped)
        tolv::log("ASprite::setCharMap(): %s: %s; the rest of the map is read\n", name.c_str(), skipped.c_str());
    const int32_t n = layout.buckets;
    ObjectArray* buckets = ObjectArray::create(n);
    if (!buckets)
        return;
    // Characters the map gives a frame this font does not have: each draws nothing.
    int32_t missing = 0;
    int32_t firstMissing = -1;
    // note counts the pairs whose frame the font lacks and remembers the first one, for the single
    // log line below.
    auto note = [&](int32_t pair) {
        if (hasFrame(at(pair + 1)))
            return;
        if (missing++ == 0)
            firstMissing = pair;
    };
    // Only the first firstPairs buckets are filled; the rest stay null, and mapChar answers 1 for
    // characters that hash there.
    for (int32_t b = 0; b < layout.firstPairs; ++b) {
        const int32_t pairs = layout.blockPairs[static_cast<size_t>(b)];
        ShortArray* bucket = ShortArray::create(2 + 2 * pairs);
        if (!bucket)
            return;
        bucket->set(0, map->get(1 + 2 * b));
        bucket->set(1, map->get(2 + 2 * b));
        note(1 + 2 * b);
        const int32_t block = layout.blockAt[static_cast<size_t>(b)];
        for (int32_t i = 0; i < pairs; ++i) {
            bucket->set(2 + 2 * i, map->get(block + 2 * i));
            bucket->set(3 + 2 * i, map->get(block + 2 * i + 1));
            note(block + 2 * i);
        }
        buckets->set(b, bucket);
    }
    charMapBuckets = buckets;
    charMapBucketCount = static_cast<int16_t>(n);
    if (missing > 0)
        tolv::log("ASprite::setCharMap(): %s: the map gives %d characters a frame past the font's %d frames (the first: character %d, "
                  "frame %d); they draw nothing\n",
                  name.c_str(), missing, getFrameCount(), at(firstMissing), at(firstMissing + 1));
    initFontMetrics();
}

bool ASprite::hasFrame(int32_t frame) { return frame >= 0 && frame < getFrameCount(); }

// Gives the table index of frame module i of frame, or -1 when the frame or a table is missing or
// the index falls outside the x or y table. The index is not checked against the frame's own
// module count.
int32_t ASprite::fmoduleAt(int32_t frame, int32_t i)
{
    if (!hasFrame(frame) || !frameFirstFModule || !fmoduleX || !fmoduleY)
        return -1;
    const int32_t j = frameFirstFModule->get(frame) + i;
    return j >= 0 && j < fmoduleX->count() && j < fmoduleY->count() ? j : -1;
}

// A missing frame advances 0.
int32_t ASprite::getCharAdvance(int32_t frame)
{
    const int32_t j = fmoduleAt(frame, 0);
    return j < 0 ? 0 : fmoduleX->get(j);
}

// Metric i is the y of frame module i of frame 0.
int32_t ASprite::metricY(int32_t i)
{
    const int32_t j = fmoduleAt(0, i);
    return j < 0 ? 0 : fmoduleY->get(j);
}

void ASprite::initFontMetrics()
{
    // The metrics are the y of frame module 0, 1 and 2 of frame 0, read from the frame-module
    // table as they stand (they may run on into the next frame's); one the table does not hold
    // reads 0.
    if (fmoduleAt(0, 2) < 0)
        tolv::log("ASprite::initFontMetrics(): the frame-module table does not hold frame 0's three metrics; the missing ones are 0\n");
    // Example: metric ys of -9, 3 and 5 give topOffset 9, fontHeight 12 and lineSpacing 2.
    topOffset = -metricY(0);
    fontHeight = topOffset + metricY(1);
    lineSpacing = metricY(2) - metricY(1);
    initSpaceAdvance();
}

void ASprite::initLineSpacing() { lineSpacing = metricY(2) - metricY(1); }
// Gives the same height as initFontMetrics: metric 1 minus metric 0.
void ASprite::initFontHeight() { fontHeight = metricY(1) - metricY(0); }
void ASprite::initSpaceAdvance() { spaceAdvance = getCharAdvance(mapChar(u' ')); }

// Scans bucket c modulo the bucket count for c's pair; with 16 buckets, 'A' (65) is looked up in
// bucket 1. A character the map lacks, and every character when there is no map, gets frame 1.
int32_t ASprite::mapChar(char16_t c)
{
    if (!charMapBuckets || charMapBucketCount < 1)
        return 1;
    ShortArray* bucket = static_cast<ShortArray*>(charMapBuckets->get(c % charMapBucketCount));
    if (!bucket)
        return 1;
    // Entries are signed: a character from 0x8000 up never matches.
    const int32_t code = c;
    for (int32_t i = 0; i + 1 < bucket->count(); i += 2) {
        if (bucket->get(i) == code)
            return bucket->get(i + 1);
    }
    return 1;
}

// Sets textWidth to the widest line and textHeight to the total height of the window, without
// drawing. It tracks bold, so each bold glyph adds 1, while palette codes and other backslash
// codes only skip their next unit.
void ASprite::measureText(String* s, CharArray* chars)
{
    if (!s && !chars)
        return;
    const TextUnits text(s, chars);
    textWidth = 0;
    textHeight = fontHeight;
    int32_t w = 0;
    bool b = bold;
    // A negative textEnd means the end of the text and a larger one is cut to the length; a
    // negative textStart starts at 0.
    const size_t end = textEnd < 0 ? text.size() : std::min<size_t>(static_cast<size_t>(textEnd.get()), text.size());
    for (size_t i = static_cast<size_t>(std::max<int32_t>(textStart, 0)); i < end; ++i) {
        const char16_t c = text[i];
        if (c == kMarkup) {
            if (unitAfter(text, i) == u'^')
                b = !b;
            ++i;
        } else if (c == kPaletteCode) {
            ++i;
        } else if (c == kFrameCode) {
            if (i + 1 < text.size())
                w += getCharAdvance(text[i + 1]) + (b ? 1 : 0);
            ++i;
        } else if (c == u'\n') {
            textWidth = std::max<int32_t>(textWidth, w);
            // Each line feed adds a spacing and a height: three lines measure 3 * fontHeight + 2 *
            // lineSpacing.
            textHeight += lineSpacing + fontHeight;
            w = 0;
        } else if (c == u' ') {
            w += spaceAdvance;
        } else if (c > 32) {
            w += getCharAdvance(mapChar(c)) + (b ? 1 : 0);
        }
    }
    textWidth = std::max<int32_t>(textWidth, w);
    if (textWidth > 0)
        textWidth -= charSpacing;
}

// Draws the window at (x, y), placed by anchor from the measured size, and applies the markup as
// it goes. Bold, underline and the palette stay as the text leaves them; restorePalette puts the
// palette from before the call back at the end.
void ASprite::drawText(javax_microedition_lcdui_Graphics* g, String* s, CharArray* chars, int32_t x, int32_t y, int32_t anchor, bool restorePalette)
{
    Profiler::profileBegin(StaticClass::stringConstant(tolv::sc::kTextProfileLabel));
    if (!s && !chars) {
        Profiler::profileEnd();
        return;
    }
    const TextUnits text(s, chars);
    // Frames are drawn topOffset below the anchored y, so y stands for the top of the text.
    y += topOffset;
    // Measures with the bold flag and the window as they stand before drawing.
    measureText(s, chars);
    if (anchor & javax_microedition_lcdui_Graphics::RIGHT)
        x -= textWidth;
    else if (anchor & javax_microedition_lcdui_Graphics::HCENTER)
        x -= textWidth >> 1;
    if (anchor & javax_microedition_lcdui_Graphics::BOTTOM)
        y -= textHeight;
    else if (anchor & javax_microedition_lcdui_Graphics::VCENTER)
        y -= textHeight >> 1;
    const int32_t x0 = x;
    if (restorePalette)
        savedPalette = currentPalette;
    bool indent = false;
    const int32_t underscore = mapChar(u'_');
    // A frame the font does not have (a map or a frame code may name any) draws nothing and
    // advances 0; the pen moves on as for any glyph.
    auto paintGlyph = [&](int32_t f, int32_t at) {
        if (hasFrame(f))
            paintFrame(g, f, at, y, 0, 0, 0);
    };
    // Underline centres the underscore frame under the glyph. Bold paints the glyph again one
    // pixel to the right and adds that pixel to the advance.
    auto glyph = [&](int32_t f) {
        paintGlyph(f, x);
        const int32_t advance = getCharAdvance(f);
        if (underline)
            paintGlyph(underscore, x + ((advance - getCharAdvance(underscore)) >> 1));
        if (bold) {
            x += 1;
            paintGlyph(f, x);
        }
        x += charSpacing + advance;
    };
    const size_t end = textEnd < 0 ? text.size() : std::min<size_t>(static_cast<size_t>(textEnd.get()), text.size());
    // The probe gets the window's units and, in layout mode, the line's screen position with the
    // Graphics translation added.
    if (text_probe::active() || text_probe::layoutActive()) {
        std::u16string line;
        for (size_t i = static_cast<size_t>(std::max<int32_t>(textStart, 0)); i < end; ++i)
            line.push_back(text[i]);
        text_probe::report(line);
        if (text_probe::layoutActive() && g)
            text_probe::reportLine({ line, this, currentPalette, x + g->getTranslateX(), y - topOffset + g->getTranslateY(), textWidth, textHeight });
    }
    // Drawing stops as soon as an exception is pending.
    for (size_t i = static_cast<size_t>(std::max<int32_t>(textStart, 0)); i < end && !tolv::exceptionPending(); ++i) {
        const char16_t c = text[i];
        if (c == kMarkup) {
            const char16_t n = unitAfter(text, i);
            ++i;
            // The unit after a backslash picks the effect: '_' toggles underline, '^' toggles
            // bold, and anything else selects a palette by its digit value, so '3' (51) gives
            // palette 3.
            if (n == u'_')
                underline = !underline;
            else if (n == u'^')
                bold = !bold;
            else if (n != 0)
                setPalette((n & 0xFF) - 48);
        } else if (c == u'$') {
            indent = !indent;
            // Each '$' toggles the indent and moves the pen 23 pixels right when the indent opens
            // and left when it closes.
            x += indent ? kIndent : -kIndent;
        } else if (c == kPaletteCode) {
            const int32_t p = unitAfter(text, i);
            ++i;
            // Code 1 with 255 returns to the palette saved by the last call made with
            // restorePalette; a number not below paletteCount is ignored.
            if (p == kRestorePalette)
                currentPalette = savedPalette;
            else if (p < paletteCount)
                setPalette(p);
        } else if (c == kFrameCode) {
            if (i + 1 < text.size())
                glyph(text[i + 1]);
            ++i;
        } else if (c == u' ') {
            if (underline)
                paintGlyph(underscore, x + ((spaceAdvance - getCharAdvance(underscore)) >> 1));
            x += spaceAdvance;
        } else if (c == u'\n') {
            // A new line returns to the start x, plus the indent while one is open.
            x = x0 + (indent ? kIndent : 0);
            y += lineSpacing + fontHeight;
        } else if (c > 32) {
            glyph(mapChar(c));
        }
    }
    if (restorePalette)
        currentPalette = savedPalette;
    Profiler::profileEnd();
}

// Draws s from first to end as one line per line feed, moving down by lineSpacing plus fontHeight
// for each line. The vertical anchor shifts the whole page here and each line again inside
// drawText.
void ASprite::drawTextPage(javax_microedition_lcdui_Graphics* g, String* s, int32_t x, int32_t y, int32_t anchor, int32_t first, int32_t end)
{
    if (!tolv::nullCheck(s))
        return;
    first = std::max(first, 0);
    end = std::min(end, s->length());
    int32_t feeds = 0;
    for (int32_t i = first; i < end; ++i)
        feeds += s->charAt(i) == u'\n';
    // Line k is drawn from offsets[k] + 1 up to offsets[k + 1], so f line feeds need f + 2
    // offsets.
    IntArray* offsets = IntArray::create(feeds + 2);
    if (!offsets)
        return;
    const int32_t n = splitAt(s, first, end, u'\n', offsets);
    const int32_t h = lineSpacing + fontHeight;
    // Example: 3 lines with h = 14 move a bottom-anchored page up by 28.
    if (anchor & javax_microedition_lcdui_Graphics::BOTTOM)
        y -= (n - 1) * h;
    else if (anchor & javax_microedition_lcdui_Graphics::VCENTER)
        y -= ((n - 1) * h) / 2;
    for (int32_t k = 0; k < n; ++k) {
        textStart = offsets->get(k) + 1;
        textEnd = offsets->get(k + 1);
        drawText(g, s, nullptr, x, y, anchor, false);
        y += h;
    }
    // Resets the window to -1, so later drawText and measureText calls cover whole texts again.
    textStart = -1;
    textEnd = -1;
}

// Breaks s at spaces into lines no wider than width. After a line count in entry 0, it records
// three shorts per line: the unit where the line ends, its width and the style it starts with.
// lineBreaks is shared by every call, starts at 100 shorts and is overwritten each time.
ShortArray* ASprite::wrapText(String* s, int32_t width)
{
    if (!lineBreaks)
        lineBreaks = ShortArray::create(100);
    if (!tolv::nullCheck(s) || !lineBreaks)
        return lineBreaks;
    const std::u16string text = unitsOf(s, nullptr);
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t records = 0;
    // The palette takes the low 12 bits, bold takes 0x1000 and underline 0x2000, so palette 5 in
    // bold gives 0x1005.
    auto styleOf = [](int32_t palette, bool b, bool u) { return (palette & 0xFFF) | (b ? 0x1000 : 0) | (u ? 0x2000 : 0); };
    int32_t palette = currentPalette;
    bool b = bold, u = underline;
    int32_t savedP = palette;
    bool savedB = b, savedU = u;
    int32_t style = styleOf(palette, b, u);
    // record writes one line, then starts the next line's style from the current state.
    auto record = [&](int32_t end, int32_t w) {
        // The table grows by 33 lines when it is full, instead of writing past its end.
        if (3 * records + 4 > lineBreaks->count()) {
            ShortArray* grown = ShortArray::create(lineBreaks->count() + 99);
            if (!grown)
                return;
            java_lang_System::arraycopy(lineBreaks, 0, grown, 0, lineBreaks->count());
            lineBreaks = grown;
        }
        lineBreaks->set(1 + 3 * records, static_cast<int16_t>(end));
        lineBreaks->set(2 + 3 * records, static_cast<int16_t>(w));
        lineBreaks->set(3 + 3 * records, static_cast<int16_t>(style));
        ++records;
        style = styleOf(palette, b, u);
    };
    const int32_t frames = getFrameCount();
    // A frame past the font measures as frame 0. The width adds charSpacing and the bold pixel,
    // matching drawText's advance.
    auto glyphWidth = [&](int32_t f) {
        if (f >= frames)
            f = 0;
        return getCharAdvance(f) + charSpacing + (b ? 1 : 0);
    };
    bool indent = false, hasBreak = false;
    int32_t lastBreak = 0, lineWidth = 0, wordWidth = 0;
    for (int32_t i = 0; i < length && !tolv::exceptionPending();) {
        const char16_t c = text[static_cast<size_t>(i)];
        int32_t glyph = -1;
        if (c == u' ') {
            lineWidth += spaceAdvance;
            if (i < length - 1) {
                const char16_t next = text[static_cast<size_t>(i + 1)];
                // A space followed by ? ! : ; or / that would push the mark past width does not
                // become a break point, so the mark stays with the word before it.
                if ((next == u'?' || next == u'!' || next == u':' || next == u';' || next == u'/')
                    && getCharAdvance(mapChar(next)) + spaceAdvance + lineWidth > width) {
                    ++i;
                    continue;
                }
            }
            hasBreak = true;
            // Each space is a break point, and the style here is saved so that a line broken here
            // starts the next line with it.
            lastBreak = i;
            savedP = palette;
            savedB = b;
            savedU = u;
            wordWidth = 0;
            if (lineWidth <= width) {
                ++i;
                continue;
            }
            // A space that overflows ends the line itself: trailing spaces come off the width, the
            // run of spaces is skipped, and the next line starts after it.
            hasBreak = false;
            for (int32_t k = i; k >= 0 && text[static_cast<size_t>(k)] == u' '; --k)
                lineWidth -= spaceAdvance;
            int32_t j = i;
            while (j < length && text[static_cast<size_t>(j)] == u' ')
                ++j;
            record(j, lineWidth);
            lineWidth = 0;
            i = j;
            continue;
        }
        if (c == kMarkup) {
            const char16_t n = unitAfter(text, static_cast<size_t>(i));
            if (n == u'^')
                b = !b;
            else if (n == u'_')
                u = !u;
            else if (n != 0 && (n & 0xFF) - 48 < paletteCount)
                palette = (n & 0xFF) - 48;
            // Backslash codes take two units, and a palette digit applies only if that palette
            // exists.
            i += 2;
            continue;
        }
        if (c == u'\n') {
            record(i, lineWidth);
            lineWidth = 0;
            wordWidth = 0;
            hasBreak = false;
            ++i;
            continue;
        }
        if (c == u'$') {
            indent = !indent;
            lineWidth += indent ? kIndent : -kIndent;
            ++i;
            continue;
        }
        if (c == kPaletteCode) {
            i += 2;
            continue;
        }
        if (c == kFrameCode) {
            // The unit after a frame code is the frame number; a frame code at the end of the text
            // measures frame 0.
            glyph = i + 1 < length ? text[static_cast<size_t>(i + 1)] : 0;
            i += 2;
        } else if (c < 32) {
            ++i;
            continue;
        } else {
            glyph = mapChar(c);
            ++i;
        }
        const int32_t w = glyphWidth(glyph);
        lineWidth += w;
        wordWidth += w;
        // Past width with a break point on the line, the line is cut after the last space, without
        // the current word or the trailing spaces. The style returns to what it was at that space,
        // and the scan resumes at the word, indented while an indent is open.
        if (lineWidth > width && hasBreak) {
            hasBreak = false;
            for (int32_t k = lastBreak; k >= 0 && text[static_cast<size_t>(k)] == u' '; --k)
                lineWidth -= spaceAdvance;
            record(lastBreak + 1, lineWidth - wordWidth);
            palette = savedP;
            b = savedB;
            u = savedU;
            style = styleOf(palette, b, u);
            lineWidth = indent ? kIndent : 0;
            wordWidth = 0;
            i = lastBreak + 1;
        }
    }
    // The text after the last break becomes the final line, even when it is empty.
    record(length, lineWidth);
    lineBreaks->set(0, static_cast<int16_t>(records));
    return lineBreaks;
}

// Joins font's wrapped lines with the line separator, leaving it out where a line already starts
// with a line feed. Each break end is clamped between the previous end and the text's length.
String* ASprite::wrapTextToString(ASprite* font, String* text, int32_t width)
{
    if (!tolv::nullCheck(font) || !tolv::nullCheck(text))
        return nullptr;
    ShortArray* breaks = font->wrapText(text, width);
    const std::u16string units = unitsOf(text, nullptr);
    std::u16string out(StaticClass::stringConstant(tolv::sc::kEmptyText)->units(),
                       static_cast<size_t>(StaticClass::stringConstant(tolv::sc::kEmptyText)->length()));
    String* feed = StaticClass::stringConstant(tolv::sc::kLineSeparator);
    const std::u16string lineFeed(feed->units(), static_cast<size_t>(feed->length()));
    const int32_t n = breaks->get(0);
    int32_t start = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Example: ends 5 and 11 on an 11-unit text give units 0 to 4, a separator when unit 5 is
        // not a line feed, and then units 5 to 10.
        const int32_t end = std::clamp<int32_t>(breaks->get(1 + 3 * k), start, static_cast<int32_t>(units.size()));
        if (start != 0 && units[static_cast<size_t>(start)] != u'\n')
            out += lineFeed;
        out += units.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        start = end;
    }
    return tolv::newString(std::u16string_view(out));
}
