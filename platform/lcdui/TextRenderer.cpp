/*
 * Measures and draws text with one process-wide renderer. Every public method takes m_lock and
 * then calls openLocked, so FreeType and the face are opened on the first call and the *Locked
 * helpers only ever run under the lock. Each UTF-16 unit is rendered once in one bit per pixel and
 * cached in m_glyphs as one byte per pixel. width sums cached advances. render sums them to size
 * the picture, fills it with kTextBackground, then stamps each inked pixel in the colour.
 * TextWidth and RenderText forward to the shared renderer.
 */
#include "platform/lcdui/TextRenderer.h"

#include "platform/lcdui/PixelFormat.h"

#include "runtime/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace lcdui {

namespace {

constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

}

struct TextRenderer::FreeTypeState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FreeTypeState()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

TextRenderer& TextRenderer::shared()
{
    static TextRenderer renderer;
    return renderer;
}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::openLocked()
{
    // A later call returns the first outcome: m_opened is set before any step can fail, so a
    // failed open is never retried and m_freeType stays null.
    if (m_opened)
        return m_freeType != nullptr;
    m_opened = true;
    auto state = std::make_unique<FreeTypeState>();
    // On each failure below, state goes out of scope and FreeTypeState's destructor releases
    // whatever was already created.
    if (FT_Init_FreeType(&state->library) != 0) {
        tolv::log("TextRenderer: FreeType could not start");
        return false;
    }
    // Paths are tried in order and the first face that opens is kept; face is reset after each
    // failure so the check below sees only a face that opened.
    for (const char* path : kFontPaths) {
        if (FT_New_Face(state->library, path, 0, &state->face) == 0)
            break;
        state->face = nullptr;
    }
    if (!state->face) {
        tolv::log("TextRenderer: no system font (DejaVu Sans) found");
        return false;
    }
    if (FT_Set_Pixel_Sizes(state->face, 0, kPixelSize) != 0) {
        tolv::log("TextRenderer: the system font has no %d pixel size", kPixelSize);
        return false;
    }
    const FT_Size_Metrics& metrics = state->face->size->metrics;
    // FreeType metrics are 26.6 fixed point, and adding 63 before the shift rounds up to whole
    // pixels: ascender 900 (14.06 px) gives 963 >> 6 = 15. The descender is negative, hence the
    // negation.
    m_ascent = static_cast<int32_t>((metrics.ascender + 63) >> 6);
    m_height = m_ascent + static_cast<int32_t>((-metrics.descender + 63) >> 6);
    m_freeType = std::move(state);
    return true;
}

const TextRenderer::Glyph& TextRenderer::glyphLocked(char16_t c)
{
    auto found = m_glyphs.find(c);
    if (found != m_glyphs.end())
        return found->second;
    // A unit that fails to load is cached as an empty glyph with advance 0, so it is not loaded
    // again and draws nothing.
    Glyph glyph;
    FT_Face face = m_freeType->face;
    // One bit per pixel: no grey edges, so the picture holds the key and the colour only.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        FT_GlyphSlot slot = face->glyph;
        // Adding 32 before the shift rounds the 26.6 advance to the nearest pixel: 600 (9.375 px)
        // gives 632 >> 6 = 9.
        glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bitmap = slot->bitmap;
        // Only a MONO bitmap is unpacked; any other mode keeps the advance but leaves the glyph
        // without ink.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int32_t>(bitmap.width);
            glyph.rows = static_cast<int32_t>(bitmap.rows);
            glyph.ink.resize(static_cast<size_t>(glyph.width) * glyph.rows);
            for (int32_t row = 0; row < glyph.rows; ++row) {
                const uint8_t* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                // Bits are packed eight to a byte, most significant first: column 10 reads byte 1,
                // bit 7 - 2 = 5.
                for (int32_t column = 0; column < glyph.width; ++column)
                    glyph.ink[static_cast<size_t>(row) * glyph.width + column] = (bits[column >> 3] >> (7 - (column & 7))) & 1;
            }
        }
    }
    return m_glyphs.emplace(c, std::move(glyph)).first->second;
}

bool TextRenderer::isAvailable()
{
    std::lock_guard lock(m_lock);
    return openLocked();
}

int32_t TextRenderer::ascent()
{
    std::lock_guard lock(m_lock);
    return openLocked() ? m_ascent : 0;
}

int32_t TextRenderer::height()
{
    std::lock_guard lock(m_lock);
    return openLocked() ? m_height : 0;
}

int32_t TextRenderer::width(std::u16string_view text)
{
    std::lock_guard lock(m_lock);
    if (!openLocked())
        return 0;
    int64_t total = 0;
    for (char16_t c : text)
        total += glyphLocked(c).advance;
    // Clamped so a very long text cannot wrap the 32-bit result.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

TextPicture TextRenderer::render(std::u16string_view text, uint32_t rgb)
{
    std::lock_guard lock(m_lock);
    TextPicture picture;
    if (text.empty() || !openLocked())
        return picture;
    int64_t total = 0;
    for (char16_t c : text)
        total += glyphLocked(c).advance;
    // A picture wider than any surface is never needed whole; cap it so its size stays sane.
    constexpr int64_t kMaxWidth = 1 << 16;
    picture.width = static_cast<int32_t>(std::min(total, kMaxWidth));
    picture.height = m_height;
    if (picture.width <= 0 || picture.height <= 0)
        return picture;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kTextBackground);
    // The alpha byte is cleared so text elements hold 0x00RRGGBB, as TextPicture promises.
    uint32_t ink = rgb & 0x00FFFFFF;
    int32_t pen = 0;
    for (char16_t c : text) {
        const Glyph& glyph = glyphLocked(c);
        for (int32_t row = 0; row < glyph.rows; ++row) {
            // Places the glyph against the baseline at m_ascent: with ascent 15 and top 11, glyph
            // row 0 lands on picture row 4.
            int32_t y = m_ascent - glyph.top + row;
            if (y < 0 || y >= picture.height)
                continue;
            for (int32_t column = 0; column < glyph.width; ++column) {
                int32_t x = pen + glyph.left + column;
                if (x >= 0 && x < picture.width && glyph.ink[static_cast<size_t>(row) * glyph.width + column])
                    picture.pixels[static_cast<size_t>(y) * picture.width + x] = ink;
            }
        }
        pen += glyph.advance;
        // Drawing stops once the pen reaches the capped width.
        if (pen >= picture.width)
            break;
    }
    return picture;
}

int32_t TextWidth(std::u16string_view text)
{
    return TextRenderer::shared().width(text);
}

TextPicture RenderText(std::u16string_view text, int32_t colour)
{
    return TextRenderer::shared().render(text, static_cast<uint32_t>(colour));
}

}
