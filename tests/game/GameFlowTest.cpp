// The game as a whole on the headless host, frame by frame: the start-up to the main menu, the
// menu's screens and the exit, pause and resume, the loop's pacing, the end after a failure.

#include "platform/lcdui/MIDlet.h"
#include "tests/game/GameSessionFixture.h"

#include "game/machine/FrameProbe.h"
#include "game/base/SaveRecord.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/sprites/NumberFormat.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/machine/InputQueue.h"
#include "game/machine/Quorvex.h"
#include "game/machine/RaceStates.h"
#include "game/machine/cGame.h"
#include "game/race/RaceStatics.h"
#include "classlib/util/Hashtable.h"
#include "platform/app/Application.h"
#include "platform/lcdui/Image.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"
#include "tools/formats/SpriteWriter.h"

#include <algorithm>

namespace {

int64_t frameOfEntry(const std::vector<StateTransition>& log, int32_t state)
{
    for (const StateTransition& t : log) {
        if (t.to == state)
            return t.frame;
    }
    return -1;
}

using game_test::countCommands;

// A logo of three animation frames (a white square each) and a one-frame still, as the start-up
// pack's sprite 0 is laid out.
ASprite* threeFrameLogo()
{
    using namespace tools::sprite;
    Sprite d;
    Module square;
    square.kind = ModuleKind::FillRect;
    square.width = 8;
    square.height = 8;
    square.colour = 0xFFFFFFFF;
    d.modules = { square };
    d.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    d.anims.push_back({ { { 0, 1, 0, 0, 0 }, { 0, 1, 0, 0, 0 }, { 0, 1, 0, 0, 0 } } });
    d.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
    ByteArray* data = game_test::managedCopy(writeSprite(d));
    bool collects = ASprite::gcAfterLoad;
    ASprite::gcAfterLoad = false;
    ASprite* logo = ASprite::create();
    logo->load(data, 0, 0xFFFFFF, 1);
    ASprite::gcAfterLoad = collects;
    return logo;
}

}

TEST_F(GameSession, StartUpReachesTheMainMenuThroughTheLogoLoadsAndTheSoundQuestion)
{
    // The logo's first frame only clears the screen: a three-frame logo takes the place of the
    // pack's logo in sprite slot 0 before it paints.
    ASSERT_TRUE(runUntilState(GameState::kStateLogo)) << m_states->text();
    ASSERT_NE(static_cast<ObjectArray*>(LifecycleStatics::sprites), nullptr);
    LifecycleStatics::sprites->set(0, threeFrameLogo());
    // A language index other than the one the start-up chooses, to see the choice made.
    NumberFormat::languageIndex = 9;
    // A record in the store before the start-up reads it: its kept setting comes back.
    SaveRecord::savedSettingA = 5;
    ASSERT_TRUE(SaveRecord::saveLoad(true, true)) << m_log->text();
    SaveRecord::savedSettingA = 0;
    ASSERT_TRUE(runUntilState(GameState::kStateSoundQuestion)) << m_states->text();
    EXPECT_EQ(SaveRecord::savedSettingA, 5) << "the start-up read the store's record";
    EXPECT_EQ(NumberFormat::languageIndex, 0) << "the number formats follow the start-up's language";
    IntArray* volumes = Util::channelVolume;
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->get(0), 0) << "silent until the answer";
    EXPECT_EQ(volumes->get(1), 0);
    // The question waits for its answer. (A tap in its first seven frames is not seen as a
    // press; its release, once the box listens, answers for the preselected button: the message
    // box tests hold that.)
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(GameState::gameState, GameState::kStateSoundQuestion);
    for (int i = 0; i < kMessageDeafFrames; ++i)
        step();
    tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
    ASSERT_TRUE(runUntilState(GameState::kStateTitle, 10)) << m_states->text();
    // The yes turned music and effects on, and the settings made both channels audible.
    EXPECT_EQ(SaveRecord::musicOn, 1);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
    EXPECT_EQ(volumes->get(0), 100);
    EXPECT_EQ(volumes->get(1), 100);
    // The answer is kept twice more, in the two settings the record holds beside the sound flags.
    EXPECT_EQ(SaveRecord::savedSettingA, 1);
    EXPECT_EQ(SaveRecord::savedSettingB, 1);
    ASSERT_TRUE(SaveRecord::saveLoad(true, true)) << m_log->text();
    EXPECT_EQ(SaveRecord::saveBuffer->get(4), 1);
    EXPECT_EQ(SaveRecord::saveBuffer->get(5), 1);
    tap(320, 240);
    ASSERT_TRUE(runUntilState(GameState::kStateMainMenu, 10)) << m_states->text();

    const std::vector<StateTransition>& log = m_states->transitions();
    const std::vector<int32_t> bootPath { GameState::kStateBoot, GameState::kStateLogo, GameState::kStateFrontEndLoad,
                                          GameState::kStateSoundQuestion, GameState::kStateTitle, GameState::kStateMainMenu };
    EXPECT_EQ(m_states->path(), bootPath) << m_states->text();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2].to, GameState::kStateFrontEndLoad);
    EXPECT_EQ(log[2].returnState, GameState::kStateSoundQuestion);

    // The logo: 3 animation frames, then 1 s of its last picture, then the start-up loads one
    // per frame until 2 s more have passed, at 204 fixed-point units (50 ms) a frame.
    int64_t logoFrames = frameOfEntry(log, GameState::kStateFrontEndLoad) - frameOfEntry(log, GameState::kStateLogo);
    EXPECT_GE(logoFrames * 50, 3000) << m_states->text();
    EXPECT_LE(logoFrames, 3 + 1 + 21 + 41 + 1) << m_states->text();
    // The front-end load paints its bar: 22 unpaced steps and its first frame.
    int64_t loadFrames = frameOfEntry(log, GameState::kStateSoundQuestion) - frameOfEntry(log, GameState::kStateFrontEndLoad);
    EXPECT_GE(loadFrames, 22);
    EXPECT_LE(loadFrames, 24);
    EXPECT_LE(frameOfEntry(log, GameState::kStateMainMenu), 130) << m_states->text();
}

TEST_F(GameSession, MenuScreensGoBackToTheMainMenuOnTheRightSoftKey)
{
    bootToMainMenu();
    struct Case {
        int row;
        int32_t screen;
    };
    for (const Case& c : { Case { 5, GameState::kStateOptions }, Case { 7, GameState::kStateHelp }, Case { 6, GameState::kStateCredits } }) {
        SCOPED_TRACE(c.screen);
        tapMenuItem(c.row);
        ASSERT_TRUE(runUntilState(c.screen, 10)) << m_states->text();
        m_sounds.commands.clear();
        tapRightSoftKey();
        ASSERT_TRUE(runUntilState(GameState::kStateMainMenu, 10)) << m_states->text();
        // Each screen plays its back sound, with effects on.
        EXPECT_EQ(countCommands(m_sounds.commands, 1, HalvixPlayer::Play), 1);
        step();
    }
    // The information screen read the version from app.jad on its first frame and started its
    // credits at 392, which scrolled up 2 pixels in each of the four frames it was shown.
    EXPECT_EQ(FrontEndStatics::creditsScroll, 392 - 4 * 2);
    CharArray* version = FrontEndStatics::versionChars;
    ASSERT_NE(version, nullptr);
    EXPECT_GT(version->count(), 0);
}

TEST_F(GameSession, ExitConfirmationYesSavesAndEndsTheProgramAlsoWithASoundThatNeverEnds)
{
    constexpr int32_t kLongSound = 12;
    for (bool endless : { false, true }) {
        SCOPED_TRACE(endless ? "a sound past the music on the music channel that never ends" : "the menu music");
        if (endless) {
            TearDown();
            SetUp();
        }
        // The session's sink plays nothing unless the test renders: a sound never ends by itself.
        ASSERT_TRUE(runUntilState(GameState::kStateSoundQuestion)) << m_states->text();
        putTone(kLongSound, 1000);
        bootToMainMenu();
        ASSERT_TRUE(m_driver->runUntil([] { return HalvixPlayer::isPlaying(0); }, 20)) << "the menu music never played";
        if (endless) {
            // Sounds from 9 on are not stopped at the exit: the exit waits for their end.
            HalvixPlayer::requestPlay(0, kLongSound, 1, 100, 0);
            step();
            ASSERT_EQ(HalvixPlayer::getCurrentSound(0), kLongSound);
            ASSERT_TRUE(HalvixPlayer::isPlaying(0));
        }
        tapMenuItem(8);
        ASSERT_TRUE(runUntilState(GameState::kStateExitConfirm, 10)) << m_states->text();
        for (int i = 0; i < kMessageDeafFrames; ++i)
            step();
        // A kept setting only the exit's save can bring to the store.
        SaveRecord::savedSettingA = 9;
        m_sounds.commands.clear();
        tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
        ASSERT_TRUE(runUntilState(GameState::kStateQuit, 10)) << m_states->text();
        uint32_t quitAt = m_clock.tickMs();
        m_driver->run(200);
        uint32_t quitTook = m_clock.tickMs() - quitAt;

        EXPECT_TRUE(m_driver->loopEnded());
        EXPECT_FALSE(ApplicationImpl::instance().isRunning());
        EXPECT_EQ(ApplicationImpl::instance().exitCode(), 0);
        EXPECT_EQ(GameState::gameState, GameState::kStateEnd);
        EXPECT_EQ(static_cast<ByteArray*>(KeyInput::keyState), nullptr);
        std::vector<int32_t> path = m_states->path();
        ASSERT_GE(path.size(), 3u);
        // The menu enters the confirmation without a transition of its own.
        EXPECT_EQ(std::vector<int32_t>(path.end() - 3, path.end()), (std::vector<int32_t> { GameState::kStateMainMenu, GameState::kStateQuit, GameState::kStateEnd }));
        if (endless) {
            EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Stop), 0);
            EXPECT_TRUE(HalvixPlayer::isPlaying(0));
            EXPECT_GT(quitTook, 3000u);
            EXPECT_LE(quitTook, 3200u);
        } else {
            // One stop of every channel, carried out at once, silences the music.
            EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Stop), 1);
            EXPECT_EQ(countCommands(m_sounds.commands, 1, HalvixPlayer::Stop), 1);
            EXPECT_FALSE(HalvixPlayer::isPlaying(0));
            EXPECT_LE(quitTook, 200u);
        }
        SaveRecord::savedSettingA = 0;
        ASSERT_TRUE(SaveRecord::saveLoad(false, true)) << m_log->text();
        EXPECT_EQ(SaveRecord::savedSettingA, 9) << "the exit saved";
    }
}

TEST_F(GameSession, MinimiseAndRestorePauseAndResumeOnce)
{
    bootToMainMenu();
    m_sounds.commands.clear();
    // A minimised window is a device put to sleep: its power notification is read at the next
    // pass of the main thread.
    script("0 minimize\n");
    step();
    step();
    ASSERT_TRUE(LifecycleStatics::isPaused());
    // The pause stopped every channel at once.
    EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Stop), 1);
    EXPECT_EQ(countCommands(m_sounds.commands, 1, HalvixPlayer::Stop), 1);

    // A paint while paused only counts the frame.
    int64_t counter = GameState::frameCounter;
    int32_t frames = GameState::frameCount;
    uint64_t picture = frame_probe::hashBackBuffer();
    Application::instance()->paint();
    EXPECT_EQ(GameState::frameCounter, counter + 1);
    EXPECT_EQ(GameState::frameCount, frames);
    EXPECT_EQ(frame_probe::hashBackBuffer(), picture);
    // The paused loop sleeps between its polls.
    uint32_t before = m_clock.tickMs();
    step();
    EXPECT_EQ(m_clock.tickMs() - before, static_cast<uint32_t>(cGame::kPausedPollMs));
    EXPECT_EQ(GameState::frameCount, frames);

    m_clock.advance(10'000);
    script("0 restore\n");
    step();
    EXPECT_TRUE(LifecycleStatics::isPaused());
    step();
    EXPECT_FALSE(LifecycleStatics::isPaused());
    EXPECT_EQ(GameState::frameCount, frames + 1);
    // The resumed frame takes the fixed step and does not count the pause as elapsed time.
    EXPECT_EQ(GameState::resumedThisFrame, 1);
    EXPECT_EQ(GameState::frameTick, 204);
    EXPECT_EQ(GameState::frameDelta, 0);
    EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Resume), 1);
    EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Stop), 1) << "no second stop of the music";
    step();
    EXPECT_EQ(GameState::resumedThisFrame, 0);
    EXPECT_EQ(GameState::frameDelta, 50);
}

TEST_F(GameSession, TheLoopSleepsTheRestOfEachFiftyMillisecondsAtLeastOne)
{
    bootToMainMenu();
    for (uint32_t work : { 0u, 20u, 70u }) {
        SCOPED_TRACE(work);
        m_clock.workInNextFrame(work);
        uint32_t before = m_clock.tickMs();
        step();
        EXPECT_EQ(m_clock.tickMs() - before, work > 49 ? work + 1 : 50);
    }
}

TEST_F(GameSession, AnExceptionLeftByAHandlerEndsTheGameWithTheLastPictureShown)
{
    bootToMainMenu();
    uint64_t lastPicture = frame_probe::hashScreen();
    // A menu background of one red frame: the menu paints it, then raises
    // ArrayIndexOutOfBoundsException for the frame it paints over its items.
    tools::sprite::Sprite red;
    tools::sprite::Module fill;
    fill.kind = tools::sprite::ModuleKind::FillRect;
    fill.width = 640;
    fill.height = 480;
    fill.colour = 0xFFFF0000;
    red.modules = { fill };
    red.frames = { { { { 0, 0, 0, 0 } }, {} } };
    LifecycleStatics::sprites->set(4, game_test::spriteOf(red));
    step();
    EXPECT_EQ(GameState::gameState, GameState::kStateEnd);
    EXPECT_EQ(frame_probe::hashScreen(), lastPicture);
    EXPECT_TRUE(m_log->contains("the game ends"));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    m_driver->run(5);
    EXPECT_TRUE(m_driver->loopEnded());
    EXPECT_FALSE(ApplicationImpl::instance().isRunning());
}

TEST_F(GameSession, MusicRestartsEightFramesAfterItEndsInTheMenus)
{
    bootToMainMenu();
    // Long enough for the countdown of the start-up's silence to run out.
    ASSERT_TRUE(m_driver->runUntil([] { return HalvixPlayer::isPlaying(0); }, 20)) << "the menu music never played";
    for (int i = 0; i < 10; ++i)
        step();
    ASSERT_TRUE(HalvixPlayer::isPlaying(0));
    m_sounds.commands.clear();
    // The sink plays the archive's menu theme to its end.
    for (int ms = 0; ms < 60'000 && HalvixPlayer::isPlaying(0); ms += 100)
        m_audio->renderMs(100);
    ASSERT_FALSE(HalvixPlayer::isPlaying(0));
    for (int frame = 1; frame <= 8; ++frame) {
        step();
        EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Play), 0) << "frame " << frame;
    }
    step();
    ASSERT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Play), 1);
    EXPECT_EQ(m_sounds.commands.back().sound, SoundSettings::menuMusic);
    EXPECT_TRUE(HalvixPlayer::isPlaying(0));
}

TEST_F(GameSession, LeavingARaceUnloadsAndGoesBackToItsScreenOrTheMainMenu)
{
    bootToMainMenu();
    struct Case {
        int32_t returnTo;
        bool raceOver;
        int32_t expectedReturn;
    };
    const Case cases[] = {
        { GameState::kStateSelection, true, GameState::kStateSelection },
        { GameState::kStateTrackMap, true, GameState::kStateTrackMap },
        { GameState::kStateCredits, false, GameState::kStateCredits },
        { GameState::kStateResults, false, GameState::kStateMainMenu },
        // A finished event race left from its results: the main menu, not a black screen.
        { GameState::kStateResults, true, GameState::kStateMainMenu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnTo);
        GameState::setStateWithReturn(GameState::kStateLeaveRace, c.returnTo);
        RaceStatics::raceOver = c.raceOver ? 1 : 0;
        step();
        EXPECT_EQ(GameState::gameState, GameState::kStateFrontEndLoad);
        EXPECT_EQ(GameState::returnState, c.expectedReturn);
        GameState::setState(GameState::kStateMainMenu);
        step();
    }
}

TEST_F(GameSession, LifecycleCallsStartOnceResumeOncePauseOnceAndDestroyLeavesTheLoopRunning)
{
    bootToMainMenu();
    auto* midlet = Application::instance()->midlet();
    ASSERT_NE(midlet, nullptr);
    Object* canvas = Quorvex::game;
    midlet->startApp();
    EXPECT_EQ(static_cast<Object*>(Quorvex::game), canvas);
    EXPECT_EQ(InputQueue::game().size(), 0u) << "not paused: nothing to resume";

    m_sounds.commands.clear();
    midlet->pauseApp();
    midlet->pauseApp();
    EXPECT_EQ(countCommands(m_sounds.commands, 0, HalvixPlayer::Stop), 1) << "one stop of the music for both pauses";
    midlet->startApp();
    EXPECT_FALSE(LifecycleStatics::isPaused());
    EXPECT_EQ(static_cast<Object*>(Quorvex::game), canvas);
    EXPECT_EQ(LifecycleStatics::threadState, 0);
    step();
    EXPECT_EQ(GameState::resumedThisFrame, 1);

    midlet->destroyApp(true);
    EXPECT_EQ(LifecycleStatics::threadState, -1);
    int32_t frames = GameState::frameCount;
    step();
    step();
    EXPECT_EQ(GameState::frameCount, frames + 2);
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
}

TEST_F(GameSession, TheScreenShowsTheMenuTurnedOntoThePortraitDisplay)
{
    bootToMainMenu();
    step();
    // The 640 x 480 picture the menu painted, a quarter turn onto the 480 x 640 display: screen
    // pixel (x, y) shows picture pixel (y, 479 - x).
    javax_microedition_lcdui_Image* picture = GameTables::backBufferImage;
    ASSERT_NE(picture, nullptr);
    lcdui::PixelSurface painted = picture->surface();
    ASSERT_TRUE(painted.isValid());
    ASSERT_EQ(painted.width, 640);
    ASSERT_EQ(painted.height, 480);
    std::vector<uint16_t> expected(480 * 640);
    for (int32_t y = 0; y < 640; ++y)
        for (int32_t x = 0; x < 480; ++x)
            expected[static_cast<size_t>(y) * 480 + static_cast<size_t>(x)] = *painted.at(y, 479 - x);
    EXPECT_NE(std::count(expected.begin(), expected.end(), expected[0]), static_cast<std::ptrdiff_t>(expected.size()))
        << "a picture of one colour shows no turn";
    expectScreenHash(frame_probe::fnv1a64(expected.data(), expected.size()), "menu");
}

TEST_F(GameSession, TheInformationScreenShowsTheVersionOrItsFallbackAndHoldsWhilePending)
{
    bootToMainMenu();
    auto versionShown = [] {
        CharArray* text = FrontEndStatics::versionChars;
        std::u16string out;
        for (int32_t i = 0; text && i < text->count(); ++i)
            out += text->get(i);
        return out;
    };
    tapMenuItem(6);
    ASSERT_TRUE(runUntilState(GameState::kStateCredits, 10));
    step();
    EXPECT_EQ(versionShown(), u"1.0.0");

    // A missing property reads as getAppProperty's sentinel text: the fallback shows instead.
    GameState::setState(GameState::kStateMainMenu);
    step();
    ASSERT_NE(javax_microedition_midlet_MIDlet::current.get(), nullptr);
    javax_microedition_midlet_MIDlet::current->properties->clear();
    SaveRecord::screen17Pending = 1;
    GameState::setState(GameState::kStateCredits);
    step();
    step();
    EXPECT_EQ(versionShown(), u"1.0");
    tapRightSoftKey();
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ(GameState::gameState, GameState::kStateCredits) << "the right soft key waits while the screen is pending";
    SaveRecord::screen17Pending = 0;
    tapRightSoftKey();
    EXPECT_TRUE(runUntilState(GameState::kStateMainMenu, 5));
}
