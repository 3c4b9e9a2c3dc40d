/*
 * A solid GDI brush holding its COLORREF and converting it to the 16-bit 5-6-5 pixel format.
 */
#pragma once

#include "wince/GdiObject.h"

namespace wince {

// A solid brush; its colour is a COLORREF (0x00BBGGRR).
class Brush final : public GdiObject {
public:
    Brush(COLORREF color, bool stock)
        : GdiObject(stock)
        , m_color(color)
    {
    }
    COLORREF color() const { return m_color; }
    uint16_t rgb565() const
    {
        uint32_t r = m_color & 0xFF;
        uint32_t g = (m_color >> 8) & 0xFF;
        uint32_t b = (m_color >> 16) & 0xFF;
        // Keeps the top bits of each channel: 0x0000FF80 (red 128, green 255) gives 0x87E0.
        return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }

private:
    COLORREF m_color;
};

}
