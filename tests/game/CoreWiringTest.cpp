// The game with the subsystems behind its seams wired again, except the screens: the sound queue,
// sound settings and mixer, and the save record in its store, from the sound answer to the exit.
// Also the machine's epilogue, whose race and results calls the session's race fake records.

#include "tests/game/GameSessionFixture.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/SaveRecord.h"

class WiredGameSession : public GameSession {
protected:
    void installFakes() override
    {
        GameSession::installFakes();
        // Everything is wired again but the screens, which keep their fakes (the session taps the
        // fake menu's rows).
        FrontEndSeam::Hooks screens = FrontEndSeam::hooks();
        wireSeams();
        FrontEndSeam::hooks() = screens;
    }
};

TEST_F(WiredGameSession, SoundAnswerMenuMusicAndExitReachTheQueueTheMixerAndTheStore)
{
    // The boot made the queue and read the media types; the front-end music's bytes are the
    // loaders' to read, so the test puts a tone in its slot.
    ASSERT_TRUE(runUntilState(cGame::kStateSoundQuestion)) << m_states->text();
    putTone(cGame::menuMusic, 1000);

    bootToMainMenu();
    IntArray* volumes = Util::channelVolume;
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->get(0), 100) << "the yes of the sound question turns the music on";
    EXPECT_EQ(volumes->get(1), 100);

    ASSERT_TRUE(m_driver->runUntil([] { return HalvixPlayer::isPlaying(0); }, 20)) << "the menu music never played";
    EXPECT_EQ(HalvixPlayer::getCurrentSound(0), cGame::menuMusic);
    bool playedOnMusicChannel = false;
    for (const auto& c : m_world.commands)
        playedOnMusicChannel |= c.channel == 0 && c.kind == HalvixPlayer::Play && c.sound == cGame::menuMusic;
    EXPECT_TRUE(playedOnMusicChannel);
    std::vector<int16_t> out = m_audio->renderMs(50);
    bool audible = false;
    for (int16_t sample : out)
        audible |= sample != 0;
    EXPECT_TRUE(audible) << "the mixer renders the music";

    // Exit with yes: the music is stopped, the record is written, the program ends with 0.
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

    // The sound queue runs at the end of every frame: a command queued before a frame is carried
    // out within it. A resume of the idle effects channel changes nothing else.
    auto stepWithQueuedCommand = [this] {
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Resume);
        step();
    };
    auto queueRuns = [this] { return game_test::countCommands(m_world.commands, 1, HalvixPlayer::Resume); };
    m_world.commands.clear();

    // Without objectives only the sound queue runs.
    cGame::setState(cGame::kStateRace);
    stepWithQueuedCommand();
    EXPECT_TRUE(checkedIn.empty());
    EXPECT_TRUE(bannerSteps.empty());
    EXPECT_EQ(queueRuns(), 1);

    objectives = true;
    for (int32_t state : { 60, 61, 62, 63, 64 }) {
        cGame::setState(state);
        stepWithQueuedCommand();
    }
    // 64 went to 42 within its frame: that frame's epilogue saw 42 and updated the results
    // instead of checking.
    EXPECT_EQ(checkedIn, (std::vector<int32_t> { 60, 61, 62, 63 }));
    EXPECT_EQ(resultsUpdates, 1);
    stepWithQueuedCommand();
    stepWithQueuedCommand();
    EXPECT_EQ(cGame::gameState, cGame::kStateResults);
    EXPECT_EQ(resultsUpdates, 1) << "only the frame that entered the results";
    EXPECT_EQ(bannerSteps.size(), 7u);
    for (int32_t dt : bannerSteps)
        EXPECT_EQ(dt, 204) << "a 50 ms frame in fixed-point seconds";
    EXPECT_EQ(queueRuns(), 8);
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
