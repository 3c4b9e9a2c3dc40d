#pragma once
// Reads the header of a RIFF WAVE file held in memory by walking its chunks: "RIFF", the size,
// "WAVE", then chunks of (four-letter id, 32-bit size, body padded to an even length). The
// format comes from the "fmt " chunk (16 bytes or more), the samples from the "data" chunk;
// other chunks (LIST, fact, ...) are stepped over. A data chunk that claims more bytes than the
// file holds is cut to what is there, and to whole frames. Nothing outside the bytes given is
// read.
//
// Only what the wave-out device plays is accepted: PCM (format tag 1), 8 or 16 bits, one or two
// channels, 4,000 to 96,000 samples per second. Block align and bytes per second are computed
// from those, whatever the file says.

#include <cstddef>
#include <cstdint>

namespace media {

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

enum class WaveFileError {
    None,
    NotRiff,
    NoFormat,
    NoData,
    NotPcm,
};

WaveFileError parseWaveFile(const uint8_t* bytes, size_t size, WaveFileHeader& header);
const char* describe(WaveFileError error);

}
