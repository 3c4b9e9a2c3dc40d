#pragma once
// The game's text drawing on sprite fonts (drawTextFont and its companions) is built with the
// sprite fonts, not here; the screens reach it through these hooks, named as the game names the
// calls. An unset hook does nothing, returns the value stated beside it and logs
// "text: <function> is not available yet" once.

#include "game/core/seams/Seam.h"

#include <cstdint>

class CharArray;
class String;

struct TextHooks {
    struct Hooks {
        std::function<void(String*, int32_t, int32_t, int32_t, int32_t)> drawTextFont;
        std::function<void(CharArray*, int32_t, int32_t, int32_t, int32_t)> drawCharsFont;
        std::function<void(String*, int32_t, int32_t, int32_t, int32_t)> drawWrappedText;
        std::function<CharArray*(CharArray*, int32_t, int32_t)> wrapForFont;
        std::function<int32_t(CharArray*)> countLines;
        std::function<int32_t(CharArray*, int32_t, int32_t, int32_t, int32_t, int32_t)> drawTextWrapped;
        std::function<CharArray*(CharArray*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> wrapTextLines;
        std::function<void(CharArray*, int32_t, int32_t, int32_t, int32_t, int32_t)> drawSlantedText;
        std::function<void(CharArray*, int32_t, int32_t, int32_t, int32_t)> drawIconList;
    };
    static Hooks& hooks();

    // One line (or lines split at line feeds) of text in font `font`, anchored at (x, y).
    static void drawTextFont(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
    {
        seam::call(hooks().drawTextFont, "text", "cGame::drawTextFont", text, font, x, y, anchor);
    }
    static void drawCharsFont(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
    {
        seam::call(hooks().drawCharsFont, "text", "cGame::drawCharsFont", text, font, x, y, anchor);
    }
    // The text's lines ('^' or line feed), each anchored on its own.
    static void drawWrappedText(String* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
    {
        seam::call(hooks().drawWrappedText, "text", "cGame::drawWrappedText", text, font, x, y, anchor);
    }
    // The text with line feeds where it wraps at width; the text itself while unavailable.
    static CharArray* wrapForFont(CharArray* text, int32_t font, int32_t width)
    {
        return seam::call(hooks().wrapForFont, "text", "cGame::wrapForFont", text, text, font, width);
    }
    // 1 + the line feeds and '^' of the text; 1 while unavailable.
    static int32_t countLines(CharArray* text) { return seam::call(hooks().countLines, "text", "cGame::countLines", int32_t { 1 }, text); }
    // The number of lines drawn; 1 while unavailable.
    static int32_t drawTextWrapped(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t width, int32_t anchor)
    {
        return seam::call(hooks().drawTextWrapped, "text", "cGame::drawTextWrapped", int32_t { 1 }, text, font, x, y, width, anchor);
    }
    // At most maxLines lines; returns the rest of the text (null when all was drawn, and while
    // unavailable).
    static CharArray* wrapTextLines(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t maxLines, int32_t width, int32_t anchor)
    {
        return seam::call(hooks().wrapTextLines, "text", "cGame::wrapTextLines", static_cast<CharArray*>(nullptr), text, font, x, y,
                          maxLines, width, anchor);
    }
    // The characters one by one, each stepY pixels below the one before.
    static void drawSlantedText(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor, int32_t stepY)
    {
        seam::call(hooks().drawSlantedText, "text", "cGame::drawSlantedText", text, font, x, y, anchor, stepY);
    }
    // A list of entries, each icons then a wrapped text.
    static void drawIconList(CharArray* text, int32_t font, int32_t x, int32_t y, int32_t anchor)
    {
        seam::call(hooks().drawIconList, "text", "cGame::drawIconList", text, font, x, y, anchor);
    }
};
