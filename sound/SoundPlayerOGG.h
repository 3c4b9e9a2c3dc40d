#pragma once
// The Ogg Vorbis player: a WAVE player whose realize decodes the whole stream to 16-bit PCM
// with Tremor, straight from the player's copy of the bytes (no file is written), and from then
// on plays that PCM as one wave-out buffer. Only the three steps that produce the format and
// the samples differ from the WAVE player; its content type is the WAVE player's too.
//
// A stream Tremor does not accept, one with more than two channels or a rate the device does
// not play, or one that decodes to nothing leaves the player in state 100. Decoding goes on
// over a hole in the stream and stops at any other error, keeping what was decoded; at most
// kMaxPcmBytes of samples are kept.

#include "sound/SoundPlayerWAVE.h"

#include <atomic>
#include <cstdint>

struct OggVorbis_File;

class SoundPlayerOGG final : public SoundPlayerWAVE {
public:
    static constexpr uint32_t kMaxPcmBytes = 64u << 20;

    // A new player holding a copy of the bytes (class id 97), or null.
    static SoundPlayerOGG* create(const uint8_t* bytes, int32_t size);

    // Ogg players made and not yet closed (each close of an open player counts down once).
    static int32_t fileCounter();

    void close() override;
    void release() override { close(); }

    bool readSoundFileHeader(media::WaveFileHeader& header) override;
    bool initWaveFormat() override;
    int32_t readSoundFilePcmData(uint8_t** data) override;

private:
    // The count fileCounter reports.
    static std::atomic<int32_t> s_fileCounter;
    // The decoder and where it reads, while realize runs.
    struct Decoder;
    void closeDecoder();

    Decoder* m_decoder;
};
