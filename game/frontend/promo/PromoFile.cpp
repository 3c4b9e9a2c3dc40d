/*
 * Finds a PNG's PLTE chunk by walking the length-prefixed chunks that follow the signature,
 * checking each length against the bytes left. Also computes the standard PNG CRC-32 over any byte
 * span.
 */
#include "game/frontend/promo/PromoFile.h"

#include <algorithm>

namespace promo {

namespace {

uint32_t be32(std::span<const uint8_t> b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

}

bool findPaletteChunk(std::span<const uint8_t> png, size_t& typeAt, uint32_t& length)
{
    static constexpr uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin()))
        return false;
    size_t at = 8;
    // Each chunk needs at least 12 bytes around its data: 4 of length, 4 of type and 4 of CRC.
    while (png.size() - at >= 12) {
        uint32_t len = be32(png, at);
        // Compared by subtracting from the size, so a length near 2^32 cannot wrap the sum; a
        // chunk whose data plus 12 bytes overruns the buffer ends the search with no result.
        if (len > png.size() - at - 12)
            return false;
        auto type = png.subspan(at + 4, 4);
        if (type[0] == 'P' && type[1] == 'L' && type[2] == 'T' && type[3] == 'E') {
            typeAt = at + 4;
            length = len;
            return true;
        }
        if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T')
            return false; // the palette comes before the image data or not at all
        // Skips the length, type, data and CRC, e.g. a 13-byte chunk at 8 moves the walk to 33.
        at += 12 + len;
    }
    return false;
}

uint32_t pngCrc(std::span<const uint8_t> bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}
