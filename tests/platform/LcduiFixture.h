#pragma once
// Shared pieces of the lcdui tests: a runtime with room for screen-sized images, and a target
// Image whose pixels sit between two guard bands, so a write outside the target is seen.

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include "tests/runtime/RuntimeFixture.h"

#include <cstdint>
#include <functional>
#include <vector>

class LcduiTest : public RuntimeTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 4 << 20;
        c.movableHeapSize = 8 << 20;
        return c;
    }
};

// An Image of w x h pixels of the given type over a buffer outside the heaps, with guard
// elements before and after it. Make it a local of the test body: the collector finds its
// references on the stack. Its destructor hands the buffer back before the runtime closes.
class GuardedTarget {
public:
    static constexpr uint16_t kGuard = 0xA5C3;
    static constexpr size_t kGuardElements = 4096;

    GuardedTarget(int32_t w, int32_t h, int32_t type = javax_microedition_lcdui_Image::kRgb565, uint16_t fill = 0)
    {
        pitch = w + (w & 1);
        m_buffer.assign(kGuardElements * 2 + static_cast<size_t>(pitch) * h, kGuard);
        std::fill(m_buffer.begin() + kGuardElements, m_buffer.end() - kGuardElements, fill);
        image = javax_microedition_lcdui_Image::create(0, 0, javax_microedition_lcdui_Image::kMutableBit, 0);
        pixels = ShortArray::create(0);
        pixels->data = m_buffer.data() + kGuardElements;
        pixels->length = pitch * h;
        image->pixels = pixels;
        image->width = w;
        image->height = h;
        image->stride = pitch * 2;
        image->pixelType = type;
        graphics = javax_microedition_lcdui_Graphics::create(image);
    }

    ~GuardedTarget()
    {
        pixels->data = nullptr;
        pixels->length = 0;
    }

    uint16_t& at(int32_t x, int32_t y) { return m_buffer[kGuardElements + static_cast<size_t>(y) * pitch + x]; }

    bool guardsIntact() const
    {
        for (size_t i = 0; i < kGuardElements; ++i) {
            if (m_buffer[i] != kGuard || m_buffer[m_buffer.size() - 1 - i] != kGuard)
                return false;
        }
        return true;
    }

    // The pixels of the target, row after row (without the spare column of odd widths).
    std::vector<uint16_t> snapshot()
    {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x)
                out.push_back(at(x, y));
        return out;
    }

    void fill(uint16_t value) { std::fill(m_buffer.begin() + kGuardElements, m_buffer.end() - kGuardElements, value); }

    javax_microedition_lcdui_Image* image = nullptr;
    javax_microedition_lcdui_Graphics* graphics = nullptr;
    ShortArray* pixels = nullptr;
    int32_t pitch = 0;

private:
    std::vector<uint16_t> m_buffer;
};

// The pixel of an Image at (x, y), read through its surface.
inline uint16_t pixelOf(javax_microedition_lcdui_Image* image, int32_t x, int32_t y)
{
    lcdui::PixelSurface s = image->surface();
    return *s.at(x, y);
}
