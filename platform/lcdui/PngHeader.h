#pragma once
// The chunk walk that precedes PNG decoding: it reads the header fields a stream reader would,
// and ends with EOFException pending when the data stops before IEND.

#include <cstdint>
#include <span>

namespace lcdui {

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    int32_t colourType = 0;
    int32_t paletteEntries = 0;
    int32_t hasTransparency = 0;
};

// Skips the signature, then walks length / type / data / CRC chunks up to IEND. Returns false
// with java.io.EOFException pending when a read runs past the data (skips stop at the end
// quietly, as a stream's skip does).
bool readPngHeader(std::span<const uint8_t> data, PngHeader& header);

}
