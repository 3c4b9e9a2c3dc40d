#pragma once
// The measure of the texts the screens draw in a box: a menu row's button, a message box's
// button, a page's wrapped message. Each row of textBoxes() names a text (or a text and the
// values appended to it), the font the screen draws it in, and the box as the screen lays it out:
// a frame of a sprite (its rectangle read from the archive, so wider panel art widens the box) or
// a fixed width, and for a wrapped text the width it is wrapped to and the lines the screen has
// room for. checkTextFit measures each text with the archive's font the way the game measures
// (game/sprites/ASpriteFont.cpp: the advance of a character is the x of its frame's first frame
// module, a space the advance of the space glyph, no spacing between characters) and wraps it the
// way the game wraps (greedy at spaces), and refuses a text that runs past its box with a finding
// naming the text, its width and the box's.

#include "game/sprites/CharMapLayout.h"
#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

// A font of the font pack as the game measures it.
class FontMeasure {
public:
    // charMap: entry 0 of the font pack (the shorts of the character map); font: a font entry.
    FontMeasure(std::vector<int32_t> charMap, sprite::Sprite font);

    // The frame of character c: its map's entry, else 1 (the fallback glyph).
    int32_t glyph(char16_t c) const;
    int32_t advance(int32_t frame) const;
    // The width of one line (no line feeds), as ASprite::measureText gives it.
    int32_t lineWidth(std::u16string_view line) const;
    // The lines of text wrapped to width as ASprite::wrapText breaks them.
    std::vector<std::u16string> wrap(std::u16string_view text, int32_t width) const;
    // The distance from one line's top to the next line's.
    int32_t lineStep() const;

private:
    std::vector<int32_t> m_map;
    CharMapLayout m_layout; // read once: every glyph looked up goes through it
    sprite::Sprite m_font;
};

// How a screen draws the text.
enum class TextLayout {
    Line,    // one line (drawCharsFont, drawTextFont): the text as it is
    Page,    // lines ended by '^' or a line feed, unwrapped (drawWrappedText), at most maxLines
    Wrapped, // wrapped to wrapWidth (drawTextWrapped, wrapForFont), at most maxLines lines
};

struct TextBox {
    int32_t table;                 // text-pack entry: 1 the front end, 2 the race
    int32_t text;                  // text id
    std::vector<int32_t> suffixes; // texts the screen appends to it, each measured in turn
    int32_t fontEntry;             // font-pack entry of the font the screen draws it in
    TextLayout layout = TextLayout::Line;
    // The box: a frame of a sprite-pack slot (spriteSlot >= 0), the text centred offset pixels
    // right of the frame's origin and kept inset pixels inside its rectangle on either side;
    // or a fixed width (spriteSlot < 0).
    int32_t spriteSlot = -1;
    int32_t frame = 0;
    int32_t offset = 0;
    int32_t inset = 0;
    int32_t width = 0;
    int32_t wrapWidth = 0;
    int32_t maxLines = 1;
    std::string value {};   // what a '~' in the text stands for, as wide as the widest the screen shows
    int32_t valueText = -1; // a text of the same table written after value in its place (a place's suffix, a trick's name)
    const char* where = "";
};
std::span<const TextBox> textBoxes();

// The boxes checked against the archive's text, font and sprite packs.
Issues checkTextFit(std::span<const TextBox> boxes, const PackFiles& textPack, const PackFiles& fontPack, const PackFiles& spritePack,
                    const std::string& source);

}
