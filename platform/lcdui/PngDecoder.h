#pragma once
// PNG decoding through libpng from data held in memory. Every image is normalised to 8-bit RGBA
// rows (palette, grey, 16-bit and tRNS included), then converted to the Image's 16-bit layout.
// libpng reports errors by longjmp, so each member that calls into it keeps only trivial locals
// and everything that must survive the jump lives in the object.

#include "platform/lcdui/PixelSurface.h"

#include <cstdint>
#include <span>
#include <vector>

struct png_struct_def;
struct png_info_def;

namespace lcdui {

class PngDecoder {
public:
    enum class Conversion {
        // Alpha 0 becomes the colour key 0xF81F, anything else opaque RGB565.
        ColourKey,
        Argb4444,
        Rgb565,
    };

    explicit PngDecoder(std::span<const uint8_t> data);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the chunks up to the image data and sets up the RGBA8 output. False (logged) when
    // libpng refuses the data.
    bool readInfo();

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // Colour types with an alpha channel (grey or truecolour with alpha).
    bool hasAlphaChannel() const { return m_hasAlphaChannel; }
    // A tRNS chunk: a transparent palette entry or colour.
    bool hasTransparency() const { return m_hasTransparency; }
    bool isInterlaced() const { return m_passes > 1; }

    // Decodes the rows into a surface of width() x height() pixels. Returns false when libpng
    // stopped early; the rows it delivered are converted, the others stay as they were (all
    // rows of an interlaced image, since every pass touches them).
    bool decodeInto(const PixelSurface& surface, Conversion conversion);

    // The read callback's state, reached from libpng's I/O pointer.
    struct Input {
        const uint8_t* data;
        size_t size;
        size_t position;
    };

private:
    bool readRows();
    void convertRows(const PixelSurface& surface, Conversion conversion, uint32_t rows);

    std::span<const uint8_t> m_data;
    Input m_input {};
    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int m_passes = 1;
    bool m_hasAlphaChannel = false;
    bool m_hasTransparency = false;
    bool m_infoRead = false;
    std::vector<uint8_t> m_rgba;
    // Written between the jump point and a possible jump, read after it.
    volatile uint32_t m_rowsDone = 0;
};

}
