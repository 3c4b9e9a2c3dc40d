/*
 * Draws the game's text with the font sprites in LifecycleStatics::fonts onto
 * GameState::currentGraphics. It draws text plain, wrapped, cut to a line count, slanted, split by
 * a gauge's progress, or as icon-headed list entries. Both '\n' and '^' end a line: countLines
 * counts both, and drawWrappedText turns '^' into '\n' before drawTextPage. Wrapping goes through
 * ASprite::wrapTextToString. Each draw first calls selectColours so PlayerColor follows the font's
 * palette. Widths come back through the static ASprite::textWidth, so each measureText result is
 * read straight after the call.
 */
#include "game/sprites/GameText.h"
#include "game/sprites/SpriteSlots.h"

#include "game/base/PlayerColor.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/sprites/NumberFormat.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/sprites/GameDrawing.h"

#include "platform/lcdui/Graphics.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/Numbers.h"
#include "runtime/String.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

// No null check here: every caller has already tested chars.
std::u16string unitsOf(CharArray* chars)
{
    std::u16string out;
    for (int32_t i = 0; i < chars->count(); ++i)
        out.push_back(chars->get(i));
    return out;
}

// Null when the array cannot be made; callers pass that null on.
CharArray* charsOf(std::u16string_view units)
{
    CharArray* out = CharArray::create(static_cast<int32_t>(units.size()));
    if (!out)
        return nullptr;
    for (size_t i = 0; i < units.size(); ++i)
        out->set(static_cast<int32_t>(i), units[i]);
    return out;
}

String* stringOf(std::u16string_view units) { return tolv::newString(units); }

// Both count as line ends; wrapped text may hold either.
bool isSeparator(char16_t c) { return c == u'\n' || c == u'^'; }

// An icon number as Integer.parseInt reads it (the text's low bytes, as String's narrow bytes
// give them, read as atoi does: blanks skipped, an optional sign, the digits up to the first other
// character; 0 for a text without digits), without making a String of it on every frame drawn.
int32_t iconNumber(std::u16string_view text)
{
    // Each unit is cut to its low byte before parsing.
    std::string bytes(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<uint8_t>(text[i]));
    return tolv::parseDecimal(bytes);
}

// The icon frames a list entry's head names: one number, or two with ',' and one blank between
// them. A head that ends before the second number's place gives that number an empty text.
std::vector<int32_t> iconFrames(std::u16string_view head)
{
    const size_t comma = head.find(u',');
    if (comma == std::u16string_view::npos)
        return { iconNumber(head) };
    // The second number starts two places past the comma, whatever they hold. "3, 5" gives {3, 5},
    // but "3,5" skips the 5 and reads an empty text, giving {3, 0}.
    const size_t second = std::min(comma + 2, head.size());
    return { iconNumber(head.substr(0, comma)), iconNumber(head.substr(second)) };
}

// The player colour follows the palette the sprite holds now, so any setPalette must come first.
void selectColours(int32_t font, ASprite* sprite) { PlayerColor::select(font, sprite->getCurrentPalette()); }

}

ASprite* GameText::fontAt(int32_t font)
{
    ObjectArray* fonts = LifecycleStatics::fonts;
    Object* sprite = fonts && font >= 0 && font < fonts->count() ? fonts->get(font) : nullptr;
    // A negative or out-of-range font, or an entry that is not a sprite, is logged and gives null.
    if (!sprite || !tolv::instanceOf(sprite, ASprite::kClassId)) {
        tolv::log("cGame: no font %d is loaded; the text is not drawn", font);
        return nullptr;
    }
    return static_cast<ASprite*>(sprite);
}

void GameText::selectFontPalette(int32_t font, int32_t palette)
{
    ObjectArray* fonts = LifecycleStatics::fonts;
    if (!tolv::nullCheck(fonts))
        return;
    // The index is not range-checked here. A failing get leaves an exception pending and no
    // palette is set.
    Object* entry = fonts->get(font);
    if (tolv::exceptionPending())
        return;
    ASprite* sprite = ASprite::fromSlot(entry);
    if (!sprite)
        return;
    sprite->setPalette(palette);
    if (!tolv::exceptionPending())
        selectColours(font, sprite);
}

void GameText::drawTextFont(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
{
    ASprite* sprite = fontAt(font);
    Graphics* g = GameState::currentGraphics;
    if (!sprite || !tolv::nullCheck(g))
        return;
    // Colours are chosen before every draw so they match the palette this font holds.
    selectColours(font, sprite);
    sprite->drawText(g, text, nullptr, x, y, anchor, true);
}

void GameText::drawCharsFont(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
{
    if (!tolv::nullCheck(text))
        return;
    drawTextFont(String::create(text), font, x, y, anchor);
}

void GameText::drawWrappedText(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
{
    if (!tolv::nullCheck(text))
        return;
    ASprite* sprite = fontAt(font);
    Graphics* g = GameState::currentGraphics;
    if (!sprite || !tolv::nullCheck(g))
        return;
    // Turning '^' into '\n' lets drawTextPage break at both separators. The whole page, from 0 to
    // its length, is drawn.
    String* page = text->replace(u'^', u'\n');
    if (!page)
        return;
    selectColours(font, sprite);
    sprite->drawTextPage(g, page, x, y, anchor, 0, page->length());
}

CharArray* GameText::wrapForFont(CharArray* text, int32_t font, int32_t width)
{
    if (!tolv::nullCheck(text))
        return nullptr;
    ASprite* sprite = fontAt(font);
    // Without the font the text comes back unwrapped, not null. drawTextWrapped then still returns
    // a line count though nothing is drawn.
    if (!sprite)
        return text;
    String* wrapped = ASprite::wrapTextToString(sprite, String::create(text), width);
    return wrapped ? wrapped->toCharArray() : nullptr;
}

int32_t GameText::countLines(CharArray* text)
{
    if (!tolv::nullCheck(text))
        return 0;
    // A text without separators is one line, an empty one included; two separators give 3.
    int32_t lines = 1;
    for (int32_t i = 0; i < text->count(); ++i)
        lines += isSeparator(text->get(i));
    return lines;
}

int32_t GameText::drawTextWrapped(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
{
    CharArray* wrapped = wrapForFont(text, font, width);
    if (!wrapped)
        return 0;
    drawWrappedText(String::create(wrapped), font, x, y, anchor);
    return countLines(wrapped);
}

CharArray* GameText::wrapTextLines(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t maxLines, int32_t width, int32_t anchor)
{
    CharArray* wrapped = wrapForFont(text, font, width);
    if (!wrapped)
        return nullptr;
    // When the wrapped text fits, it is drawn whole and null says nothing is left over.
    if (maxLines >= countLines(wrapped)) {
        drawWrappedText(String::create(wrapped), font, x, y, anchor);
        return nullptr;
    }
    const std::u16string units = unitsOf(wrapped);
    size_t cut = 0;
    // cut moves past each unit until maxLines separators are passed, so the drawn part keeps its
    // last separator. "a^b^c" with maxLines 2 draws "a^b^" and returns "c". A maxLines of 0 or
    // less draws an empty string and returns all of the text.
    for (int32_t seen = 0; seen < maxLines && cut < units.size(); ++cut)
        seen += isSeparator(units[cut]);
    drawWrappedText(stringOf(std::u16string_view(units).substr(0, cut)), font, x, y, anchor);
    return charsOf(std::u16string_view(units).substr(cut));
}

int32_t GameText::drawString(String* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
{
    if (!tolv::nullCheck(text))
        return 0;
    return drawTextWrapped(text->toCharArray(), font, x, y, width, anchor);
}

int32_t GameText::drawTextId(int32_t textId, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
{
    return drawTextWrapped(Util::getStringChars(textId), font, x, y, width, anchor);
}

void GameText::drawSlantedText(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor, int32_t stepY)
{
    if (!tolv::nullCheck(text))
        return;
    ASprite* sprite = fontAt(font);
    Graphics* g = GameState::currentGraphics;
    if (!sprite || !tolv::nullCheck(g))
        return;
    selectColours(font, sprite);
    // The whole text is measured first to place the anchor.
    sprite->measureText(nullptr, text);
    const int32_t textWidth = ASprite::textWidth;
    bool centred = false;
    // RIGHT and HCENTER are worked into x and cleared, and every glyph is then drawn LEFT-anchored
    // at its own x.
    if (anchor & Graphics::RIGHT) {
        x -= textWidth;
        anchor &= ~Graphics::RIGHT;
    }
    if (anchor & Graphics::HCENTER) {
        x -= tolv::jdiv(textWidth, 2);
        anchor &= ~Graphics::HCENTER;
        centred = true;
    }
    anchor |= Graphics::LEFT;

    // Each character alone, with the width its own measure gives. The one-character strings are
    // made again for drawing: a string kept only in a host container would not be seen by the
    // collector, which may free it at any allocation in between.
    const std::u16string units = unitsOf(text);
    const int32_t n = static_cast<int32_t>(units.size());
    std::vector<int32_t> widths;
    for (char16_t c : units) {
        String* one = stringOf(std::u16string_view(&c, 1));
        if (!one)
            return;
        sprite->measureText(one, nullptr);
        widths.push_back(ASprite::textWidth);
    }
    auto drawGlyph = [&](int32_t i, int32_t gx, int32_t gy) {
        String* one = stringOf(std::u16string_view(&units[static_cast<size_t>(i)], 1));
        if (!one)
            return false;
        sprite->drawText(g, one, nullptr, gx, gy, anchor, true);
        return true;
    };
    // When centred, glyphs from n / 2 on run right and down from mid and earlier ones run left and
    // up, so the middle glyph sits at y. With 5 glyphs, glyphs 2, 3, 4 land at y, y + stepY, y + 2
    // stepY and glyphs 1, 0 at y - stepY, y - 2 stepY. Otherwise all run down from x.
    const int32_t half = centred ? n / 2 : 0;
    int32_t mid = x;
    for (int32_t i = 0; i < half; ++i)
        mid += widths[static_cast<size_t>(i)];
    int32_t cx = mid, cy = y;
    for (int32_t i = half; i < n; ++i) {
        // A string that cannot be made stops the drawing; glyphs already drawn stay.
        if (!drawGlyph(i, cx, cy))
            return;
        cx += widths[static_cast<size_t>(i)];
        cy += stepY;
    }
    cx = mid;
    cy = y;
    for (int32_t i = half - 1; i >= 0; --i) {
        cx -= widths[static_cast<size_t>(i)];
        if (!drawGlyph(i, cx, cy))
            return;
        cy -= stepY;
    }
}

void GameText::drawSlantedTitle(int32_t textId, int32_t font, int32_t x, int32_t y, int32_t anchor, int32_t stepY, int32_t shift)
{
    ASprite* sprite = fontAt(font);
    String* title = Util::getString(textId);
    if (!sprite || !tolv::nullCheck(title))
        return;
    sprite->measureText(title, nullptr);
    const int32_t textWidth = ASprite::textWidth;
    // The vertical distance of shift pixels along the text's average slope; none for a text
    // without width.
    const int32_t dy = textWidth != 0 ? tolv::jdiv(title->length() * stepY * shift, textWidth) : 0;
    // The title palette is set before colours are chosen; drawSlantedText chooses them again from
    // it.
    sprite->setPalette(kTitlePalette);
    selectColours(font, sprite);
    drawSlantedText(title->toCharArray(), font, x - shift, y - dy, anchor, stepY);
}

void GameText::drawGaugeNumber(int32_t min, int32_t value, int32_t current, int32_t x, int32_t y, int32_t palette)
{
    ASprite* sprite = fontAt(kGaugeFont);
    Graphics* g = GameState::currentGraphics;
    if (!sprite || !tolv::nullCheck(g))
        return;
    // current is capped at value, so split never passes the number's right end x.
    current = std::min(current, value);
    String* number = NumberFormat::formatNumber(value);
    if (!number)
        return;
    sprite->measureText(number, nullptr);
    const int32_t textWidth = ASprite::textWidth;
    // Equal bounds leave nothing to fill: the whole number shows the progress colour.
    int32_t split = value - min > 0 ? x - textWidth + tolv::jdiv((current - min) * textWidth, value - min) : x;
    if (split < 0)
        split = 0;
    const int32_t anchor = Graphics::RIGHT | Graphics::VCENTER;
    // The same number is drawn twice: left of split in palette, from split on in palette 0. The
    // full-screen clip is restored at the end.
    g->setClip(0, 0, split, GameDrawing::kScreenH);
    sprite->setPalette(palette);
    drawTextFont(number, kGaugeFont, x, y, anchor);
    g->setClip(split, 0, GameDrawing::kScreenW, GameDrawing::kScreenH);
    // The font keeps palette 0 after this call.
    sprite->setPalette(0);
    drawTextFont(number, kGaugeFont, x, y, anchor);
    g->setClip(0, 0, GameDrawing::kScreenW, GameDrawing::kScreenH);
}

void GameText::drawIconList(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
{
    // A null text draws nothing and is not passed to nullCheck.
    if (!text)
        return;
    ASprite* sprite = fontAt(font);
    Graphics* g = GameState::currentGraphics;
    if (!sprite || !tolv::nullCheck(g))
        return;
    // Newlines are dropped, so only '^' separates entries, and each body is wrapped again below.
    std::u16string list;
    for (char16_t c : unitsOf(text))
        if (c != u'\n')
            list.push_back(c);
    ObjectArray* sprites = LifecycleStatics::sprites;
    // Icons come from sprite slot kButtonSprite. A missing or non-sprite entry leaves iconSprite
    // null; each icon is then logged and skipped, but the text is still drawn.
    Object* icons = sprites && kButtonSprite < sprites->count() ? sprites->get(kButtonSprite) : nullptr;
    ASprite* iconSprite = icons && tolv::instanceOf(icons, ASprite::kClassId) ? static_cast<ASprite*>(icons) : nullptr;

    size_t pos = 0;
    // A trailing '^' adds no entry at the end. Two '^' in a row give an empty entry that still
    // takes a row.
    while (pos < list.size()) {
        size_t end = list.find(u'^', pos);
        if (end == std::u16string::npos)
            end = list.size();
        const std::u16string_view entry = std::u16string_view(list).substr(pos, end - pos);
        pos = end + 1;

        // An entry without ':' is all text.
        const size_t colon = entry.find(u':');
        const std::u16string_view head = colon == std::u16string_view::npos ? std::u16string_view() : entry.substr(0, colon);
        const std::u16string_view body = colon == std::u16string_view::npos ? entry : entry.substr(colon + 1);
        const std::vector<int32_t> frames = colon == std::u16string_view::npos ? std::vector<int32_t>() : iconFrames(head);
        for (size_t k = 0; k < frames.size(); ++k) {
            const int32_t frame = frames[k];
            if (!iconSprite || frame < 0 || frame >= iconSprite->getFrameCount()) {
                tolv::log("cGame.drawIconList: no icon frame %d in sprite slot %d", frame, kButtonSprite);
                continue;
            }
            // The first icon sits kIconOffset left of x and the second kSecondIconOffset left of
            // it, both at the row's y.
            iconSprite->paintFrame(g, frame, x - (k == 0 ? kIconOffset : kSecondIconOffset), y, 0, 0, 0);
        }

        String* wrapped = ASprite::wrapTextToString(sprite, stringOf(body), kIconTextWidth);
        if (!wrapped)
            return;
        selectColours(font, sprite);
        // LEFT is added to the caller's anchor for the entry text.
        sprite->drawTextPage(g, wrapped, x, y, anchor | Graphics::LEFT, 0, wrapped->length());
        // Each entry moves down one fixed row height, however many lines its body wrapped to.
        y += kIconRowHeight;
    }
}
