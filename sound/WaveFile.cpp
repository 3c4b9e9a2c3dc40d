#include "sound/WaveFile.h"

#include <cstring>

namespace media {

namespace {

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

bool isId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

}

WaveFileError parseWaveFile(const uint8_t* bytes, size_t size, WaveFileHeader& header)
{
    header = WaveFileHeader {};
    if (!bytes || size < 12 || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE"))
        return WaveFileError::NotRiff;

    bool haveFormat = false;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t* chunk = bytes + at;
        const uint64_t length = u32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        if (isId(chunk, "fmt ")) {
            if (length < 16 || available < 16)
                return WaveFileError::NoFormat;
            header.formatTag = u16(chunk + 8);
            header.channels = u16(chunk + 10);
            header.samplesPerSec = u32(chunk + 12);
            header.bitsPerSample = u16(chunk + 22);
            haveFormat = true;
        } else if (isId(chunk, "data")) {
            if (!haveFormat)
                return WaveFileError::NoFormat;
            if (header.formatTag != 1 || (header.channels != 1 && header.channels != 2)
                || (header.bitsPerSample != 8 && header.bitsPerSample != 16) || header.samplesPerSec < 4000
                || header.samplesPerSec > 96000)
                return WaveFileError::NotPcm;
            header.blockAlign = static_cast<uint16_t>(header.channels * header.bitsPerSample / 8);
            header.avgBytesPerSec = header.samplesPerSec * header.blockAlign;
            uint64_t present = length < available ? length : available;
            present -= present % header.blockAlign;
            header.dataOffset = body;
            header.dataLength = static_cast<uint32_t>(present);
            return WaveFileError::None;
        }
        // The next chunk starts after the body and its pad byte; one beyond the end ends the walk.
        const uint64_t next = static_cast<uint64_t>(body) + length + (length & 1);
        if (next > size)
            break;
        at = static_cast<size_t>(next);
    }
    return haveFormat ? WaveFileError::NoData : WaveFileError::NoFormat;
}

const char* describe(WaveFileError error)
{
    switch (error) {
    case WaveFileError::None: return "no error";
    case WaveFileError::NotRiff: return "not a RIFF WAVE file";
    case WaveFileError::NoFormat: return "no usable format chunk";
    case WaveFileError::NoData: return "no data chunk";
    case WaveFileError::NotPcm: return "not 8- or 16-bit PCM of one or two channels at 4,000 to 96,000 Hz";
    }
    return "?";
}

}
