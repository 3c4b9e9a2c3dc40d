#pragma once
// Converts a block of PCM samples to the mixer's format (signed 16-bit stereo at 44,100 Hz) once,
// before it is played (WaveOut.h keeps the result), so the mixer only adds. 8-bit samples are unsigned (128 is silence), 16-bit
// ones signed little-endian; mono is copied to both channels; other rates are resampled linearly
// (each output frame lies between two source frames; past the last one it holds that frame).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wince {

struct PcmFormat {
    int32_t channels = 0;      // 1 or 2
    int32_t bitsPerSample = 0; // 8 or 16
    int32_t sampleRate = 0;    // 4,000 .. 96,000
};

bool isSupportedPcm(const PcmFormat& format);

// Whole frames only: a trailing partial frame is dropped. Empty for an unsupported format.
std::vector<int16_t> convertToMixer(const uint8_t* data, size_t bytes, const PcmFormat& format);

}
