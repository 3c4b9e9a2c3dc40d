// The Ogg Vorbis player: two small encoded fixtures decoded from memory, damaged streams, and
// the player's bookkeeping.

#include "tests/sound/SoundFixture.h"

#include "sound/Manager.h"
#include "sound/SoundPlayerOGG.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sound_test;

namespace {

std::vector<uint8_t> fixture(const char* name)
{
    std::ifstream in(std::filesystem::path(QM_SOUND_FIXTURES) / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream with every page moved to another serial number (its checksums made anew), as the
// next link of a chained stream would be.
std::vector<uint8_t> withSerial(std::vector<uint8_t> bytes, uint32_t serial)
{
    auto checksum = [](const uint8_t* p, size_t n) {
        uint32_t crc = 0;
        for (size_t i = 0; i < n; ++i) {
            crc ^= static_cast<uint32_t>(p[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        return crc;
    };
    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (size_t page = 0; page + 27 <= bytes.size();) {
        size_t length = 27 + bytes[page + 26];
        for (size_t s = 0; s < bytes[page + 26]; ++s)
            length += bytes[page + 27 + s];
        if (page + length > bytes.size())
            break;
        put32(page + 14, serial);
        put32(page + 22, 0);
        put32(page + 22, checksum(&bytes[page], length));
        page += length;
    }
    return bytes;
}

SoundPlayerOGG* oggOf(const std::vector<uint8_t>& bytes)
{
    return SoundPlayerOGG::create(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}

TEST_F(SoundTest, OggFixturesDecodeToTheirFramesAndFormats)
{
    // Both fixtures hold 11,025 frames of a sine: 0.5 s mono at 22,050 Hz, 0.25 s stereo at
    // 44,100 Hz.
    struct Case {
        const char* file;
        int channels;
        uint32_t rate, blockAlign, bytesPerSecond;
        int64_t durationUs;
    };
    const Case cases[] = {
        { "mono22050.ogg", 1, 22050, 2, 44100, 500000 },
        { "stereo44100.ogg", 2, 44100, 4, 176400, 250000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        SoundPlayerOGG* ogg = oggOf(bytes);
        javax_microedition_media_Player* p = media::asPlayer(ogg);
        p->realize();
        ASSERT_EQ(p->getState(), 200);
        EXPECT_EQ(ogg->waveFormat().nChannels, c.channels);
        EXPECT_EQ(ogg->waveFormat().nSamplesPerSec, c.rate);
        EXPECT_EQ(ogg->waveFormat().nBlockAlign, c.blockAlign);
        EXPECT_EQ(ogg->waveFormat().nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(ogg->waveFormat().wBitsPerSample, 16);
        EXPECT_EQ(ogg->pcmLength(), 11025u * c.blockAlign) << "every frame decoded";
        EXPECT_NEAR(static_cast<double>(p->getDuration()), static_cast<double>(c.durationUs), 1000);
        EXPECT_EQ(p->getContentType()->toUtf8(), "audio/x-wav");

        // The decoded sine plays: loud in the middle of the sound.
        p->start();
        const std::vector<int16_t> out = audio().renderMs(100);
        int peak = 0;
        for (size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        EXPECT_GT(peak, 10000);
        p->close();
        EXPECT_EQ(p->getState(), 0);
    }
}

TEST_F(SoundTest, DamagedOggStreamsStaySilentOrPlayWhatDecodes)
{
    const std::vector<uint8_t> good = fixture("stereo44100.ogg");
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> badHeader = good;
    for (size_t i = 28; i < 60; ++i)
        badHeader[i] ^= 0x5A;
    const std::vector<uint8_t> headersOnly(good.begin(), good.begin() + 150);
    // The fixture's headers fill its first 3,932 bytes; its audio pages follow.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 4 / 5));
    const std::vector<uint8_t> noAudio(good.begin(), good.begin() + 3932);
    const std::vector<uint8_t> tiny = { 'O', 'g', 'g', 'S' };
    // A whole stream, then a second link cut inside its headers: the open follows the stream to
    // its end and refuses it.
    std::vector<uint8_t> chainedCut = good;
    const std::vector<uint8_t> next = withSerial(good, 0x5EED);
    chainedCut.insert(chainedCut.end(), next.begin(), next.begin() + 150);

    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool plays;
    };
    const Case cases[] = {
        { "bad capture pattern", &badMagic, false },
        { "scrambled identification header", &badHeader, false },
        { "cut inside the headers", &headersOnly, false },
        { "whole headers that decode to no samples", &noAudio, false },
        { "four bytes", &tiny, false },
        { "a second link cut in its headers", &chainedCut, false },
        { "cut in the middle of the audio", &cut, true },
    };
    tolv::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so a read past the end is caught by the address sanitizer.
        std::vector<uint8_t> exact(*c.bytes);
        SoundPlayerOGG* ogg = oggOf(exact);
        exact.clear();
        exact.shrink_to_fit();
        javax_microedition_media_Player* p = media::asPlayer(ogg);
        p->realize();
        if (c.plays) {
            EXPECT_EQ(p->getState(), 200);
            EXPECT_GT(ogg->pcmLength(), 0u);
            EXPECT_LT(ogg->pcmLength(), 11025u * 4);
        } else {
            EXPECT_EQ(p->getState(), 100);
        }
        p->close();
    }
}

TEST_F(SoundTest, AnOggStreamWithAPageMissingPlaysOnPastTheGap)
{
    // The mono fixture carries one audio packet of 512 frames per page. Without the page that
    // ends at frame 3,584 the decoder reports a hole there and then goes on with the next page:
    // the sound keeps its other 7,000 frames and more, not just the 3,072 before the gap.
    const std::vector<uint8_t> good = fixture("mono22050.ogg");
    ASSERT_EQ(good.size(), 4583u);
    constexpr size_t kPage = 3743;
    ASSERT_TRUE(std::equal(good.begin() + kPage, good.begin() + kPage + 4, "OggS"));
    const size_t pageLength = 27 + 1 + good[kPage + 27];
    std::vector<uint8_t> holed(good.begin(), good.begin() + kPage);
    holed.insert(holed.end(), good.begin() + static_cast<long>(kPage + pageLength), good.end());

    SoundPlayerOGG* ogg = oggOf(holed);
    javax_microedition_media_Player* p = media::asPlayer(ogg);
    p->realize();
    ASSERT_EQ(p->getState(), 200);
    EXPECT_GT(ogg->pcmLength(), 9000u * 2);
    EXPECT_LT(ogg->pcmLength(), 11025u * 2);
    p->close();
}

TEST_F(SoundTest, TheOggPlayerIsChosenByTypeOrSignatureAndCountsItsPlayers)
{
    const std::vector<uint8_t> bytes = fixture("mono22050.ogg");
    const int32_t before = SoundPlayerOGG::fileCounter();
    Object* byType = javax_microedition_media_Manager::playerFor(bytes.data(), static_cast<int32_t>(bytes.size()), tolv::newString("Audio/OGG"));
    Object* bySignature = javax_microedition_media_Manager::playerFor(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr);
    ASSERT_NE(dynamic_cast<SoundPlayerOGG*>(byType), nullptr);
    ASSERT_NE(dynamic_cast<SoundPlayerOGG*>(bySignature), nullptr);
    EXPECT_EQ(byType->classId, 97);
    EXPECT_EQ(SoundPlayerOGG::fileCounter(), before + 2);
    media::asPlayer(byType)->close();
    media::asPlayer(byType)->close();
    EXPECT_EQ(SoundPlayerOGG::fileCounter(), before + 1) << "a second close counts nothing";
    media::asPlayer(bySignature)->close();
    EXPECT_EQ(SoundPlayerOGG::fileCounter(), before);
}
