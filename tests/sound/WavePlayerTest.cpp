// The WAVE player on the manual sink: its states, loop counts, controls and malformed files.

#include "tests/sound/SoundFixture.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "runtime/Throwable.h"
#include "sound/Manager.h"
#include "sound/SoundPlayerWAVE.h"

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace sound_test;

namespace {

// Each call takes a temporary vector that dies right after, so every player here must play from
// its own copy of the bytes.
javax_microedition_media_Player* playerOf(const std::vector<uint8_t>& file)
{
    return media::asPlayer(SoundPlayerWAVE::create(file.data(), static_cast<int32_t>(file.size())));
}

// Renders until the player leaves 400 or `limitFrames` frames are rendered; returns the frames.
std::vector<int16_t> renderWhileStarted(wince::ScopedManualAudio& audio, javax_microedition_media_Player* p, int limitFrames)
{
    // Renders 64 frames per call, so the total is a whole number of 64-frame pieces and may run up
    // to 63 frames past the sound's end; the loop-count test rounds its expectation the same way.
    std::vector<int16_t> all;
    while (p->getState() == 400 && static_cast<int>(all.size() / 2) < limitFrames) {
        std::vector<int16_t> piece = audio.render(64);
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

// Takes the pending IllegalStateException if there is one, so a later check starts with nothing
// pending.
bool raisedIllegalState()
{
    return tolv::catchPending({ tolv::exc::IllegalStateException }) != nullptr;
}

}

// The ramp already matches the mixer's format, so the first 100 output frames must equal the input
// exactly. The state drops from 400 to 300 on its own once the last frame is rendered.
TEST_F(SoundTest, WaveStatesFromRealizeToClose)
{
    javax_microedition_media_Player* p = playerOf(waveFile(stereoRamp(100), 2, 16, 44100));
    EXPECT_EQ(p->getState(), 100);
    p->getContentType();
    EXPECT_TRUE(raisedIllegalState()) << "no content type before realize";
    p->realize();
    EXPECT_EQ(p->getState(), 200);
    EXPECT_EQ(p->getContentType()->toUtf8(), "audio/x-wav");
    p->prefetch();
    EXPECT_EQ(p->getState(), 300);
    p->start();
    EXPECT_EQ(p->getState(), 400);

    std::vector<int16_t> out = renderWhileStarted(audio(), p, 10000);
    EXPECT_EQ(p->getState(), 300) << "the end of the sound makes it prefetched";
    ASSERT_GE(out.size(), 200u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(out[static_cast<size_t>(2 * i)], i * 10);
        ASSERT_EQ(out[static_cast<size_t>(2 * i + 1)], -i * 10);
    }

    p->start();
    EXPECT_EQ(p->getState(), 400) << "a finished sound starts again";
    out = audio().render(10);
    // out[2] is the second frame's left sample, 1 × 10 = 10, which shows the restart began at
    // frame 0.
    EXPECT_EQ(out[2], 10) << "from its beginning";
    p->stop();
    EXPECT_EQ(p->getState(), 300);
    // After stop the sink renders only silence, so no queued buffer is left playing.
    for (int16_t s : audio().render(200))
        ASSERT_EQ(s, 0);
    p->deallocate();
    EXPECT_EQ(p->getState(), 200);
    p->close();
    EXPECT_EQ(p->getState(), 0);
    // After close the time getters raise IllegalStateException, and a second close keeps the state
    // at 0 without raising.
    p->getDuration();
    EXPECT_TRUE(raisedIllegalState());
    p->getMediaTime();
    EXPECT_TRUE(raisedIllegalState());
    p->close();
    EXPECT_EQ(p->getState(), 0);
}

TEST_F(SoundTest, WaveStartFromUnrealizedAndMute)
{
    javax_microedition_media_Player* p = playerOf(waveFile(stereoRamp(50), 2, 16, 44100));
    auto* volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(tolv::objectOf(p));
    volume->setMute(true);
    // A start from 100 realizes and prefetches on its own, but while muted it stops at 300 and
    // queues nothing.
    p->start();
    EXPECT_EQ(p->getState(), 300) << "muted: prefetched, nothing written";
    for (int16_t s : audio().render(100))
        ASSERT_EQ(s, 0);
    volume->setMute(false);
    p->start();
    EXPECT_EQ(p->getState(), 400);
    p->close();
}

TEST_F(SoundTest, WaveLoopCountsReachTheDeviceAtTheNextStart)
{
    const std::vector<uint8_t> file = waveFile(stereoRamp(100), 2, 16, 44100);
    struct Case {
        int32_t count;
        uint32_t stored;
        int passes; // 0: still playing after 20 passes
    };
    // 0 and 1 are both stored as one pass. Any negative count becomes the largest int32 value, so
    // the sound is still playing when the 2,000-frame limit ends the render.
    const Case cases[] = { { 0, 1, 1 }, { 1, 1, 1 }, { 3, 3, 3 }, { -5, 0x7FFFFFFF, 0 }, { -1, 0x7FFFFFFF, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto* wave = SoundPlayerWAVE::create(file.data(), static_cast<int32_t>(file.size()));
        javax_microedition_media_Player* p = media::asPlayer(wave);
        p->realize();
        p->prefetch();
        // After prefetch, as the sound queue does it.
        p->setLoopCount(c.count);
        EXPECT_EQ(wave->bufferLoops(), c.stored);
        p->start();
        const std::vector<int16_t> out = renderWhileStarted(audio(), p, 2000);
        if (c.passes == 0) {
            EXPECT_EQ(p->getState(), 400);
        } else {
            EXPECT_EQ(p->getState(), 300);
            // Both sides count 64-frame renders: three passes are 300 frames, which take 5 renders
            // (320 frames), and (320 + 63) / 64 = 5.
            EXPECT_EQ(static_cast<int>(out.size() / 2 + 63) / 64, (c.passes * 100 + 63) / 64) << "played " << c.passes << " times";
        }
        p->close();
    }
}

TEST_F(SoundTest, WaveControlsAndTimes)
{
    // The duration counts the whole file at (22,050 / 1000) x 16 / 8 = 44 bytes per ms, one
    // channel: 44,144 bytes (44 of header, 44,100 of samples) give 1,003 ms.
    std::vector<uint8_t> pcm(44100, 0);
    javax_microedition_media_Player* p = playerOf(waveFile(pcm, 1, 16, 22050));
    p->realize();
    EXPECT_EQ(p->getDuration(), 1003000);
    {
        // Stereo at 8,000 Hz 8-bit: 8 bytes per ms, channels not counted: 8,044 bytes give 1,005 ms.
        javax_microedition_media_Player* stereo = playerOf(waveFile(std::vector<uint8_t>(8000, 0x80), 2, 8, 8000));
        stereo->realize();
        EXPECT_EQ(stereo->getDuration(), 1005000);
        stereo->close();
    }
    p->prefetch();
    auto* player = tolv::objectOf(p);
    auto* volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(player);
    // setLevel returns the level in force before the call and clamps its argument: 150 keeps 100,
    // and -3 sets 0.
    EXPECT_EQ(volume->getLevel(), 100);
    EXPECT_EQ(volume->setLevel(150), 100);
    EXPECT_EQ(volume->getLevel(), 100);
    EXPECT_EQ(volume->setLevel(-3), 100);
    EXPECT_EQ(volume->getLevel(), 0);
    EXPECT_EQ(volume->setLevel(50), 0);

    tolv::LogCapture log;
    // A time past 0 is returned as asked even though only a warning is logged.
    EXPECT_EQ(p->setMediaTime(5000), 5000);
    EXPECT_TRUE(log.contains("WARNING: setMediaTime(long64 now) not implemented for now > 0"));
    EXPECT_EQ(p->setMediaTime(0), 0);

    auto* rate = tolv::asInterface<javax_microedition_media_control_RateControl>(player);
    // The rate range is reported, but getRate and setRate both answer -1.
    EXPECT_EQ(rate->getMinRate(), 50000);
    EXPECT_EQ(rate->getMaxRate(), 200000);
    EXPECT_EQ(rate->getRate(), -1) << "the device does not change its rate";
    EXPECT_EQ(rate->setRate(100000), -1);

    p->start();
    audio().renderMs(250);
    // 250 ms of rendered frames give a media time of 250,000 µs.
    EXPECT_EQ(p->getMediaTime(), 250000);
    p->close();
}

TEST_F(SoundTest, WaveFailureReportsEndInALineBreakOfTheirOwn)
{
    // The log ends every report with a line break; these reports carry one more, so each is
    // followed by an empty line.
    const std::vector<uint8_t> emptyData = waveFile({}, 2, 16, 44100);
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* log;
    };
    const Case cases[] = {
        { "no file copy",
          [] {
              uint8_t* data = nullptr;
              EXPECT_EQ(SoundPlayerWAVE::create(nullptr, 0)->readSoundFilePcmData(&data), -1);
          },
          "SoundPlayerWAVE::readSoundFilePcmData(): m_pSoundFileData == NULL\n\n" },
        { "no samples", [&] { playerOf(emptyData)->realize(); },
          "SoundPlayerWAVE::readSoundFilePcmData(): m_pcmDataLength <= 0\n\n"
          "SoundPlayerWAVE::realize(): readSoundFilePcmData returned -1.\n\n" },
        { "media time ahead", [] { EXPECT_EQ(playerOf(waveFile(stereoRamp(8), 2, 16, 44100))->setMediaTime(5000), 5000); },
          "WARNING: setMediaTime(long64 now) not implemented for now > 0\n\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tolv::LogCapture log;
        // Each case gets its own LogCapture, so the text holds only its own lines; the empty-data
        // case logs twice, once from the reader and once from realize.
        c.act();
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST_F(SoundTest, WaveWithoutAnOutputStaysUnrealizedUntilOneOpens)
{
    // Closes the output before the player exists, so its realize finds no device; TearDown copes
    // with the null.
    m_audio.reset();
    javax_microedition_media_Player* p = playerOf(waveFile(stereoRamp(20), 2, 16, 44100));
    p->realize();
    EXPECT_EQ(p->getState(), 100);
    p->start();
    EXPECT_EQ(p->getState(), 100);
    m_audio = std::make_unique<wince::ScopedManualAudio>();
    p->start();
    // Neither the failed realize nor the failed start left the player broken: once an output
    // opens, start goes from 100 to 400.
    EXPECT_EQ(p->getState(), 400) << "the file was kept, so a later realize succeeds";
    p->close();
}

// The header is the file's first 44 bytes, read at their places whatever the file holds; the
// samples are the bytes behind it, as many as the length at 40 says, never more than are there.
TEST_F(SoundTest, AWaveFileIsReadByTheCanonicalHeaderAndNeverOutOfBounds)
{
    // Inserts a chunk at offset 36, ahead of "data", padding odd bodies to an even size. The
    // player still reads bytes 40 to 43 as the sample length, and that is now the inserted chunk's
    // size, e.g. "fact" with 5 gives 5 bytes to play.
    auto withChunkBeforeData = [](const char* id, uint32_t size) {
        std::vector<uint8_t> f = waveFile(stereoRamp(8), 2, 16, 44100);
        std::vector<uint8_t> chunk;
        putId(chunk, id);
        put32(chunk, size);
        chunk.resize(chunk.size() + size + (size & 1), 'x');
        f.insert(f.begin() + 36, chunk.begin(), chunk.end());
        return f;
    };
    const std::vector<uint8_t> canonical = waveFile(stereoRamp(8), 2, 16, 44100);
    const std::vector<uint8_t> short43(canonical.begin(), canonical.begin() + 43);
    std::vector<uint8_t> longData = canonical;
    longData[40] = 0x00;
    // The length is capped at what the file holds, so only the 32 bytes present play.
    longData[41] = 0x10; // 4,096 bytes claimed, 32 present
    std::vector<uint8_t> fmt18 = waveFile(stereoRamp(8), 2, 16, 44100);
    fmt18[16] = 18;
    // The length now read at 40 exceeds the file, so the samples run from 44 to the end: 78 − 44 =
    // 34 bytes.
    fmt18.insert(fmt18.begin() + 36, { 0, 0 }); // the length at 40 now reads 0, 0, 'd', 'a'
    std::vector<uint8_t> oddTail = waveFile(stereoRamp(8), 2, 16, 44100);
    // 32 − 3 = 29 bytes remain, of which 7 whole frames (28 bytes) play.
    oddTail.resize(oddTail.size() - 3); // the last frame is cut in half
    std::vector<uint8_t> notRiff = waveFile(stereoRamp(8), 2, 16, 44100);
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = waveFile(stereoRamp(8), 2, 16, 44100);
    notWave[8] = 'X';
    notWave[12] = 'X';
    // Only "RIFF" at 0 is checked; the spoiled ids still play all 32 bytes, while notRiff stays at
    // 100.
    notWave[36] = 'X';
    std::vector<uint8_t> hugeLength = withChunkBeforeData("LIST", 6);
    // A length of 0xFFFFFFFF is capped at the bytes behind 44: 90 − 44 = 46.
    hugeLength[40] = hugeLength[41] = hugeLength[42] = hugeLength[43] = 0xFF;

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int bytes; // bytes from offset 44 that play; -1: stays in 100
    };
    const Case cases[] = {
        { "canonical", canonical, 32 },
        { "43 bytes", short43, -1 },
        { "data size beyond the file", longData, 32 },
        { "18-byte format chunk", fmt18, 34 },
        { "LIST chunk before data", withChunkBeforeData("LIST", 26), 26 },
        { "odd-sized chunk before data", withChunkBeforeData("fact", 5), 5 },
        { "a length of 4 GB", hugeLength, 46 },
        { "half a frame at the end", oddTail, 29 },
        { "\"WAVE\", \"fmt \" and \"data\" spoiled", notWave, 32 },
        { "ADPCM (the device refuses it)", waveFile(stereoRamp(8), 2, 16, 44100, 2), -1 },
        { "24-bit (the device refuses it)", waveFile(std::vector<uint8_t>(24, 0), 2, 24, 44100), -1 },
        { "not RIFF", notRiff, -1 },
        { "empty data", waveFile({}, 2, 16, 44100), -1 },
        { "12 bytes", std::vector<uint8_t>({ 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E' }), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so a read past the end is caught by the address sanitizer.
        auto* exact = static_cast<uint8_t*>(std::malloc(c.file.size()));
        std::memcpy(exact, c.file.data(), c.file.size());
        SoundPlayerWAVE* wave = SoundPlayerWAVE::create(exact, static_cast<int32_t>(c.file.size()));
        javax_microedition_media_Player* p = media::asPlayer(wave);
        // Freed right after create, so any later read of the caller's buffer would be reported by
        // the address sanitizer.
        std::free(exact);
        // A start from 100 realizes and prefetches by itself; a file that can't be realized stays
        // at 100 and renders silence.
        p->start();
        if (c.bytes < 0) {
            EXPECT_EQ(p->getState(), 100);
            for (int16_t s : audio().render(64))
                ASSERT_EQ(s, 0);
        } else {
            EXPECT_EQ(p->getState(), 400);
            EXPECT_EQ(wave->pcmLength(), static_cast<uint32_t>(c.bytes));
            // 16-bit stereo at the mixer's rate plays as stored: whole frames of the bytes at 44.
            const std::vector<int16_t> out = audio().render(64);
            for (int i = 0; i < 64; ++i) {
                const size_t at = 44 + 4 * static_cast<size_t>(i);
                // The expected left sample is read little-endian from the file when the whole
                // frame lies within the played bytes, and is 0 past them, e.g. 29 bytes give
                // frames 0 to 6.
                const int16_t left = 4 * i + 4 <= c.bytes ? static_cast<int16_t>(c.file[at] | c.file[at + 1] << 8) : 0;
                ASSERT_EQ(out[static_cast<size_t>(2 * i)], left) << "frame " << i;
            }
            // The longest case plays 46 bytes, under 12 frames, so all have ended within 64 frames
            // and are back at 300.
            EXPECT_EQ(p->getState(), 300);
        }
        p->close();
        EXPECT_FALSE(tolv::exceptionPending());
    }
}

TEST_F(SoundTest, TheSoundQueuesSequenceKeepsAWavePlaying)
{
    const std::vector<uint8_t> file = waveFile(stereoRamp(441), 2, 16, 44100);
    ByteArray* bytes = ByteArray::create(static_cast<int32_t>(file.size()));
    std::memcpy(bytes->data, file.data(), file.size());
    Object* object = javax_microedition_media_Manager::createPlayer(java_io_ByteArrayInputStream::create(bytes), tolv::newString("audio/x-wav"));
    // The Player view is fetched through castInterface here rather than asPlayer, and a null
    // result stops the test.
    auto* p = static_cast<javax_microedition_media_Player*>(object->castInterface(97));
    ASSERT_NE(p, nullptr);
    p->realize();
    p->prefetch();
    // A loop count of -1 set after prefetch, as the sound queue sets it, must keep a 441-frame (10
    // ms) sound playing through a full second of rendering.
    p->setLoopCount(-1);
    p->start();
    for (int i = 0; i < 10; ++i) {
        audio().renderMs(100);
        ASSERT_EQ(p->getState(), 400) << "still playing after " << (i + 1) * 100 << " ms of a 10 ms loop";
    }
    p->stop();
    EXPECT_EQ(p->getState(), 300);
    p->deallocate();
    EXPECT_EQ(p->getState(), 200);
    p->close();
    EXPECT_EQ(p->getState(), 0);
}
