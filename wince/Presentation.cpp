/*
 * Maps between the portrait device screen and the scaled, centred upright picture in the window.
 * setWindowSize recomputes the whole scale, and pictureRect centres the scaled picture. The
 * mapping and render methods all use the rule that picture pixel (px, py) is device pixel
 * (deviceWidth − 1 − py, px).
 */
#include "wince/Presentation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wince {

// Until setWindowSize is called, the window is the picture's own size at scale 1.
Presentation::Presentation(int deviceWidth, int deviceHeight)
    : m_deviceWidth(deviceWidth)
    , m_deviceHeight(deviceHeight)
    , m_windowWidth(deviceHeight)
    , m_windowHeight(deviceWidth)
{
}

int Presentation::fitScale(int width, int height) const
{
    // Example: a 320 × 240 picture in an 800 × 700 window gives min(2, 2) = 2; a window smaller
    // than the picture still gets 1.
    return std::max(1, std::min(width / pictureWidth(), height / pictureHeight()));
}

void Presentation::setWindowSize(int width, int height)
{
    m_windowWidth = std::max(width, 0);
    m_windowHeight = std::max(height, 0);
    m_scale = fitScale(m_windowWidth, m_windowHeight);
}

PictureRect Presentation::pictureRect() const
{
    int w = pictureWidth() * m_scale;
    int h = pictureHeight() * m_scale;
    // A window smaller than the scaled picture gives a negative offset; an odd spare pixel goes to
    // the right or bottom bar.
    return { (m_windowWidth - w) / 2, (m_windowHeight - h) / 2, w, h };
}

bool Presentation::windowToDevice(int wx, int wy, int& dx, int& dy) const
{
    PictureRect r = pictureRect();
    if (wx < r.x || wy < r.y || wx >= r.x + r.width || wy >= r.y + r.height)
        return false;
    windowToDeviceClamped(wx, wy, dx, dy);
    return true;
}

void Presentation::windowToDeviceClamped(int wx, int wy, int& dx, int& dy) const
{
    PictureRect r = pictureRect();
    int px = std::clamp((wx - r.x) / m_scale, 0, pictureWidth() - 1);
    // Division truncates toward zero; points above or left of the picture clamp to 0 anyway.
    int py = std::clamp((wy - r.y) / m_scale, 0, pictureHeight() - 1);
    // Example: with device width 240, picture point (10, 5) is device pixel (234, 10).
    dx = m_deviceWidth - 1 - py;
    dy = px;
}

void Presentation::deviceToWindow(int dx, int dy, int& wx, int& wy) const
{
    PictureRect r = pictureRect();
    wx = r.x + dy * m_scale;
    wy = r.y + (m_deviceWidth - 1 - dx) * m_scale;
}

void Presentation::render(const uint16_t* device, int devicePitch, uint16_t* out, int outPitch) const
{
    const int s = m_scale;
    const int pw = pictureWidth();
    for (int py = 0; py < pictureHeight(); ++py) {
        uint16_t* row = out + static_cast<ptrdiff_t>(py) * s * outPitch;
        // Picture row py is device column deviceWidth-1-py, read downwards.
        const uint16_t* column = device + (m_deviceWidth - 1 - py);
        if (s == 1) {
            for (int px = 0; px < pw; ++px)
                row[px] = column[static_cast<ptrdiff_t>(px) * devicePitch];
        } else {
            for (int px = 0; px < pw; ++px)
                std::fill_n(row + px * s, s, column[static_cast<ptrdiff_t>(px) * devicePitch]);
            for (int copy = 1; copy < s; ++copy)
                std::memcpy(row + static_cast<ptrdiff_t>(copy) * outPitch, row, sizeof(uint16_t) * pw * s);
        }
    }
}

}
