#pragma once
// What the chunk walk that precedes PNG decoding (javax_microedition_lcdui_Image::readPngHeader,
// defined in PngHeader.cpp) reads of the header fields, as a stream reader would.

#include <cstdint>

namespace lcdui {

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    int32_t colourType = 0;
    int32_t paletteEntries = 0;
    int32_t hasTransparency = 0;
};

}
