// The game as it runs: the real sound queue, sound settings and mixer, the real save record in
// its store, the loaders, the screens and the promotion screen. Also the machine's epilogue's
// sound queue update (its objective checks run with the race: RaceStatesTest), and the scene
// choice of the track loader with the generator the start makes.

#include "tests/game/GameSessionFixture.h"

#include "game/base/Career.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/data/TrackTables.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "classlib/util/Random.h"
#include "wince/AudioOutput.h"

#include <set>

TEST_F(GameSession, SoundAnswerMenuMusicAndExitReachTheQueueTheMixerAndTheStore)
{
    // The front-end load read the archive's menu theme.
    bootToMainMenu();
    IntArray* volumes = Util::channelVolume;
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->get(0), 100) << "the yes of the sound question turns the music on";
    EXPECT_EQ(volumes->get(1), 100);

    ASSERT_TRUE(m_driver->runUntil([] { return HalvixPlayer::isPlaying(0); }, 20)) << "the menu music never played";
    EXPECT_EQ(HalvixPlayer::getCurrentSound(0), SoundSettings::menuMusic);
    bool playedOnMusicChannel = false;
    for (const auto& c : m_sounds.commands)
        playedOnMusicChannel |= c.channel == 0 && c.kind == HalvixPlayer::Play && c.sound == SoundSettings::menuMusic;
    EXPECT_TRUE(playedOnMusicChannel);
    std::vector<int16_t> out = m_audio->renderMs(50);
    bool audible = false;
    for (int16_t sample : out)
        audible |= sample != 0;
    EXPECT_TRUE(audible) << "the mixer renders the music";

    // Exit with yes: the music is stopped, the record is written, the program ends with 0.
    tapMenuItem(8);
    ASSERT_TRUE(runUntilState(GameState::kStateExitConfirm, 10)) << m_states->text();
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

TEST_F(GameSession, TheEpilogueRunsTheSoundQueueEveryFrame)
{
    bootToMainMenu();
    ASSERT_EQ(static_cast<ObjectArray*>(Career::objectives), nullptr);
    // The sound queue runs at the end of every frame: a command queued before a frame is carried
    // out within it. A resume of the idle effects channel changes nothing else.
    m_sounds.commands.clear();
    for (int frame = 1; frame <= 8; ++frame) {
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Resume);
        step();
        EXPECT_EQ(game_test::countCommands(m_sounds.commands, 1, HalvixPlayer::Resume), frame);
    }
}

TEST_F(GameSession, TheCanvasStartMakesTheGeneratorTheTrackLoaderDrawsTheWeatherFrom)
{
    step();
    java_util_Random* generator = CoreMaths::random;
    ASSERT_NE(generator, nullptr);
    // A career race on track 1, event 2: the variant and the sky come from the game's tables,
    // the weather is the generator's next randomRange(0, 2).
    SceneSelection::fixedConditions = 0;
    Career::careerMode = 1;
    SceneSelection::selectedEventSlot = 2;
    ObjectArray* variants = GameTables::routeLightingVariants;
    ObjectArray* skies = GameTables::trackSkyColours;
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(skies, nullptr);
    const int32_t variant = static_cast<IntArray*>(variants->get(1))->get(2);
    std::set<int32_t> weathers;
    for (int i = 0; i < 20; ++i) {
        const int64_t before = generator->seed;
        const int32_t weather = CoreMaths::randomRange(0, 2);
        const int64_t after = generator->seed;
        generator->seed = before;
        SceneSelection::selectScene(1);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_EQ(SceneSelection::weatherMode, weather);
        EXPECT_EQ(generator->seed, after) << "one draw";
        EXPECT_EQ(SceneSelection::trackVariant, variant);
        EXPECT_EQ(TrackTables::skyColour, static_cast<IntArray*>(skies->get(1))->get(variant));
        weathers.insert(weather);
    }
    EXPECT_EQ(weathers, (std::set<int32_t> { 0, 1 }));
}
