#pragma once

#include "wince/GdiObject.h"

#include <memory>

namespace wince {

// A device-independent bitmap of RGB565 pixels (red 0xF800, green 0x07E0, blue 0x001F) whose
// memory stays put from creation to deletion. Rows are padded to 4 bytes, as the device did.
class DibSection final : public GdiObject {
public:
    // height > 0: bottom-up rows as stored by the device; height < 0: top-down.
    DibSection(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitchBytes() const { return m_pitchBytes; }
    uint16_t* bits() { return m_bits.get(); }
    // The first pixel of row y (0 at the top) and the step to the next row, in pixels.
    uint16_t* row(int y);
    int rowStep() const;

private:
    struct Free {
        void operator()(uint16_t* p) const;
    };
    int m_width;
    int m_height;
    bool m_topDown;
    int m_pitchBytes;
    std::unique_ptr<uint16_t, Free> m_bits;
};

}
