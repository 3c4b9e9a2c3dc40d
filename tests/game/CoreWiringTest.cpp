// The game with the built subsystems behind its seams: the real sound queue, sound settings and
// mixer, and the real save record in its store. The subsystems that are not built yet (loaders,
// race) and the sprites stay the session's fakes. Also the machine's epilogue, whose race and
// results calls the session's race fake records.

#include "tests/game/GameSessionFixture.h"
#include "tests/sound/SoundFixture.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/SaveRecord.h"
#include "game/data/StringTable.h"
#include "wince/AudioOutput.h"

#include <array>
#include <cstring>

namespace {

ByteArray* managedCopy(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    if (array)
        std::memcpy(array->data, bytes.data(), bytes.size());
    return array;
}

// The index of `type` in the media-type table the boot read from the archive, or -1.
int32_t mediaTypeIndex(const char* type)
{
    ObjectArray* table = StringTable::packStrings;
    size_t length = std::strlen(type);
    for (int32_t i = 0; table && i < table->count(); ++i) {
        auto* entry = static_cast<ByteArray*>(table->get(i));
        if (entry && static_cast<size_t>(entry->count()) == length && std::memcmp(entry->data, type, length) == 0)
            return i;
    }
    return -1;
}

}

class WiredGameSession : public GameSession {
protected:
    void installFakes() override
    {
        GameSession::installFakes();
        // Everything that is built is wired again; the sprites and the maths keep their fakes
        // (the session's sprite pack is empty, its random numbers fixed).
        SpriteSeam::Hooks sprites = SpriteSeam::hooks();
        MathSeam::Hooks maths = MathSeam::hooks();
        wireSeams();
        SpriteSeam::hooks() = sprites;
        MathSeam::hooks() = maths;
    }

    void TearDown() override
    {
        HalvixPlayer::setCommandObserver(nullptr);
        GameSession::TearDown();
    }
};

TEST_F(WiredGameSession, SoundAnswerMenuMusicAndExitReachTheQueueTheMixerAndTheStore)
{
    wince::ScopedManualAudio audio;
    std::vector<std::array<int32_t, 3>> executed;
    HalvixPlayer::setCommandObserver([&executed](int32_t channel, const int32_t* c) { executed.push_back({ channel, c[0], c[1] }); });

    // The boot made the queue and read the media types; the front-end music's bytes are the
    // loaders' to read, so the test puts a tone in its slot.
    ASSERT_TRUE(runUntilState(cGame::kStateSoundQuestion)) << m_states->text();
    int32_t wave = mediaTypeIndex("audio/x-wav");
    ASSERT_GE(wave, 0);
    HalvixPlayer::setSoundData(managedCopy(sound_test::waveFile(std::vector<uint8_t>(22050, 200), 1, 8, 22050)), wave, cGame::menuMusic, 0);

    bootToMainMenu();
    IntArray* volumes = Util::channelVolume;
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->get(0), 100) << "the yes of the sound question turns the music on";
    EXPECT_EQ(volumes->get(1), 100);

    ASSERT_TRUE(m_driver->runUntil([] { return HalvixPlayer::isPlaying(0); }, 20)) << "the menu music never played";
    EXPECT_EQ(HalvixPlayer::getCurrentSound(0), cGame::menuMusic);
    bool playedOnMusicChannel = false;
    for (const auto& e : executed)
        playedOnMusicChannel |= e[0] == 0 && e[1] == HalvixPlayer::Play && e[2] == cGame::menuMusic;
    EXPECT_TRUE(playedOnMusicChannel);
    std::vector<int16_t> out = audio.renderMs(50);
    bool audible = false;
    for (int16_t sample : out)
        audible |= sample != 0;
    EXPECT_TRUE(audible) << "the mixer renders the music";

    // Exit with yes: the music is stopped, the record is written, the program ends with 0. The
    // menu's items need their layout sprite, which the archive's empty sprite pack lacks.
    game_test::installMenuSprites();
    step();
    tapMenuItem(8);
    ASSERT_TRUE(runUntilState(cGame::kStateExitConfirm, 10)) << m_states->text();
    for (int i = 0; i < kMessageDeafFrames; ++i)
        step();
    tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
    m_driver->run(200);
    EXPECT_TRUE(m_driver->loopEnded());
    EXPECT_EQ(ApplicationImpl::instance().exitCode(), 0);
    EXPECT_FALSE(HalvixPlayer::isPlaying(0));

    // The store holds the answer: reading it back sets both switches again.
    SaveRecord::musicOn = 0;
    SaveRecord::effectsOn = 0;
    ASSERT_TRUE(SaveRecord::saveLoad(false, true)) << m_log->text();
    EXPECT_EQ(SaveRecord::musicOn, 1);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
}

TEST_F(GameSession, TheEpilogueChecksObjectivesInRaceStatesAnnouncesResultsOnceAndRunsTheQueueEveryFrame)
{
    bootToMainMenu();
    std::vector<int32_t> checkedIn;
    int resultsUpdates = 0;
    std::vector<int32_t> bannerSteps;
    bool objectives = false;
    auto& race = RaceSeam::hooks();
    race.objectivesExist = [&objectives] { return objectives; };
    race.checkRaceObjectives = [&checkedIn] { checkedIn.push_back(cGame::gameState); };
    race.updateObjectives = [&resultsUpdates] { ++resultsUpdates; };
    race.updateObjectiveBanner = [&bannerSteps](int32_t dt) { bannerSteps.push_back(dt); };
    // The race hands over to the results from inside its frame, as the race end does.
    race.runRaceState = [](int32_t state) {
        if (state == 64)
            cGame::setState(cGame::kStateResults);
    };

    // Without objectives only the sound queue runs.
    int updates = m_world.soundUpdates;
    cGame::setState(cGame::kStateRace);
    step();
    EXPECT_TRUE(checkedIn.empty());
    EXPECT_TRUE(bannerSteps.empty());
    EXPECT_EQ(m_world.soundUpdates, updates + 1);

    objectives = true;
    for (int32_t state : { 60, 61, 62, 63, 64 }) {
        cGame::setState(state);
        step();
    }
    // 64 went to 42 within its frame: that frame's epilogue saw 42 and updated the results
    // instead of checking.
    EXPECT_EQ(checkedIn, (std::vector<int32_t> { 60, 61, 62, 63 }));
    EXPECT_EQ(resultsUpdates, 1);
    step();
    step();
    EXPECT_EQ(cGame::gameState, cGame::kStateResults);
    EXPECT_EQ(resultsUpdates, 1) << "only the frame that entered the results";
    EXPECT_EQ(bannerSteps.size(), 7u);
    for (int32_t dt : bannerSteps)
        EXPECT_EQ(dt, 204) << "a 50 ms frame in fixed-point seconds";
    EXPECT_EQ(m_world.soundUpdates, updates + 8);
}

TEST_F(GameSession, TheCanvasStartMakesTheGeneratorAndGivesTheTrackLoaderItsSceneSources)
{
    step();
    ASSERT_NE(static_cast<java_util_Random*>(cGame::random), nullptr);
    const SceneSources& sources = cGame::sceneSources;
    ASSERT_NE(sources.trackSkyColours, nullptr);
    ASSERT_NE(sources.routeLightingVariants, nullptr);
    ASSERT_NE(sources.randomRange, nullptr);
    EXPECT_EQ(sources.trackSkyColours(), static_cast<ObjectArray*>(cGame::trackSkyColours));
    EXPECT_EQ(sources.routeLightingVariants(), static_cast<ObjectArray*>(cGame::routeLightingVariants));
    for (int i = 0; i < 20; ++i) {
        int32_t weather = sources.randomRange(0, 2);
        EXPECT_TRUE(weather == 0 || weather == 1) << weather;
    }
}
