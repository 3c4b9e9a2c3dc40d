/*
 * Builds contact sheets of a sprite. The union of every frame's rectangle, grown to hold the
 * origin cross, fixes one cell size. The cells are laid out in rows: consecutive frames wrapping
 * at `columns`, or one row per animation that starts with a large title number. Then the sheet is
 * filled opaque, and each cell gets its grid edges, its number in a 3 x 5 digit font, the origin
 * cross and the frame alpha-blended over them.
 */
#include "tools/spritesheet/SpriteSheet.h"

#include <algorithm>
#include <climits>
#include <string>

namespace tools::sprite {

namespace {

// Rows of 3 bits, top to bottom, for the digits 0..9.
constexpr uint8_t kDigits[10][5] = {
    { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 },
    { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 1, 1, 1 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 },
};
// A label is 5 font rows at scale 2 plus 4 pixels of space: 14 pixels.
constexpr int32_t kLabelScale = 2;
constexpr int32_t kLabelHeight = 5 * kLabelScale + 4;

// Pixels outside the picture are dropped, so text and crosses near an edge are clipped, not
// wrapped.
void put(Picture& p, int32_t x, int32_t y, uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.argb[static_cast<size_t>(y * p.width + x)] = argb;
}

// Paints a frame with its origin at (x, y), straight alpha over the picture.
void paste(Picture& sheet, const Sprite& sprite, int32_t frame, int32_t palette, int32_t x, int32_t y)
{
    // An out-of-range frame index leaves its cell empty.
    if (frame < 0 || frame >= static_cast<int32_t>(sprite.frames.size()))
        return;
    const Picture f = renderFrame(sprite, frame, palette);
    for (int32_t j = 0; j < f.height; ++j) {
        for (int32_t i = 0; i < f.width; ++i) {
            const uint32_t c = f.argb[static_cast<size_t>(j * f.width + i)];
            const uint32_t a = c >> 24;
            if (a == 0)
                continue;
            const int32_t px = x + f.left + i, py = y + f.top + j;
            if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height)
                continue;
            uint32_t& d = sheet.argb[static_cast<size_t>(py * sheet.width + px)];
            // The result is opaque. Each of blue, green and red (shifts 0, 8 and 16) is mixed by
            // the source alpha, rounded: s = 255 over b = 0 at a = 128 gives (32640 + 127) / 255 =
            // 128.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s = (c >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                out |= ((s * a + b * (255 - a) + 127) / 255) << shift;
            }
            d = out;
        }
    }
}

}

// Each character advances 4 * scale pixels, 3 font columns and a gap. Characters other than
// digits, such as the '-' of a negative value, draw nothing but still take their space. Mask 4 >>
// col reads the 3 bits from the left: digit 1's top row, 2, lights only the middle column.
void drawNumber(Picture& picture, int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t scale)
{
    const std::string text = std::to_string(value);
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            for (int32_t row = 0; row < 5; ++row)
                for (int32_t col = 0; col < 3; ++col)
                    if (kDigits[ch - '0'][row] & (4 >> col))
                        for (int32_t dy = 0; dy < scale; ++dy)
                            for (int32_t dx = 0; dx < scale; ++dx)
                                put(picture, x + col * scale + dx, y + row * scale + dy, colour);
        }
        x += 4 * scale;
    }
}

Picture contactSheet(const Sprite& sprite, SheetKind kind, int32_t palette, uint32_t background, int32_t columns, int32_t first,
                     int32_t last)
{
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (size_t f = 0; f < sprite.frames.size(); ++f) {
        const auto r = measureFrame(sprite, sprite.frames[f]);
        // A frame whose measured left lies past its right adds nothing to the union.
        if (r[0] > r[2])
            continue;
        left = std::min(left, r[0]), top = std::min(top, r[1]), right = std::max(right, r[2]), bottom = std::max(bottom, r[3]);
    }
    // If no frame has any extent, the union becomes 0..1 on both axes.
    if (left > right)
        left = top = 0, right = bottom = 1;
    // Widened to at least -2..3 so the origin cross, 2 pixels each way from (0, 0), always fits.
    // Cell size: span plus 6, plus the label height for cells; left -2 and right 3 give cells 11
    // wide.
    left = std::min(left, -2), top = std::min(top, -2), right = std::max(right, 3), bottom = std::max(bottom, 3);
    const int32_t cellW = right - left + 6, cellH = bottom - top + 6 + kLabelHeight;
    // The cells: (label, frame) in reading order, each row one animation for the animation sheet.
    struct Cell {
        int32_t label = -1;
        int32_t frame = -1;
    };
    std::vector<std::vector<Cell>> rows;
    columns = std::max(columns, 1);
    if (kind == SheetKind::Frames) {
        // Frames are clamped to first (at least 0) through last, and a new row starts once the
        // current one holds `columns` cells.
        for (int32_t f = std::max(first, 0); f < static_cast<int32_t>(sprite.frames.size()) && f <= last; ++f) {
            if (rows.empty() || static_cast<int32_t>(rows.back().size()) == columns)
                rows.emplace_back();
            rows.back().push_back({ f, f });
        }
    } else {
        // Each animation opens a row with a title cell (frame -1). Its frames wrap onto further
        // rows of `columns` cells; those rows have no title cell.
        for (size_t a = 0; a < sprite.anims.size(); ++a) {
            rows.emplace_back();
            rows.back().push_back({ static_cast<int32_t>(a), -1 });
            for (const AnimFrame& af : sprite.anims[a].frames) {
                if (static_cast<int32_t>(rows.back().size()) == columns)
                    rows.emplace_back();
                rows.back().push_back({ af.frame, af.frame });
            }
        }
    }
    int32_t widest = 1;
    for (const auto& row : rows)
        widest = std::max(widest, static_cast<int32_t>(row.size()));
    Picture sheet;
    sheet.width = widest * cellW;
    // An empty layout still gives a sheet one cell wide and one cell high.
    sheet.height = std::max<int32_t>(1, static_cast<int32_t>(rows.size())) * cellH;
    // The background is forced opaque whatever alpha it was given.
    sheet.argb.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), background | 0xFF000000u);
    const uint32_t ink = 0xFF303848, grid = 0xFFB8C0CC, cross = 0xFF9098A8, animInk = 0xFFC02020;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            const int32_t x0 = static_cast<int32_t>(c) * cellW, y0 = static_cast<int32_t>(r) * cellH;
            // Only the bottom and right edge of each cell are drawn, so neighbouring cells share
            // one grid line.
            for (int32_t i = 0; i < cellW; ++i)
                put(sheet, x0 + i, y0 + cellH - 1, grid);
            for (int32_t j = 0; j < cellH; ++j)
                put(sheet, x0 + cellW - 1, y0 + j, grid);
            if (cell.frame < 0) {
                // An animation's title cell: its number, large.
                drawNumber(sheet, x0 + 6, y0 + cellH / 2 - 10, cell.label, animInk, 4);
                continue;
            }
            drawNumber(sheet, x0 + 3, y0 + 3, cell.label, ink, kLabelScale);
            // The frame's origin sits so that the union's left edge lands 3 pixels into the cell
            // and its top edge 3 pixels below the label.
            const int32_t ox = x0 + 3 - left, oy = y0 + kLabelHeight + 3 - top;
            for (int32_t d = -2; d <= 2; ++d) {
                put(sheet, ox + d, oy, cross);
                put(sheet, ox, oy + d, cross);
            }
            // Pasted after the cross, so the frame's own pixels cover the cross where they
            // overlap.
            paste(sheet, sprite, cell.frame, palette, ox, oy);
        }
    }
    sheet.left = sheet.top = 0;
    return sheet;
}

}
