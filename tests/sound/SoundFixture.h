/*
 * Gives each sound test a runtime built over a constant pool holding the texts the sound code
 * looks up by index. It also provides a manual audio output whose frames a test renders on demand,
 * and builders for canonical PCM WAVE files in memory. SetUp sets the clock and installs the pool
 * before creating the runtime, then opens the audio. TearDown closes the audio before the base
 * fixture tears the runtime down. A test may reset m_audio to run without an output and make a new
 * one later.
 */
#pragma once
// A fresh runtime with the pool texts the sound code reads, the output of a manual sink, and
// WAVE files built in memory.

#include "tests/runtime/RuntimeFixture.h"
#include "wince/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sound_test {

// Overwrites slots of the default pool; the indexes must be the ones the sound code reads its
// texts from.
inline std::vector<std::u16string> poolTexts()
{
    std::vector<std::u16string> texts = testing_support::defaultPoolTexts();
    texts[4] = u"setSoundVolume: volume out of range: ";
    texts[7] = u"audio/midi";
    texts[72] = u"UTF-8";
    texts[382] = u"audio/x-wav";
    texts[383] = u"audio/ogg";
    texts[384] = u"Invalid type: ";
    texts[385] = u"Invalid loop: ";
    texts[386] = u"Invalid volume: ";
    return texts;
}

inline void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

// Little-endian, low half first, as RIFF fields are stored.
inline void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

inline void putId(std::vector<uint8_t>& v, const char* id)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(id[i]));
}

// The canonical 44-byte header and the samples.
inline std::vector<uint8_t> waveFile(const std::vector<uint8_t>& pcm, int channels, int bits, int rate, int tag = 1)
{
    std::vector<uint8_t> f;
    putId(f, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the samples,
    // e.g. 10 stereo 16-bit frames give 36 + 40 = 76.
    put32(f, static_cast<uint32_t>(36 + pcm.size()));
    putId(f, "WAVE");
    putId(f, "fmt ");
    put32(f, 16);
    put16(f, static_cast<uint32_t>(tag));
    put16(f, static_cast<uint32_t>(channels));
    put32(f, static_cast<uint32_t>(rate));
    // Byte rate, e.g. 44,100 × 2 × 16 / 8 = 176,400; block align below is 2 × 16 / 8 = 4.
    put32(f, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(f, static_cast<uint32_t>(channels * bits / 8));
    put16(f, static_cast<uint32_t>(bits));
    putId(f, "data");
    put32(f, static_cast<uint32_t>(pcm.size()));
    f.insert(f.end(), pcm.begin(), pcm.end());
    return f;
}

// 16-bit stereo samples at 44,100 Hz, so the mixer's output equals the input: left i * 10,
// right -(i * 10), for `frames` frames.
inline std::vector<uint8_t> stereoRamp(int frames)
{
    std::vector<uint8_t> pcm;
    for (int i = 0; i < frames; ++i) {
        // The cast through int16_t stores negatives as their two's-complement bytes. i × 10 stays
        // in range up to 3,276 frames, and the tests use at most 441.
        put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(i * 10)));
        put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(-i * 10)));
    }
    return pcm;
}

}

class SoundTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        wince::setClock(&m_clock);
        testing_support::installPool(sound_test::poolTexts());
        m_runtime = tolv::Runtime::create(config());
        ASSERT_NE(m_runtime, nullptr);
        m_audio = std::make_unique<wince::ScopedManualAudio>();
    }

    void TearDown() override
    {
        // m_audio may already be null after a test reset it, and resetting an empty unique_ptr
        // does nothing.
        m_audio.reset();
        RuntimeTest::TearDown();
    }

    wince::ScopedManualAudio& audio() { return *m_audio; }

    std::unique_ptr<wince::ScopedManualAudio> m_audio;
};
