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
#include "tools/formats/TextPack.h"

#include <cstdint>
#include <array>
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
    // The height of a line of text, as ASprite::measureText gives it.
    int32_t height() const;
    // The x span {left, right} the pixels of a glyph frame cover, from the pen position.
    std::optional<std::array<int32_t, 2>> inkSpan(int32_t frame) const;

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

// The race's trick names (RaceHud.cpp): centred on x 320 at the bottom of the picture, two names
// joined by the pool's separator on a line whose bottom is at y 445 and the next two on one at
// 465, or a single name alone at 455. The names are written in the air and stay a moment after
// the landing, so they share the bottom of the picture with the touch controls of both: the
// rings stand on marker points of the controls sprite (frame 32 in the air, 33 and 34 on the
// ground, at the pairs the hit tests use) and are ringRadius px from their point to their rim.
// A name is measured as the HUD writes it: a spin's with the turn of a long jump after it, any
// other's with a repeat count after the pool's times prefix. Each line is measured with the widest
// names (the widest two on a line of two), as high as the font; a ring of any layout that reaches
// into a line is refused.
struct TrickLine {
    int32_t bottom = 0; // y of the line's bottom
    int32_t names = 1;  // the names it holds: 1, or 2 joined by the separator
};
struct RingLayout {
    int32_t frame = 0;          // frame of the controls sprite whose marker points place the rings
    std::vector<int32_t> pairs; // the marker pairs that are rings
    const char* where = "";
};
struct TrickLineRoom {
    int32_t firstName = 0; // text ids of the race table, by trick id
    int32_t lastName = 0;
    int32_t firstSpin = 0; // the spins: their turn in degrees is written after the name
    int32_t lastSpin = 0;
    int32_t spinDegrees = 0;
    int32_t repeats = 0;
    int32_t fontEntry = 0;
    int32_t centreX = 0;
    std::vector<TrickLine> lines;
    int32_t controlsSlot = 0; // sprite-pack slot of the controls
    std::vector<RingLayout> layouts;
    int32_t ringRadius = 0;
};
const TrickLineRoom& trickLineRoom();
Issues checkTrickLines(const TrickLineRoom& room, std::u16string_view separator, std::u16string_view timesPrefix, const PackFiles& textPack,
                       TextEncoding encoding, const PackFiles& fontPack, const PackFiles& spritePack, const std::string& source);

// The race's objective pop-up (ObjectiveSetup.cpp): sprite 25 placed at (200, 90) plays its
// animation 0 while the objective's text, wrapped to 320 px, stands centred on (320, 162) from the
// first frame on. Every frame of the animation must be as wide as the text's box and reach up to
// the text's top, or the text spills off the card.
Issues checkPopupCard(const PackFiles& spritePack, const std::string& source);

// A row of icons a screen draws side by side at a fixed step, each frame with an optional marker
// frame of another sprite placed at the same point: every icon with its marker must be at most
// as wide as the step, or the icons of the row draw over each other.
struct IconRow {
    int32_t slot;                // sprite-pack slot of the icons
    std::vector<int32_t> frames; // the frames the row may show
    int32_t markerSlot = -1;     // a marker drawn at each icon's point (-1: none)
    int32_t markerFrame = 0;
    int32_t step = 0;            // the x distance from one icon to the next
    const char* where = "";
};
std::span<const IconRow> iconRows();
Issues checkIconRows(std::span<const IconRow> rows, const PackFiles& spritePack, const std::string& source);

// Texts drawn as icon lists (GameText::drawIconList): entries separated by '^', each "HEAD:text"
// with the icons HEAD names before its text, or text alone when it has no ':'. A head names one
// icon frame ("18") or two ("18, 19": one blank after the comma). A head that names none, or an
// icon frame the icon sprite lacks, would show the entry without its icon: both are refused.
struct IconList {
    int32_t table;              // text-pack entry: 1 the front end, 2 the race
    std::vector<int32_t> texts; // the text ids drawn as icon lists
    int32_t slot;               // sprite-pack slot of the icon frames
    const char* where = "";
};
std::span<const IconList> iconLists();
Issues checkIconLists(std::span<const IconList> lists, const PackFiles& textPack, TextEncoding encoding, const PackFiles& spritePack, const std::string& source);

// Underlined texts (markup backslash, underscore): the game underlines a character by drawing the
// font's '_' glyph centred on the character's advance (ASpriteFont.cpp), so the line holds
// together only where the '_' covers the whole advance of every underlined character in every
// font of the pack; a text whose underline would break into dashes is refused.
Issues checkUnderlines(const PackFiles& textPack, TextEncoding encoding, const PackFiles& fontPack, const std::string& source);

// The boxes checked against the archive's text, font and sprite packs; every check here reads
// the texts as the game decodes them in `encoding`.
Issues checkTextFit(std::span<const TextBox> boxes, const PackFiles& textPack, TextEncoding encoding, const PackFiles& fontPack, const PackFiles& spritePack,
                    const std::string& source);

}
