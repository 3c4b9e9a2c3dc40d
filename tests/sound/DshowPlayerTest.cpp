// The media-graph player over WAVE data (so its samples are known): its states, looping with a
// thread that stop and close end, volume in decibels, and a graph that cannot be built.

#include "tests/sound/SoundFixture.h"

#include "sound/Manager.h"
#include "sound/SoundPlayerDSHOW.h"

#include <chrono>
#include <thread>

using namespace sound_test;

namespace {

SoundPlayerDSHOW* dshowOf(const std::vector<uint8_t>& bytes, const char* type)
{
    SoundPlayerDSHOW* player = SoundPlayerDSHOW::create(bytes.data(), static_cast<int32_t>(bytes.size()), type);
    player->buildGraph();
    return player;
}

// Renders in small pieces until `done` holds or 400 pieces have gone by, counting the frames
// whose left sample is not 0; the loop thread runs on real time, so it gets a moment between
// pieces.
template<typename Done>
bool renderUntil(wince::ScopedManualAudio& audio, Done done, int* sounding = nullptr)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        const std::vector<int16_t> out = audio.render(110);
        for (size_t f = 0; sounding && f < out.size(); f += 2)
            *sounding += out[f] != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}

TEST_F(SoundTest, DshowExtensionsAndStates)
{
    struct Ext {
        const char* type;
        const char* extension;
    };
    const Ext table[] = { { "audio/x-wav", "wav" }, { "audio/MIDI", "mid" }, { "audio/amr", "amr" }, { "audio/mpeg", "mp3" },
                          { "audio/aac", "aac" },   { "audio/ogg", "NULL" }, { "midi", "mid" } };
    for (const Ext& e : table)
        EXPECT_STREQ(SoundPlayerDSHOW::extensionFor(e.type), e.extension) << e.type;

    const int32_t counter = SoundPlayerDSHOW::fileCounter();
    SoundPlayerDSHOW* dshow = dshowOf(waveFile(stereoRamp(441), 2, 16, 44100), "audio/x-wav");
    EXPECT_EQ(SoundPlayerDSHOW::fileCounter(), counter + 1);
    javax_microedition_media_Player* p = media::asPlayer(dshow);
    EXPECT_EQ(p->getState(), 0) << "0 below 200";
    EXPECT_EQ(dshow->castInterface(100), nullptr) << "no RateControl";
    EXPECT_EQ(dshow->castInterface(101), nullptr);
    EXPECT_NE(dshow->castInterface(102), nullptr);
    EXPECT_EQ(p->getControl(tolv::newString("RateControl")), nullptr);
    EXPECT_EQ(p->getControl(tolv::newString("Rate")), nullptr);
    EXPECT_EQ(p->getControl(tolv::newString("VolumeControl")), dshow);
    EXPECT_EQ(p->getControl(tolv::newString("volume")), dshow);
    EXPECT_EQ(p->getContentType()->toUtf8(), "audio/x-wav");

    p->start();
    EXPECT_EQ(dshow->storedState(), 400);
    EXPECT_EQ(p->getState(), 400);
    EXPECT_EQ(p->getDuration(), 100000); // 10 ms
    audio().render(1000);
    EXPECT_EQ(p->getState(), 0) << "ended, though 400 is stored";
    EXPECT_EQ(dshow->storedState(), 400);

    // Start after the end rewinds.
    p->start();
    const std::vector<int16_t> out = audio().render(5);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(p->getState(), 400);
    p->stop();
    EXPECT_EQ(dshow->storedState(), 600);
    EXPECT_EQ(p->getState(), 0);
    p->close();
    EXPECT_EQ(dshow->storedState(), 0);
    EXPECT_EQ(p->getContentType()->toUtf8(), "audio/x-wav") << "kept after close";
    p->close();
    EXPECT_EQ(dshow->storedState(), 0);
}

TEST_F(SoundTest, DshowLoopCountsPlayThatOftenAndStopEndsTheThread)
{
    const std::vector<uint8_t> file = waveFile(stereoRamp(441), 2, 16, 44100);
    // setLoopCount(1) starts no thread.
    SoundPlayerDSHOW* once = dshowOf(file, "audio/x-wav");
    media::asPlayer(once)->setLoopCount(1);
    EXPECT_FALSE(once->loopThreadRunning());
    media::asPlayer(once)->close();

    // Three plays: the sound runs three times, then ends.
    SoundPlayerDSHOW* three = dshowOf(file, "audio/x-wav");
    javax_microedition_media_Player* p = media::asPlayer(three);
    p->setLoopCount(3);
    EXPECT_EQ(three->storedState(), 200);
    EXPECT_TRUE(three->loopThreadRunning());
    p->start();
    int sounding = 0;
    ASSERT_TRUE(renderUntil(audio(), [&] { return !three->loopThreadRunning() && p->getState() == 0; }, &sounding));
    // A pass is 441 frames, the first of them 0.
    EXPECT_EQ(sounding, 3 * 440) << "three plays";
    p->close();

    // Endless: still running after many passes; stop joins the thread and nothing runs after.
    SoundPlayerDSHOW* endless = dshowOf(file, "audio/x-wav");
    p = media::asPlayer(endless);
    p->setLoopCount(-1);
    p->start();
    int endlessSounding = 0;
    renderUntil(audio(), [] { return false; }, &endlessSounding);
    EXPECT_TRUE(endless->loopThreadRunning());
    // 400 pieces of 110 frames are 100 passes of 441 frames; the thread rewinds on real time,
    // so passes may start late, but far more than the few of a counted loop play.
    EXPECT_GT(endlessSounding, 10 * 440) << "still playing pass after pass";
    EXPECT_EQ(endless->storedState(), 400);
    EXPECT_TRUE(renderUntil(audio(), [&] { return p->getState() == 400; })) << "a pass under way is reported as started";
    p->stop();
    EXPECT_FALSE(endless->loopThreadRunning());
    for (int i = 0; i < 20; ++i) {
        for (int16_t s : audio().render(100))
            ASSERT_EQ(s, 0) << "no run after the stop";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A later loop count starts a new thread; close ends it.
    p->setLoopCount(5);
    EXPECT_TRUE(endless->loopThreadRunning());
    p->start();
    p->close();
    EXPECT_FALSE(endless->loopThreadRunning());
}

TEST_F(SoundTest, DshowVolumeInDecibelsAndAGraphThatCannotBeBuilt)
{
    SoundPlayerDSHOW* dshow = dshowOf(waveFile(stereoRamp(4410), 2, 16, 44100), "audio/x-wav");
    auto* volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(dshow);
    EXPECT_EQ(volume->setLevel(50), -1) << "below 200";
    media::asPlayer(dshow)->realize();
    EXPECT_EQ(volume->getLevel(), 100) << "the graph's own volume";
    EXPECT_EQ(volume->setLevel(50), 0) << "nothing was stored below 200";
    EXPECT_EQ(volume->getLevel(), 50);
    media::asPlayer(dshow)->start();
    std::vector<int16_t> out = audio().render(2000);
    EXPECT_NEAR(out[2 * 1000], 5000, 5) << "level 50 is half the amplitude";
    volume->setMute(true);
    EXPECT_TRUE(volume->isMuted());
    out = audio().render(100);
    EXPECT_EQ(out[10], 0);
    volume->setMute(false);
    EXPECT_FALSE(volume->isMuted());
    EXPECT_EQ(volume->getLevel(), 50);
    media::asPlayer(dshow)->close();

    // An mp3 (no decoder) and MIDI bytes that are not MIDI: usable and silent.
    tolv::LogCapture log;
    const std::vector<uint8_t> junk(64, 0x55);
    for (const char* type : { "audio/mpeg", "audio/midi", "audio/amr" }) {
        SoundPlayerDSHOW* silent = SoundPlayerDSHOW::create(junk.data(), 64, type);
        EXPECT_EQ(silent->buildGraph(), 0) << type;
        javax_microedition_media_Player* p = media::asPlayer(silent);
        p->setLoopCount(3);
        p->start();
        EXPECT_EQ(p->getState(), 0);
        EXPECT_EQ(audio().render(100)[4], 0);
        p->stop();
        p->close();
    }
    // Each report carries a line break of its own besides the log's: a blank line follows it.
    EXPECT_TRUE(log.contains("ERROR - Could not construct a filter graph that will play the specified file.\n\n"));
    EXPECT_TRUE(log.contains("ERROR - Could not switch filter graph to running state.\n\n"));
}

// The stored level starts at 0, but only setLevel and setMute put a volume to the graph: a
// player driven as the sound queue drives it (no volume control at all) plays at full volume.
TEST_F(SoundTest, DshowLevelStartsAtZeroAndTheGraphAtFullVolume)
{
    const std::vector<uint8_t> file = waveFile(stereoRamp(2000), 2, 16, 44100);
    SoundPlayerDSHOW* dshow = dshowOf(file, "audio/x-wav");
    javax_microedition_media_Player* p = media::asPlayer(dshow);
    p->realize();
    p->prefetch();
    p->setLoopCount(1);
    p->start();
    std::vector<int16_t> out = audio().render(1500);
    EXPECT_EQ(out[2 * 1000], 10000) << "full volume";
    EXPECT_EQ(out[2 * 1000 + 1], -10000);

    auto* volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(dshow);
    EXPECT_EQ(volume->getLevel(), 100) << "the graph's volume";
    EXPECT_EQ(volume->setLevel(100), 0) << "the level before any setLevel";
    EXPECT_EQ(volume->setLevel(100), 100);
    p->close();

    // Mute and unmute before any setLevel put back the stored level 0: silence.
    SoundPlayerDSHOW* second = dshowOf(file, "audio/x-wav");
    p = media::asPlayer(second);
    volume = tolv::asInterface<javax_microedition_media_control_VolumeControl>(second);
    p->start();
    volume->setMute(true);
    volume->setMute(false);
    EXPECT_TRUE(volume->isMuted());
    EXPECT_EQ(volume->getLevel(), 0);
    out = audio().render(500);
    EXPECT_EQ(out[2 * 400], 0);
    p->close();
}

TEST_F(SoundTest, DshowOfferedOperationsTransitionsFilterStateAndLoopThread)
{
    const std::vector<uint8_t> file = waveFile(stereoRamp(441), 2, 16, 44100);
    SoundPlayerDSHOW* dshow = dshowOf(file, "audio/x-wav");
    javax_microedition_media_Player* p = media::asPlayer(dshow);

    // The transition test, from each stored state to each target.
    struct Row {
        int32_t state;
        bool to300, to400, to500, to600, to200, to0;
    };
    const Row rows[] = {
        { 100, false, false, false, false, false, false },
        { 200, true, false, false, false, false, false },
        { 300, false, true, true, true, false, false },
        { 400, false, false, true, true, false, false },
        { 500, false, false, false, false, false, false },
        { 600, false, false, false, false, false, false },
    };
    auto reach = [&](int32_t state) {
        switch (state) {
        case 200: p->realize(); break;
        case 300: p->prefetch(); break;
        case 400: p->start(); break;
        case 500: dshow->pause(); break;
        case 600: p->start(); p->stop(); break;
        default: break;
        }
    };
    for (const Row& r : rows) {
        reach(r.state);
        ASSERT_EQ(dshow->storedState(), r.state);
        EXPECT_EQ(dshow->isTransitionAllowed(300), r.to300) << r.state;
        EXPECT_EQ(dshow->isTransitionAllowed(400), r.to400) << r.state;
        EXPECT_EQ(dshow->isTransitionAllowed(500), r.to500) << r.state;
        EXPECT_EQ(dshow->isTransitionAllowed(600), r.to600) << r.state;
        EXPECT_EQ(dshow->isTransitionAllowed(200), r.to200) << r.state;
        EXPECT_EQ(dshow->isTransitionAllowed(0), r.to0) << r.state;
    }
    p->close();

    // The graph's own state: 0 below 200, then stopped 0, running 2, paused 1.
    SoundPlayerDSHOW* second = dshowOf(file, "audio/x-wav");
    p = media::asPlayer(second);
    EXPECT_EQ(second->getFilterState(), 0);
    p->realize();
    EXPECT_EQ(second->getFilterState(), 0);
    p->start();
    EXPECT_EQ(second->getFilterState(), 2);
    second->pause();
    EXPECT_EQ(second->getFilterState(), 1);

    // setMediaTime answers with the stop position (the end of the 10 ms stream), not the time
    // asked for, and moves the stream there.
    EXPECT_EQ(p->setMediaTime(50000), 100000);
    // The graph keeps its position in whole frames (one frame is 227 units at 44,100 Hz).
    EXPECT_NEAR(static_cast<double>(p->getMediaTime()), 50000, 227);

    // The loop-thread pair: one thread at a time, ended on request.
    EXPECT_FALSE(second->startLoopThread(nullptr, 3));
    EXPECT_TRUE(second->startLoopThread(second->graph(), 3));
    EXPECT_TRUE(second->loopThreadRunning());
    EXPECT_FALSE(second->startLoopThread(second->graph(), 3)) << "one runs already";
    second->endLoopThread();
    EXPECT_FALSE(second->loopThreadRunning());
    second->endLoopThread();
    EXPECT_TRUE(second->startLoopThread(second->graph(), 2));
    p->close();
    EXPECT_FALSE(second->loopThreadRunning());
}
