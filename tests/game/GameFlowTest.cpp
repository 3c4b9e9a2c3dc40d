// The game as a whole on the headless host, frame by frame: the start-up to the main menu, the
// menu's screens and the exit, pause and resume, the loop's pacing, the end after a failure.

#include "tests/game/GameSessionFixture.h"

#include "game/core/FrameProbe.h"
#include "platform/app/AppProperties.h"
#include "platform/app/Application.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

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

int countCommands(const std::vector<game_test::FakeWorld::Command>& commands, int32_t channel, int32_t kind)
{
    return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.channel == channel && c.kind == kind; }));
}

}

TEST_F(GameSession, StartUpReachesTheMainMenuThroughTheLogoLoadsAndTheSoundQuestion)
{
    ASSERT_TRUE(runUntilState(cGame::kStateSoundQuestion)) << m_states->text();
    // Taps before the question's box listens are not answers.
    tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(cGame::gameState, cGame::kStateSoundQuestion);
    for (int i = 0; i < kMessageDeafFrames; ++i)
        step();
    tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
    ASSERT_TRUE(runUntilState(cGame::kStateTitle, 10)) << m_states->text();
    EXPECT_EQ(m_world.settingsApplied, 1);
    EXPECT_EQ(m_world.musicOnWhenApplied, 1);
    EXPECT_EQ(m_world.effectsOnWhenApplied, 1);
    tap(320, 240);
    ASSERT_TRUE(runUntilState(cGame::kStateMainMenu, 10)) << m_states->text();

    const std::vector<StateTransition>& log = m_states->transitions();
    EXPECT_EQ(m_states->path(), (std::vector<int32_t> { 1, 2, 8, 10, 12, 13 })) << m_states->text();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2].to, 8);
    EXPECT_EQ(log[2].returnState, 10);

    // The logo: 3 animation frames, then 1 s of its last picture, then the start-up loads one
    // per frame until 2 s more have passed, at 204 fixed-point units (50 ms) a frame.
    int64_t logoFrames = frameOfEntry(log, 8) - frameOfEntry(log, 2);
    EXPECT_GE(logoFrames * 50, 3000) << m_states->text();
    EXPECT_LE(logoFrames, 3 + 1 + 21 + 41 + 1) << m_states->text();
    // The front-end load paints its bar: 22 unpaced steps and its first frame.
    int64_t loadFrames = frameOfEntry(log, 10) - frameOfEntry(log, 8);
    EXPECT_GE(loadFrames, 22);
    EXPECT_LE(loadFrames, 24);
    EXPECT_LE(frameOfEntry(log, 13), 130) << m_states->text();
    EXPECT_EQ(m_world.reads, 1);
}

TEST_F(GameSession, MenuScreensGoBackToTheMainMenuOnTheRightSoftKey)
{
    bootToMainMenu();
    struct Case {
        int row;
        int32_t screen;
    };
    for (const Case& c : { Case { 5, cGame::kStateOptions }, Case { 7, cGame::kStateHelp }, Case { 6, cGame::kStateCredits } }) {
        SCOPED_TRACE(c.screen);
        tapMenuItem(c.row);
        ASSERT_TRUE(runUntilState(c.screen, 10)) << m_states->text();
        m_world.commands.clear();
        tapRightSoftKey();
        ASSERT_TRUE(runUntilState(cGame::kStateMainMenu, 10)) << m_states->text();
        // Each screen plays its back sound, with effects on.
        EXPECT_EQ(countCommands(m_world.commands, 1, SoundSeam::kPlay), 1);
        step();
    }
    // The information screen read the version from app.jad on its first frame and started its
    // credits at 392, which scrolled up 2 pixels in each of the four frames it was shown.
    EXPECT_EQ(cGame::screen17Value, 392 - 4 * 2);
    CharArray* version = cGame::screen17Text;
    ASSERT_NE(version, nullptr);
    EXPECT_GT(version->count(), 0);
}

TEST_F(GameSession, ExitConfirmationYesSavesAndEndsTheProgramAlsoWithAPlayerThatNeverEnds)
{
    for (bool silentPlayer : { false, true }) {
        SCOPED_TRACE(silentPlayer ? "the music never reports its end" : "the music ends");
        if (silentPlayer) {
            TearDown();
            SetUp();
        }
        bootToMainMenu();
        m_world.musicPlaying = silentPlayer;
        tapMenuItem(8);
        ASSERT_TRUE(runUntilState(cGame::kStateExitConfirm, 10)) << m_states->text();
        for (int i = 0; i < kMessageDeafFrames; ++i)
            step();
        int savesBefore = m_world.saves;
        tap(kYesX + kAnswerW / 2, kYesY + kAnswerH / 2);
        ASSERT_TRUE(runUntilState(cGame::kStateQuit, 10)) << m_states->text();
        uint32_t quitAt = m_clock.tickMs();
        m_driver->run(200);
        uint32_t quitTook = m_clock.tickMs() - quitAt;

        EXPECT_TRUE(m_driver->loopEnded());
        EXPECT_FALSE(ApplicationImpl::instance().isRunning());
        EXPECT_EQ(ApplicationImpl::instance().exitCode(), 0);
        EXPECT_EQ(cGame::gameState, cGame::kStateEnd);
        EXPECT_EQ(m_world.saves, savesBefore + 1);
        EXPECT_EQ(m_world.stopAlls, 1);
        EXPECT_EQ(static_cast<ByteArray*>(cGame::keyState), nullptr);
        std::vector<int32_t> path = m_states->path();
        ASSERT_GE(path.size(), 3u);
        // The menu enters the confirmation without a transition of its own.
        EXPECT_EQ(std::vector<int32_t>(path.end() - 3, path.end()), (std::vector<int32_t> { 13, 0, -1 }));
        if (silentPlayer) {
            EXPECT_GT(quitTook, 3000u);
            EXPECT_LE(quitTook, 3200u);
        } else {
            EXPECT_LE(quitTook, 200u);
        }
    }
}

TEST_F(GameSession, MinimiseAndRestorePauseAndResumeOnce)
{
    bootToMainMenu();
    m_world.commands.clear();
    // A minimised window is a device put to sleep: its power notification is read at the next
    // pass of the main thread.
    script("0 minimize\n");
    step();
    step();
    ASSERT_TRUE(cGame::isPaused());
    EXPECT_EQ(m_world.stopAlls, 1);

    // A paint while paused only counts the frame.
    int64_t counter = cGame::frameCounter;
    int32_t frames = cGame::frameCount;
    uint64_t picture = frame_probe::hashBackBuffer();
    Application::instance()->paint();
    EXPECT_EQ(cGame::frameCounter, counter + 1);
    EXPECT_EQ(cGame::frameCount, frames);
    EXPECT_EQ(frame_probe::hashBackBuffer(), picture);
    // The paused loop sleeps between its polls.
    uint32_t before = m_clock.tickMs();
    step();
    EXPECT_EQ(m_clock.tickMs() - before, static_cast<uint32_t>(cGame::kPausedPollMs));
    EXPECT_EQ(cGame::frameCount, frames);

    m_clock.advance(10'000);
    script("0 restore\n");
    step();
    EXPECT_TRUE(cGame::isPaused());
    step();
    EXPECT_FALSE(cGame::isPaused());
    EXPECT_EQ(cGame::frameCount, frames + 1);
    // The resumed frame takes the fixed step and does not count the pause as elapsed time.
    EXPECT_EQ(cGame::resumedThisFrame, 1);
    EXPECT_EQ(cGame::frameTick, 204);
    EXPECT_EQ(cGame::frameDelta, 0);
    EXPECT_EQ(countCommands(m_world.commands, 0, SoundSeam::kResume), 1);
    EXPECT_EQ(m_world.stopAlls, 1);
    step();
    EXPECT_EQ(cGame::resumedThisFrame, 0);
    EXPECT_EQ(cGame::frameDelta, 50);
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
    cGame::sprites->set(4, game_test::menuSprite(red));
    step();
    EXPECT_EQ(cGame::gameState, cGame::kStateEnd);
    EXPECT_EQ(frame_probe::hashScreen(), lastPicture);
    EXPECT_TRUE(m_log->contains("the game ends"));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    m_driver->run(5);
    EXPECT_TRUE(m_driver->loopEnded());
    EXPECT_FALSE(ApplicationImpl::instance().isRunning());
}

TEST_F(GameSession, MusicRestartsEightFramesAfterItStopsInTheMenus)
{
    bootToMainMenu();
    // Long enough for the countdown of the start-up's silence to run out.
    m_world.musicPlaying = true;
    for (int i = 0; i < 10; ++i)
        step();
    m_world.played.clear();
    m_world.musicPlaying = false;
    for (int frame = 1; frame <= 8; ++frame) {
        step();
        EXPECT_TRUE(m_world.played.empty()) << "frame " << frame;
    }
    step();
    EXPECT_EQ(m_world.played, (std::vector<int32_t> { cGame::menuMusic }));
}

TEST_F(GameSession, RacePauseBoxOpensThePauseMenuInTheSameFrame)
{
    bootToMainMenu();
    cGame::setState(cGame::kStateRace);
    step();
    step();
    m_world.raceStatesRun.clear();
    m_world.commands.clear();
    tap(30, 30);
    ASSERT_TRUE(runUntilState(cGame::kStatePauseMenu, 5));
    EXPECT_EQ(cGame::pauseReturnState, cGame::kStateRace);
    // The frame of the release ran the pause menu's handler instead of the race's.
    ASSERT_GE(m_world.raceStatesRun.size(), 2u);
    EXPECT_EQ(m_world.raceStatesRun.back(), 52);
    EXPECT_EQ(std::count(m_world.raceStatesRun.begin(), m_world.raceStatesRun.end(), 52), 1);
    EXPECT_EQ(m_world.raceStatesRun[m_world.raceStatesRun.size() - 2], 60);
    EXPECT_EQ(countCommands(m_world.commands, 0, SoundSeam::kStop), 1);
    EXPECT_EQ(countCommands(m_world.commands, 1, SoundSeam::kStop), 1);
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
        { cGame::kStateSelection, true, cGame::kStateSelection },
        { cGame::kStateTrackMap, true, cGame::kStateTrackMap },
        { cGame::kStateCredits, false, cGame::kStateCredits },
        { cGame::kStateResults, false, cGame::kStateMainMenu },
        // A finished event race left from its results: the main menu, not a black screen.
        { cGame::kStateResults, true, cGame::kStateMainMenu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnTo);
        cGame::setStateWithReturn(cGame::kStateRaceUnloadEnd, c.returnTo);
        cGame::raceOver = c.raceOver ? 1 : 0;
        step();
        EXPECT_EQ(cGame::gameState, cGame::kStateFrontEndLoad);
        EXPECT_EQ(cGame::returnState, c.expectedReturn);
        cGame::setState(cGame::kStateMainMenu);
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

    midlet->pauseApp();
    midlet->pauseApp();
    EXPECT_EQ(m_world.stopAlls, 1);
    midlet->startApp();
    EXPECT_FALSE(cGame::isPaused());
    EXPECT_EQ(static_cast<Object*>(Quorvex::game), canvas);
    EXPECT_EQ(cGame::threadState, 0);
    step();
    EXPECT_EQ(cGame::resumedThisFrame, 1);

    midlet->destroyApp(true);
    EXPECT_EQ(cGame::threadState, -1);
    int32_t frames = cGame::frameCount;
    step();
    step();
    EXPECT_EQ(cGame::frameCount, frames + 2);
    EXPECT_EQ(cGame::gameState, cGame::kStateMainMenu);
}

TEST_F(GameSession, TheScreenShowsTheMenuTurnedOntoThePortraitDisplay)
{
    bootToMainMenu();
    step();
    // The menu's background fills the picture in one colour and the session's item sprite paints
    // nothing: every screen pixel is that colour.
    uint16_t menu = ((0x20 >> 3) << 11) | ((0x20 >> 2) << 5) | (0x60 >> 3);
    std::vector<uint16_t> expected(480 * 640, menu);
    expectScreenHash(frame_probe::fnv1a64(expected.data(), expected.size()), "menu");
    EXPECT_NE(frame_probe::hashBackBuffer(), 0u);
}

TEST_F(GameSession, TheInformationScreenShowsTheVersionOrItsFallbackAndHoldsWhilePending)
{
    bootToMainMenu();
    auto versionShown = [] {
        CharArray* text = cGame::screen17Text;
        std::u16string out;
        for (int32_t i = 0; text && i < text->count(); ++i)
            out += text->get(i);
        return out;
    };
    tapMenuItem(6);
    ASSERT_TRUE(runUntilState(cGame::kStateCredits, 10));
    step();
    EXPECT_EQ(versionShown(), u"1.0.0");

    // A missing property reads as getAppProperty's sentinel text: the fallback shows instead.
    cGame::setState(cGame::kStateMainMenu);
    step();
    AppProperties::clear();
    cGame::screen17Pending = 1;
    cGame::setState(cGame::kStateCredits);
    step();
    step();
    EXPECT_EQ(versionShown(), u"1.0");
    tapRightSoftKey();
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ(cGame::gameState, cGame::kStateCredits) << "the right soft key waits while the screen is pending";
    cGame::screen17Pending = 0;
    tapRightSoftKey();
    EXPECT_TRUE(runUntilState(cGame::kStateMainMenu, 5));
}
