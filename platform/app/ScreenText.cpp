/*
 * Renders each line of the text into a picture with the shared TextRenderer. Inside the context's
 * paint callback it then copies every non-background pixel of each picture into the 16-bit surface
 * in one flat colour, with the lines stacked one font height apart and each one centred on the
 * rectangle.
 */
#include "platform/app/ScreenText.h"

#include "platform/lcdui/TextRenderer.h"

#include "wince/DeviceContext.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace wince;

namespace {

// Picture pixels equal to this value are background and are left unpainted.
constexpr uint32_t kBackground = 0x0000F81F;

// COLORREF keeps red in its low byte, and each channel keeps its top bits: white 0x00FFFFFF gives
// 31, 63 and 31, that is 0xFFFF.
uint16_t rgb565(COLORREF colour)
{
    uint32_t r = colour & 0xFF;
    uint32_t g = (colour >> 8) & 0xFF;
    uint32_t b = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Splits on '\n' only: "a\nb" gives "a" and "b", a trailing newline adds an empty line, and empty
// text gives one empty line.
std::vector<std::u16string_view> linesOf(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find(u'\n', start);
        lines.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos)
            return lines;
        start = end + 1;
    }
}

}

bool drawTextCentered(HDC dc, const RECT& rect, std::u16string_view text, COLORREF colour)
{
    lcdui::TextRenderer& font = lcdui::TextRenderer::shared();
    if (!dc || !font.isAvailable())
        return false;
    // The ink is the colour with its red and blue bytes swapped: red 0x000000FF becomes
    // 0x00FF0000.
    uint32_t ink = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    uint16_t pixel = rgb565(colour);
    std::vector<lcdui::TextPicture> pictures;
    for (std::u16string_view line : linesOf(text))
        pictures.push_back(font.render(line, ink));
    int32_t lineHeight = font.height();
    return dc->paint([&](uint16_t* origin, int rowStep, int width, int height) {
        int32_t left = std::max<int32_t>(rect.left, 0);
        int32_t right = std::min<int32_t>(rect.right, width);
        int32_t bottom = std::min<int32_t>(rect.bottom, height);
        int32_t top = rect.top;
        for (const lcdui::TextPicture& picture : pictures) {
            // A line wider than the rectangle starts left of it, and its columns are then clipped
            // pixel by pixel.
            int32_t x0 = rect.left + (rect.right - rect.left - picture.width) / 2;
            for (int32_t row = 0; row < picture.height; ++row) {
                int32_t y = top + row;
                if (y < 0 || y < rect.top || y >= bottom)
                    continue;
                for (int32_t column = 0; column < picture.width; ++column) {
                    int32_t x = x0 + column;
                    uint32_t value = picture.pixels[static_cast<size_t>(row) * picture.width + column];
                    if (x >= left && x < right && value != kBackground)
                        origin[static_cast<ptrdiff_t>(y) * rowStep + x] = pixel;
                }
            }
            top += lineHeight;
        }
    });
}
