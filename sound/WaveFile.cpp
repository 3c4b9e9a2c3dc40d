/*
 * Parses the canonical 44-byte WAVE header from little-endian bytes, copying at most 44 of them
 * into a zeroed block so that a short file reads as zeros past its end.
 */
#include "sound/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

uint16_t u16(const uint8_t* p)
{
    // Little-endian: the bytes 0x44, 0xAC give 0xAC44.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

}

bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header)
{
    header = WaveFileHeader {};
    uint8_t h[kWaveHeaderSize] = {};
    if (bytes)
        std::memcpy(h, bytes, std::min(size, kWaveHeaderSize));
    if (std::memcmp(h, "RIFF", 4) != 0)
        return false;
    header.formatTag = u16(h + 20);
    header.channels = u16(h + 22);
    header.samplesPerSec = u32(h + 24);
    header.avgBytesPerSec = u32(h + 28);
    header.blockAlign = u16(h + 32);
    header.bitsPerSample = u16(h + 34);
    const size_t behind = size > kWaveHeaderSize ? size - kWaveHeaderSize : 0;
    header.dataOffset = kWaveHeaderSize;
    // Example: a 100-byte file whose data field says 1000 gets dataLength 100 - 44 = 56.
    header.dataLength = static_cast<uint32_t>(std::min<uint64_t>(u32(h + 40), behind));
    return true;
}

}
