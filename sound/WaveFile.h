#pragma once
// The header of a RIFF WAVE file held in memory, read as the device's players read it: the
// first 44 bytes in the canonical layout ("RIFF", size, "WAVE", "fmt ", 16, the format fields,
// "data", the data length), the samples directly behind them. Only "RIFF" is checked; every
// other field is taken from its place, and whether the device plays that format is the device's
// to say when it is opened.
//
// Nothing outside the bytes given is read: a file shorter than the header reads as zeros past
// its end, and a data length beyond the bytes behind the header is cut to those bytes.

#include <cstddef>
#include <cstdint>

namespace media {

constexpr size_t kWaveHeaderSize = 44;

struct WaveFileHeader {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // Where the samples are in the file, and how many bytes of them.
    size_t dataOffset = 0;
    uint32_t dataLength = 0;
};

// The header's fields; false (the header left empty) when the bytes do not begin with "RIFF".
bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header);

}
