// The sound command queue and the sound settings, with real WAVE players on the manual sink:
// priorities, cancellation, end detection, the ring's limit, and stopAll from another thread.

#include "tests/runtime/ThreadTestSupport.h"
#include "tests/sound/SoundFixture.h"

#include "game/base/HalvixPlayer.h"
#include "sound/MediaInterfaces.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/base/StringTable.h"
#include "runtime/Throwable.h"
#include "tools/sound/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

using namespace sound_test;

namespace {

constexpr int32_t kMusicA = 2;
constexpr int32_t kMusicB = 3;
constexpr int32_t kEffect = 9;
constexpr int32_t kStart = 12;
constexpr int32_t kEmptySlot = 5;
constexpr int32_t kShort = 16;
constexpr int32_t kWhoosh = 18;
constexpr int32_t kAmrType = 2;

ByteArray* managedCopy(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    std::memcpy(array->data, bytes.data(), bytes.size());
    return array;
}

// 8-bit mono at 22,050 Hz of a constant level.
std::vector<uint8_t> tone(int frames)
{
    return waveFile(std::vector<uint8_t>(static_cast<size_t>(frames), 200), 1, 8, 22050);
}

class SoundQueueTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The media-type table: format 0 is WAVE.
        ObjectArray* types = ObjectArray::create(ByteArray::kClassId, 3);
        types->set(0, managedCopy({ 'a', 'u', 'd', 'i', 'o', '/', 'x', '-', 'w', 'a', 'v' }));
        types->set(1, managedCopy({ 'a', 'u', 'd', 'i', 'o', '/', 'o', 'g', 'g' }));
        types->set(kAmrType, managedCopy({ 'a', 'u', 'd', 'i', 'o', '/', 'a', 'm', 'r' }));
        StringTable::packStrings = types;
        Util::initSound(22, 100);
        for (int32_t id : { kMusicA, kMusicB })
            HalvixPlayer::setSoundData(managedCopy(tone(11025)), 0, id, 0);
        for (int32_t id : { 0, 1, 6, 7, 8, kEffect, 10, kStart })
            HalvixPlayer::setSoundData(managedCopy(tone(441)), 0, id, 0);
        HalvixPlayer::setSoundData(managedCopy(tone(44)), 0, kShort, 0);
        HalvixPlayer::setCommandObserver([this](int32_t channel, const int32_t* c) {
            m_executed.push_back({ channel, c[0], c[1] });
        });
    }

    void TearDown() override
    {
        HalvixPlayer::setCommandObserver(nullptr);
        SoundTest::TearDown();
    }

    int32_t state(int32_t channel) { return HalvixPlayer::channelState->get(channel); }
    int count(int32_t kind)
    {
        int n = 0;
        for (const Executed& e : m_executed)
            n += e.kind == kind;
        return n;
    }

    struct Executed {
        int32_t channel, kind, a;
    };
    std::vector<Executed> m_executed;
};

}

TEST_F(SoundQueueTest, PlayPrioritiesAndCancellation)
{
    // A (priority 2) then B (priority 1) in one frame: A is cancelled, only B plays.
    HalvixPlayer::requestPlay(1, kEffect, 1, 100, 2);
    HalvixPlayer::requestPlay(1, kStart, 1, 100, 1);
    HalvixPlayer::update();
    EXPECT_EQ(count(HalvixPlayer::Play), 1);
    EXPECT_EQ(HalvixPlayer::getCurrentSound(1), kStart);
    EXPECT_TRUE(HalvixPlayer::isPlaying(1));

    // B (priority 1) then A (priority 2): both run, but A's prepare is refused while B plays.
    m_executed.clear();
    HalvixPlayer::requestPlay(0, kMusicA, 1, 100, 1);
    HalvixPlayer::requestPlay(0, kEffect, 1, 100, 2);
    HalvixPlayer::update();
    EXPECT_EQ(count(HalvixPlayer::Play), 2);
    EXPECT_EQ(HalvixPlayer::getCurrentSound(0), kMusicA);
    EXPECT_EQ(state(0), HalvixPlayer::ChannelPlaying);

    // Music of equal priority replaces the playing music: the old player is freed.
    HalvixPlayer::requestPlay(0, kMusicB, 1, 100, 1);
    HalvixPlayer::update();
    EXPECT_EQ(HalvixPlayer::getCurrentSound(0), kMusicB);
    EXPECT_TRUE(HalvixPlayer::isPlaying(0));

    // The same sound again does not restart it.
    audio().render(100);
    HalvixPlayer::requestPlay(0, kMusicB, 1, 100, 1);
    HalvixPlayer::update();
    EXPECT_TRUE(HalvixPlayer::isPlaying(0));
    EXPECT_GT(media::asPlayer(HalvixPlayer::players->get(0))->getMediaTime(), 0) << "kept its position";

    // Two stops in one frame: one runs.
    m_executed.clear();
    HalvixPlayer::requestStop(0);
    HalvixPlayer::requestStop(0);
    HalvixPlayer::update();
    EXPECT_EQ(count(HalvixPlayer::Stop), 1);
    EXPECT_EQ(state(0), HalvixPlayer::ChannelStopped);
    EXPECT_FALSE(HalvixPlayer::isPlaying(0));
}

TEST_F(SoundQueueTest, EmptySlotsPausedGameAndEndedSounds)
{
    HalvixPlayer::requestPlay(1, kEmptySlot, 1, 100, 2);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelFree);
    EXPECT_EQ(HalvixPlayer::getCurrentSound(1), -1);

    // While paused a play is dropped, not deferred; other kinds run.
    LifecycleStatics::setPaused(true);
    HalvixPlayer::requestPrepare(0, kMusicA, 1);
    HalvixPlayer::update();
    HalvixPlayer::requestPlay(0, kMusicA, 0, 100, 1);
    HalvixPlayer::update();
    EXPECT_EQ(state(0), HalvixPlayer::ChannelStopped) << "prepared, not started";
    LifecycleStatics::setPaused(false);
    HalvixPlayer::update();
    EXPECT_FALSE(HalvixPlayer::isPlaying(0));

    // An ended sound is seen only on a frame with a pending command for its channel.
    HalvixPlayer::requestPlay(1, kShort, 1, 100, 2);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelPlaying);
    audio().render(1000);
    EXPECT_FALSE(HalvixPlayer::isPlaying(1));
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelPlaying) << "no command, no look";
    HalvixPlayer::requestResume(1);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelStopped);

    // Pause and resume a playing sound; free drops the player.
    HalvixPlayer::requestPlay(1, kShort, 0, 100, 2);
    HalvixPlayer::update();
    HalvixPlayer::requestPause(1);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelPaused);
    HalvixPlayer::requestResume(1);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelPlaying);
    EXPECT_TRUE(HalvixPlayer::isPlaying(1));
    HalvixPlayer::requestFree(1);
    HalvixPlayer::update();
    EXPECT_EQ(state(1), HalvixPlayer::ChannelFree);
    EXPECT_EQ(HalvixPlayer::players->get(1), nullptr);
    EXPECT_EQ(HalvixPlayer::getCurrentSound(1), -1);
}

// An AMR effect, which the media graph plays, freed in the middle of its sound by another effect:
// the effects channel keeps its player, and the next play takes that player up again.
TEST_F(SoundQueueTest, AKeptPlayerTakenUpAgainStartsFromItsBeginning)
{
    // A tone for its first quarter second, then silence to the end of the second.
    std::vector<float> samples(8000, 0.0f);
    for (size_t i = 0; i < 2000; ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    HalvixPlayer::setSoundData(managedCopy(tools::writeAmr(samples)), kAmrType, kWhoosh, 0);

    HalvixPlayer::requestPlay(1, kWhoosh, 1, 100, 2);
    HalvixPlayer::update();
    Object* whoosh = HalvixPlayer::players->get(1);
    ASSERT_NE(whoosh, nullptr);
    const std::vector<int16_t> firstStart = audio().render(4410);
    ASSERT_NE(std::count(firstStart.begin(), firstStart.end(), int16_t { 0 }), static_cast<ptrdiff_t>(firstStart.size())) << "the tone sounds";
    audio().render(22050); // into the silence

    HalvixPlayer::requestPlay(1, kEffect, 1, 100, 2);
    HalvixPlayer::update();
    EXPECT_EQ(HalvixPlayer::getCurrentSound(1), kEffect);
    audio().render(2000);

    HalvixPlayer::requestPlay(1, kWhoosh, 1, 100, 2);
    HalvixPlayer::update();
    ASSERT_EQ(HalvixPlayer::players->get(1), whoosh) << "the kept player is taken up again";
    EXPECT_EQ(audio().render(4410), firstStart) << "from the beginning, not from where it was stopped";
}

TEST_F(SoundQueueTest, AFullRingDropsTheOldestAndNoCommandRunsTwice)
{
    // Prepares of ever less important sounds cancel nothing, so 20 stay live.
    tolv::LogCapture log;
    for (int32_t i = 0; i < 20; ++i)
        HalvixPlayer::requestPrepare(1, i, i);
    // Cancelled entries are squeezed out before anything is dropped.
    for (int32_t i = 0; i < 3; ++i)
        HalvixPlayer::requestStop(0);
    HalvixPlayer::update();
    std::map<std::pair<int32_t, int32_t>, int> runs;
    for (const Executed& e : m_executed)
        runs[{ e.channel * 100 + e.kind, e.a }]++;
    for (const auto& [command, times] : runs)
        EXPECT_EQ(times, 1) << "command " << command.first << " sound " << command.second;
    EXPECT_EQ(count(HalvixPlayer::Prepare), 16);
    EXPECT_EQ(runs.count({ 100 + HalvixPlayer::Prepare, 3 }), 0u) << "the four oldest were dropped";
    EXPECT_EQ(runs.count({ 100 + HalvixPlayer::Prepare, 4 }), 1u);
    EXPECT_EQ(count(HalvixPlayer::Stop), 1);
    EXPECT_TRUE(log.contains("the oldest (kind 1) is dropped"));
    EXPECT_EQ(HalvixPlayer::ringCount->get(0) + HalvixPlayer::ringCount->get(1), 0);
}

TEST_F(SoundQueueTest, SettingsSwitchChannelsAndPickPriorities)
{
    // Before the settings are applied nothing is queued.
    Util::playSound(kEffect, 1, 1);
    Util::playSound(kMusicA, 0, 1);
    EXPECT_EQ(HalvixPlayer::ringCount->get(0) + HalvixPlayer::ringCount->get(1), 0);

    SaveRecord::musicOn = 1;
    SaveRecord::effectsOn = 1;
    SoundSettings::applySoundSettings();
    EXPECT_EQ(Util::channelVolume->get(0), 100);
    EXPECT_EQ(Util::channelVolume->get(1), 100);

    SoundSettings::musicSoundId = kEffect;
    struct Case {
        int32_t sound, priority;
    };
    const Case cases[] = { { kStart, 0 }, { 7, 1 }, { 8, 1 }, { kEffect, 1 }, { 10, 2 }, { kMusicA, 2 } };
    for (const Case& c : cases) {
        Util::playSound(c.sound, 1, 3);
        const int32_t head = HalvixPlayer::ringHead->get(1);
        const int32_t base = ((1 * HalvixPlayer::kRingSlots) + (head + HalvixPlayer::ringCount->get(1) - 1) % HalvixPlayer::kRingSlots) * 5;
        EXPECT_EQ(HalvixPlayer::commands->get(base), HalvixPlayer::Play) << c.sound;
        EXPECT_EQ(HalvixPlayer::commands->get(base + 1), c.sound);
        EXPECT_EQ(HalvixPlayer::commands->get(base + 2), c.priority) << c.sound;
        EXPECT_EQ(HalvixPlayer::commands->get(base + 3), 100);
        EXPECT_EQ(HalvixPlayer::commands->get(base + 4), 3);
    }
    HalvixPlayer::update();

    // Music off while it plays: a stop reaches channel 0 at the next update.
    Util::playSound(kMusicA, 0, 0);
    HalvixPlayer::update();
    EXPECT_TRUE(HalvixPlayer::isPlaying(0));
    SaveRecord::musicOn = 0;
    SoundSettings::applySoundSettings();
    HalvixPlayer::update();
    EXPECT_FALSE(HalvixPlayer::isPlaying(0));

    // A volume out of range throws, and the table keeps its value.
    Util::setSoundVolume(1, 101);
    java_lang_Throwable* thrown = tolv::catchPending({ tolv::exc::Exception });
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->classId, tolv::exc::Exception);
    EXPECT_EQ(Util::channelVolume->get(1), 100);

    Util::random = java_util_Random::create(42);
    for (int i = 0; i < 20; ++i) {
        Util::pickRandomMusic();
        EXPECT_GE(SoundSettings::musicSoundId.get(), 2);
        EXPECT_LE(SoundSettings::musicSoundId.get(), 5);
    }
}

TEST_F(SoundQueueTest, VibrationThrottleAndScreenShake)
{
    struct Case {
        int64_t frameTime;
        int64_t nextAfter;
    };
    // From 1,000 ms: 150 ms later is inside the throttle, 201 ms later is not; a call at
    // exactly the throttle time does not vibrate.
    const Case cases[] = { { 1000, 1200 }, { 1150, 1200 }, { 1200, 1200 }, { 1201, 1401 } };
    for (const Case& c : cases) {
        LifecycleStatics::frameTime = c.frameTime;
        SoundSettings::vibrate(100);
        EXPECT_EQ(SoundSettings::nextVibrationTime.get(), c.nextAfter) << c.frameTime;
    }

    SaveRecord::vibrationOn = 1;
    LifecycleStatics::frameTime = 5000;
    SoundSettings::startScreenShake(400, 6, 3, 5);
    EXPECT_EQ(SoundSettings::shakeTime.get(), 400);
    EXPECT_EQ(SoundSettings::shakeSign.get(), 1);
    EXPECT_EQ(SoundSettings::nextVibrationTime.get(), 5200);
    // A weaker shake keeps the stronger one's parameters.
    LifecycleStatics::frameTime = 5300;
    SoundSettings::shakeTime = 100;
    SoundSettings::startScreenShake(900, 1, 1, 2);
    EXPECT_EQ(SoundSettings::shakeDuration.get(), 400);
    EXPECT_EQ(SoundSettings::shakeAmpX.get(), 6);
    EXPECT_EQ(SoundSettings::nextVibrationTime.get(), 5500) << "it vibrates for the running shake";
    // An equal one replaces it.
    SoundSettings::startScreenShake(900, 1, 2, 5);
    EXPECT_EQ(SoundSettings::shakeDuration.get(), 900);
    EXPECT_EQ(SoundSettings::shakeTime.get(), 900);
    EXPECT_EQ(SoundSettings::shakeAmpY.get(), 2);
}

TEST_F(SoundQueueTest, StopAllFromAnotherThreadWhileTheGameThreadUpdates)
{
    SaveRecord::musicOn = 1;
    SaveRecord::effectsOn = 1;
    SoundSettings::applySoundSettings();
    testing_support::Watchdog watchdog("stopAll against update");
    std::atomic<bool> done { false };
    std::function<void()> gameLoop = [&] {
        for (int i = 0; i < 200; ++i) {
            Util::playSound(i % 2 ? kMusicA : kMusicB, 0, 0);
            Util::playSound(kEffect, 1, 0);
            HalvixPlayer::update();
        }
        done = true;
    };
    std::atomic<bool> rendering { true };
    std::thread renderer([&] {
        while (rendering)
            audio().render(32);
    });
    ASSERT_NE(testing_support::startThread(gameLoop), nullptr);
    int stops = 0;
    while (!done) {
        HalvixPlayer::stopAll();
        ++stops;
        // The main thread reaches safe points between its calls, as its message loop does.
        testing_support::threads().safeRegion([] { std::this_thread::yield(); });
    }
    HalvixPlayer::stopAll();
    rendering = false;
    renderer.join();
    EXPECT_GT(stops, 0);
    EXPECT_FALSE(HalvixPlayer::isPlaying(0));
    EXPECT_FALSE(HalvixPlayer::isPlaying(1));
    EXPECT_NE(state(0), HalvixPlayer::ChannelPlaying);
    EXPECT_NE(state(1), HalvixPlayer::ChannelPlaying);
}
