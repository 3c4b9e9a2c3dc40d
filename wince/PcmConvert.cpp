/*
 * Turns a PCM block into the mixer's interleaved 16-bit frames. Output frame j reads source
 * position j × rate / kRate and splits it into a whole frame and a remainder. It then blends that
 * frame with the next one by the remainder, rounded to nearest, for each mixer channel, with mono
 * read twice.
 */
#include "wince/PcmConvert.h"

#include "wince/AudioMixer.h"

namespace wince {

bool isSupportedPcm(const PcmFormat& format)
{
    return (format.channels == 1 || format.channels == 2) && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
        && format.sampleRate >= 4000 && format.sampleRate <= 96000;
}

std::vector<int16_t> convertToMixer(const uint8_t* data, size_t bytes, const PcmFormat& format)
{
    if (!isSupportedPcm(format) || !data)
        return {};
    const size_t sampleBytes = static_cast<size_t>(format.bitsPerSample / 8);
    // Example: 16-bit stereo gives 2 × 2 = 4 bytes a frame, so a 10-byte block has 2 whole frames
    // and its last 2 bytes are dropped.
    const size_t frameBytes = sampleBytes * static_cast<size_t>(format.channels);
    const size_t sourceFrames = bytes / frameBytes;
    if (sourceFrames == 0)
        return {};

    auto sample = [&](size_t frame, int32_t channel) -> int32_t {
        const uint8_t* p = data + frame * frameBytes + static_cast<size_t>(channel) * sampleBytes;
        // 8-bit: 128 becomes 0 and 255 becomes 127 × 256 = 32,512, which spreads the samples over
        // the 16-bit range.
        if (sampleBytes == 1)
            return (static_cast<int32_t>(p[0]) - 128) * 256;
        // 16-bit: low byte first, then read as signed.
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    };
    auto channelOf = [&](int32_t outChannel) { return format.channels == 1 ? 0 : outChannel; };

    const uint64_t rate = static_cast<uint64_t>(format.sampleRate);
    const uint64_t target = AudioMixer::kRate;
    // Rounded up: 3 frames at 22,050 Hz, with the mixer at 44,100, give (132,300 + 22,049) /
    // 22,050 = 6 output frames.
    const size_t outFrames = static_cast<size_t>((sourceFrames * target + rate - 1) / rate);
    std::vector<int16_t> out(outFrames * AudioMixer::kChannels);
    for (size_t j = 0; j < outFrames; ++j) {
        // Source position j * rate / target, as a whole frame and a fraction in 1/target.
        const uint64_t position = j * rate;
        const size_t i = static_cast<size_t>(position / target);
        const int64_t fraction = static_cast<int64_t>(position % target);
        // At the last source frame both ends are that frame, so every output past it holds it.
        const size_t next = i + 1 < sourceFrames ? i + 1 : i;
        for (int32_t c = 0; c < AudioMixer::kChannels; ++c) {
            const int64_t a = sample(i, channelOf(c));
            const int64_t b = sample(next, channelOf(c));
            const int64_t numerator = a * static_cast<int64_t>(target - fraction) + b * fraction;
            // Rounded to nearest (floor of x + 1/2, also for negative values).
            int64_t value = numerator + static_cast<int64_t>(target / 2);
            // Floor division that also holds for negatives: numerator -22,051 with target 44,100
            // gives value -1, then -((1 + 44,099) / 44,100) = -1, so a blend of -0.50002 rounds
            // down.
            value = value >= 0 ? value / static_cast<int64_t>(target) : -((-value + static_cast<int64_t>(target) - 1) / static_cast<int64_t>(target));
            out[j * AudioMixer::kChannels + static_cast<size_t>(c)] = static_cast<int16_t>(value);
        }
    }
    return out;
}

}
