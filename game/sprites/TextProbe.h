#pragma once
// A probe for tests and diagnostics: sees every line of text a sprite font draws, as the units it
// was given (markup and frame codes included), before it is painted; and, for a layout check,
// where each line goes and every sprite frame painted. Not a Java value; set it only on the
// game's thread while nothing draws. Only scripted runs and tests set it; the game never does.

#include <cstdint>
#include <functional>
#include <string_view>

class ASprite;

namespace text_probe {

using Observer = std::function<void(std::u16string_view line)>;
void setObserver(Observer observer);
bool active();
void report(std::u16string_view line);

// A line of text as it is laid out: the font and its palette, and the box measureText gives the
// line (its top left after the anchor, in pixels of the Graphics' target, translation included).
struct PlacedLine {
    std::u16string_view line;
    const ASprite* font;
    int32_t palette;
    int32_t x, y, width, height;
};
// A sprite frame painted at (x, y) of the Graphics' target (translation included) with its flags.
struct PaintedFrame {
    ASprite* sprite;
    int32_t frame;
    int32_t x, y, flags;
};
using LayoutObserver = std::function<void(const PlacedLine* line, const PaintedFrame* frame)>;
void setLayoutObserver(LayoutObserver observer);
bool layoutActive();
void reportLine(const PlacedLine& line);
void reportFrame(const PaintedFrame& frame);

}
