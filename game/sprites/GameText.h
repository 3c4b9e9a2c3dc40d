#pragma once
// The static functions that draw text: the screens name a font by its index in
// LifecycleStatics::fonts and draw on the game's current Graphics (GameState::currentGraphics).
// Before a font draws, PlayerColor::select(font index, the font's current palette) sets the text
// colours that belong to it.
//
// Line separators: a line feed and '^' both end a line in the page operations; the line wrapping
// of the fonts only knows the line feed, so it measures a '^' as a glyph.
//
// Malformed input draws less, never out of range: a font index or icon frame outside its table is
// logged and skipped, and an icon-list entry without ':' is all text. A head's numbers are read as
// atoi reads them, up to the first character that is no digit, so a head (or the part after its
// ',') without digits names icon frame 0 and draws that frame. A gauge whose bounds are equal
// (value <= min) is all in the progress palette, and an empty slanted title is not moved
// vertically.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"

#include <cstdint>

class ASprite;
class String;

struct GameText {
    // The screens' fixed list width of an icon list's text, and its icons' offsets and row height.
    static constexpr int32_t kIconTextWidth = 397;
    static constexpr int32_t kIconOffset = 30;
    static constexpr int32_t kSecondIconOffset = 90;
    static constexpr int32_t kIconRowHeight = 60;
    // The font of the gauge numbers.
    static constexpr int32_t kGaugeFont = 2;
    // The palette a slanted title is drawn in.
    static constexpr int32_t kTitlePalette = 3;

    // The font at index font of LifecycleStatics::fonts, or null (logged).
    static ASprite* fontAt(int32_t font);
    // Selects palette `palette` of the font at index font of LifecycleStatics::fonts, then the two text
    // colours of the palette it now has (PlayerColor::select). A missing font table, an index
    // outside it or a slot without a sprite is logged as the failed check and selects nothing.
    static void selectFontPalette(int32_t font, int32_t palette);

    // One line: ASprite::drawText with restorePalette true.
    static void drawTextFont(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor);
    static void drawCharsFont(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor);
    // A page whose lines end at line feeds or '^', each line anchored on its own.
    static void drawWrappedText(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor);
    // The text with a line feed at every break that wrapping it to width needs.
    static CharArray* wrapForFont(CharArray* text, int32_t font, int32_t width);
    // 1 + the number of line feeds and '^' in text.
    static int32_t countLines(CharArray* text);
    // The text wrapped to width and drawn as a page; returns its number of lines.
    static int32_t drawTextWrapped(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor);
    // At most maxLines lines of the wrapped text. Returns null when everything was drawn, else
    // the rest (after the maxLines-th separator); the drawn part keeps its last separator, so it
    // draws as maxLines lines and an empty one.
    static CharArray* wrapTextLines(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t maxLines, int32_t width, int32_t anchor);
    static int32_t drawString(String* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor);
    static int32_t drawTextId(int32_t textId, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor);

    // The characters one by one, each stepY pixels lower than the one before. Anchor 8 puts the
    // text's right end at x; anchor 1 centres it, the two middle characters at the same y.
    static void drawSlantedText(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor, int32_t stepY);
    // Text textId as a slanted text in palette 3 (left selected), moved back along its own slope
    // by shift pixels.
    static void drawSlantedTitle(int32_t textId, int32_t font, int32_t x, int32_t y, int32_t anchor, int32_t stepY, int32_t shift);
    // The number value in font 2, right edge at x and centred on y; its left share
    // (current - min) / (value - min) in palette `palette`, the rest in palette 0.
    static void drawGaugeNumber(int32_t min, int32_t value, int32_t current, int32_t x, int32_t y, int32_t palette);
    // Entries separated by '^' (line feeds dropped), each "icon: text" or "icon, icon2: text":
    // icon frames of sprite slot 7 at x - 30 (and x - 90), the text wrapped to 397 pixels at x,
    // one entry every 60 pixels down from y.
    static void drawIconList(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor);
};
