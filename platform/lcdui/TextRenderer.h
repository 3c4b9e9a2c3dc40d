#pragma once
// The system font: DejaVu Sans through FreeType at one fixed pixel size, rendered in one bit per
// pixel so a text picture holds only two values, the background key and the text colour. Every
// Font measures and draws with it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lcdui {

// A text picture: width x height 32-bit elements, row after row; background elements hold
// 0x0000F81F and text elements the colour as 0x00RRGGBB.
struct TextPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

class TextRenderer {
public:
    static constexpr int32_t kPixelSize = 16;

    // The renderer of the process; the face is opened on first use.
    static TextRenderer& shared();

    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool isAvailable();
    // Baseline position and line height; 0 when the font could not be opened.
    int32_t ascent();
    int32_t height();

    // Sum of the characters' advances.
    int32_t width(std::u16string_view text);
    // The picture of the text as wide as its width and as high as the line; empty for empty
    // text or without a font.
    TextPicture render(std::u16string_view text, uint32_t rgb);

private:
    TextRenderer() = default;

    struct Glyph {
        int32_t advance = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t rows = 0;
        // One byte per pixel, 1 where the glyph is inked.
        std::vector<uint8_t> ink;
    };

    bool openLocked();
    const Glyph& glyphLocked(char16_t c);

    struct FreeTypeState;
    std::mutex m_lock;
    std::unique_ptr<FreeTypeState> m_freeType;
    bool m_opened = false;
    int32_t m_ascent = 0;
    int32_t m_height = 0;
    std::unordered_map<char16_t, Glyph> m_glyphs;
};

// Width of a text in the system font.
int32_t TextWidth(std::u16string_view text);
// The text picture of a non-empty text in the colour's red, green and blue.
TextPicture RenderText(std::u16string_view text, int32_t colour);

}
