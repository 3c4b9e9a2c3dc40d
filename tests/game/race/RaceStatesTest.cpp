// The race states on the real race and renderer over a fixture track, frame by frame through the
// state machine (prologue, handler, epilogue) on a virtual 50 ms clock: the countdown's phases and
// camera ease, the pause menu and its questions, a restart, the respawn after a fall, the lap
// times, the finish and the wait before the results.

#include "game/core/InputQueue.h"
#include "game/core/RaceStateHooks.h"
#include "game/core/cGame.h"
#include "game/core/seams/RaceSeam.h"
#include "game/core/seams/SaveSeam.h"
#include "game/core/seams/SoundSeam.h"
#include "game/core/seams/SpriteSeam.h"
#include "tests/game/race/RaceProgressFixture.h"

#include "platform/lcdui/Image.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <vector>

namespace {

using race_test::kN;
constexpr int32_t kTick = 204; // (50 << 12) / 1000

struct Transition {
    int64_t frame;
    int32_t from;
    int32_t to;
};

struct Command {
    int32_t channel;
    int32_t kind;
};

}

class RaceStatesTest : public RaceProgressTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 16 << 20;
        return c;
    }

    void SetUp() override
    {
        RaceProgressTest::SetUp();
        installTexts();
        track() = race_test::TrackBuilder(kN, 22, 400);
        buildTrack();
        TrackTables::headingDivisor = 1;
        makePlayer(4, 0, 0);
        cGame::opponents = ObjectArray::create(5);
        cGame::trackObjects = ObjectArray::create(5);
        for (int32_t i = 0; i < 5; ++i) {
            cEntity* o = cEntity::create(cEntity::kOpponent);
            o->copyFrom(cGame::player);
            static_cast<ObjectArray*>(cGame::opponents)->set(i, o);
            static_cast<ObjectArray*>(cGame::trackObjects)->set(i, cEntity::create(cEntity::kTrackObject));
        }
        cGame::events = ObjectArray::create(24);
        for (int32_t e = 0; e < 24; ++e)
            static_cast<ObjectArray*>(cGame::events)->set(e, intArray({ e / 6, e % 6, 0, 2 }));
        cGame::selectedTrack = 0;
        cGame::selectedEventIndex = 0;
        cGame::opponentStrength = 1300;
        cGame::menuAttract = 0;
        cGame::lapCount = 1;
        cGame::careerMode = 0;
        cGame::musicOn = 1;
        cGame::effectsOn = 1;
        cGame::cameraSlopeOffset = 6;
        cGame::stateListA = intArray({ 3, 18, 6, 5, 4, 7, 8 });
        cGame::stateListB = intArray({ 3, 6, 5, 4, 7, 8 });
        cGame::stateListC = intArray({ 11, 12, 20, 21 });
        cGame::menuSelections = IntArray::create(10);
        cGame::menuHighlight = BoolArray::create(10);
        cGame::eventCounters = IntArray::create(22);
        Career::objectives = nullptr;
        cGame::running = 1;

        allocateRowTables();
        backBuffer = javax_microedition_lcdui_Image::createImage(640, 480);
        cGame::backBufferGraphics = backBuffer->getGraphics();
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        TrackTables::fogStart = TrackTables::kNoFog;

        installFakes();
        InputQueue::game().clear();
        StateMachine::setTransitionObserver([this](int64_t frame, int32_t from, int32_t to, int32_t) {
            transitions.push_back({ frame, from, to });
        });
    }

    void TearDown() override
    {
        StateMachine::setTransitionObserver(nullptr);
        InputQueue::game().clear();
        resetAllSeams();
        RaceStateHooks::hooks() = {};
        RaceProgressTest::TearDown();
    }

    // Sound commands and plays are recorded, the music channel plays while `musicPlaying`, the
    // save is counted, texts drawn are recorded.
    void installFakes()
    {
        auto& sound = SoundSeam::hooks();
        sound.queueCommand = [this](int32_t ch, int32_t kind, int32_t, int32_t, int32_t, int32_t) { commands.push_back({ ch, kind }); };
        sound.playSound = [this](int32_t id, int32_t ch, int32_t) { played.push_back({ ch, id }); };
        sound.isSoundPlayingGuarded = [this](int32_t ch) { return ch == 0 && musicPlaying; };
        sound.update = [] { };
        SaveSeam::hooks().saveLoad = [this](bool, bool) { ++saves; return true; };
        SpriteSeam::hooks().drawCharsFont = [this](CharArray* text, int32_t, int32_t, int32_t y, int32_t) {
            texts.push_back({ frames, plain(text) + "@" + std::to_string(y) });
        };
        RaceStateHooks::hooks().paintHud = [this] { ++hudPaints; };
    }

    static void allocateRowTables()
    {
        constexpr int32_t R = RenderStatics::kVisibleRows;
        for (auto* t : { &RenderStatics::rowSegment, &RenderStatics::rowStepX, &RenderStatics::rowStepZ, &RenderStatics::rowStepY,
                         &RenderStatics::rowHeading, &RenderStatics::rowClipLimit, &RenderStatics::rowDrop, &RenderStatics::rowDropScreen,
                         &RenderStatics::rowDropScreenNext, &RenderStatics::rowLeftSide, &RenderStatics::rowRightSide })
            *t = IntArray::create(2 * R + 2);
        for (auto* t : { &RenderStatics::rowX, &RenderStatics::rowZ, &RenderStatics::rowY, &RenderStatics::rowScale, &RenderStatics::rowClipLeft,
                         &RenderStatics::rowClipWidth, &RenderStatics::rowScreenX, &RenderStatics::rowScreenY, &RenderStatics::rowScreenWidth })
            *t = IntArray::create(2 * R + 3);
        RenderStatics::rowQuarterScale = IntArray::create(8 * R + 12);
        RenderStatics::rowEntityCount = ShortArray::create(2 * R + 2);
        ObjectArray* lists = ObjectArray::create(2 * R + 2);
        for (int32_t r = 0; r < 2 * R + 2; ++r)
            lists->set(r, ObjectArray::create(RenderStatics::kRowListLength));
        RenderStatics::rowEntities = lists;
    }

    // One frame as the frame driver runs it, 50 ms after the last.
    void frame()
    {
        cGame::frameTime = cGame::frameTime + 50;
        cGame::frameDelta = 50;
        cGame::frameCount += 1;
        cGame::frameCounter += 1;
        cGame::currentGraphics = cGame::backBufferGraphics;
        cGame::takeQueuedInput();
        cGame::runStateMachine();
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << "state " << cGame::gameState;
        cGame::updateKeyHold();
        cGame::stateEntered = cGame::stateChanged;
        cGame::stateChanged = 0;
        ++frames;
    }

    // Frames until the game is in `state`; false when it is not within `limit` frames.
    bool runUntil(int32_t state, int32_t limit = 400)
    {
        for (int32_t i = 0; i < limit && cGame::gameState != state; ++i) {
            frame();
            if (HasFatalFailure())
                return false;
        }
        return cGame::gameState == state;
    }

    // The stylus as the platform delivers it: portrait points through the input queue, one
    // pointer transition taken per frame. (lx, ly) is a point of the landscape picture.
    static void post(InputEvent::Kind kind, int32_t lx, int32_t ly)
    {
        InputEvent e { kind, 480 - ly, lx, 0 };
        InputQueue::game().post(e);
    }
    // A tap: pressed in the next frame, released in the one after.
    static void tap(int32_t lx, int32_t ly)
    {
        post(InputEvent::Kind::PointerPressed, lx, ly);
        post(InputEvent::Kind::PointerReleased, lx, ly);
    }
    static void press(int32_t lx, int32_t ly) { post(InputEvent::Kind::PointerPressed, lx, ly); }
    // A tap's two frames.
    void tapFrames(int32_t lx, int32_t ly)
    {
        tap(lx, ly);
        frame();
        frame();
    }
    // The question box's yes (1) or no (-1) row tapped.
    void answerQuestion(int32_t answer) { tapFrames(320, answer == 1 ? kYesRowY : kNoRowY); }
    static constexpr int32_t kYesRowY = 250;
    static constexpr int32_t kNoRowY = 315;
    // The text of the question box opened last (empty when none was opened).
    static std::string question()
    {
        CharArray* text = cGame::messageText;
        return text ? plain(text) : std::string();
    }

    // The race from the level load's "ready" screen: set up as the load leaves it, then the
    // countdown, the phases at the start of each of its frames recorded.
    std::vector<int32_t> runCountdown()
    {
        std::vector<int32_t> phases;
        cGame::gameState = StateMachine::kStateLevelLoad;
        cGame::initRace();
        cGame::setState(StateMachine::kStateCountdown);
        while (cGame::gameState == StateMachine::kStateCountdown && phases.size() < 200) {
            phases.push_back(cGame::raceStartPhase);
            frame();
            if (HasFatalFailure())
                break;
        }
        return phases;
    }

    void startRace()
    {
        runCountdown();
        ASSERT_EQ(cGame::gameState, StateMachine::kStateRace);
    }

    int32_t countCommands(int32_t channel, int32_t kind) const
    {
        return static_cast<int32_t>(std::count_if(commands.begin(), commands.end(), [&](const Command& c) { return c.channel == channel && c.kind == kind; }));
    }

    bool playedSound(int32_t channel, int32_t id) const
    {
        return std::find(played.begin(), played.end(), std::pair<int32_t, int32_t> { channel, id }) != played.end();
    }

    javax_microedition_lcdui_Image* backBuffer = nullptr;
    std::vector<Transition> transitions;
    std::vector<Command> commands;
    std::vector<std::pair<int32_t, int32_t>> played;
    std::vector<std::pair<int32_t, std::string>> texts;
    bool musicPlaying = false;
    int saves = 0;
    int hudPaints = 0;
    int32_t frames = 0;
};

TEST_F(RaceStatesTest, TheCountdownRunsItsPhasesForOneStepEachThenGoesThroughGoToTheRace)
{
    std::vector<int32_t> phases = runCountdown();
    ASSERT_EQ(cGame::gameState, StateMachine::kStateRace);
    std::vector<int32_t> order;
    for (int32_t p : phases)
        if (order.empty() || order.back() != p)
            order.push_back(p);
    EXPECT_EQ(order, (std::vector<int32_t> { 0, 1, 5, 6, 7, 8 }));
    // One step is 1 s: its 204-unit frames until the phase time passes 4096, and the next
    // step's first frame is the frame in which the last one ends.
    for (int32_t p : { 5, 6, 7 })
        EXPECT_EQ(std::count(phases.begin(), phases.end(), p), 21) << "phase " << p;
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 8), 1);

    // GO: the start sound, gear 1 at a standstill, the camera at its base distance, the GO
    // overlay on, and the start's control time.
    EXPECT_TRUE(playedSound(1, 12));
    cEntity* p = cGame::player;
    EXPECT_EQ(p->gear, 1);
    EXPECT_EQ(cGame::cameraDistance, Game::cameraDistanceBase.get());
    EXPECT_EQ(cGame::cameraPitch, 0);
    EXPECT_EQ(cGame::goOverlay, 1);
    EXPECT_EQ(cEntity::controlTimer, 10240);
    EXPECT_EQ(cGame::viewOffset, 0) << "the view offset rises to 0 during the last two steps";

    // The GO overlay stays twice a step: it goes in the frame its time passes 8192.
    int32_t goFrames = 0;
    while (cGame::goOverlay && goFrames < 100) {
        frame();
        ++goFrames;
    }
    EXPECT_EQ(goFrames, 41);
    EXPECT_GT(hudPaints, 60);
}

TEST_F(RaceStatesTest, CountdownCameraEaseAndOverlayTimingTables)
{
    struct Ease {
        int32_t k, t, distanceBefore;
        int32_t pitch, distance;
    };
    // f = min(4096, ((t + kD) << 12) / 3D), e = (4096 - f)^2 >> 12; pitch = 6 + (-28 e >> 12);
    // the distance moves in by ((4096 - e) x 1100 >> 12) x 9 / 100, not below the base 180.
    const Ease eases[] = {
        { 0, 0, 400, 6 - 28, 400 },          // e = 4096: level 5 degrees down, no approach yet
        { 0, 204, 400, -22, 397 },           // f = 68, e = 3961: (135 x 1100 >> 12) = 36 -> 3
        { 1, 2048, 400, 6 + (-28 * 1024 >> 12), 400 - 74 }, // f = 2048, e = 1024: 825 -> 74
        { 2, 4096, 400, 6, 400 - 99 },       // f = 4096, e = 0: 1100 -> 99
        { 2, 4096, 200, 6, 180 },            // clamped at the base
    };
    for (const Ease& c : eases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " t " << c.t);
        cGame::cameraDistance = c.distanceBefore;
        cGame::cameraDistanceOffset = 0;
        RaceStates::easeCountdownCamera(c.k, c.t);
        EXPECT_EQ(cGame::cameraPitch, c.pitch);
        EXPECT_EQ(cGame::cameraDistance, c.distance);
    }

    struct Overlay {
        int32_t t, alpha, scale;
    };
    // Fade over 1024 (alpha (t << 8) / 1024, capped at 150, at least 1); zoom from 2.0 to 1.0
    // over 2048.
    const Overlay overlays[] = {
        { 0, 1, 8192 },
        { 512, 128, 8192 - 1024 },
        { 700, 150, 8192 - 1400 },
        { 2048, 150, 4096 },
        { 9000, 150, 4096 },
    };
    for (const Overlay& c : overlays) {
        EXPECT_EQ(RaceStates::overlayAlpha(c.t), c.alpha) << c.t;
        EXPECT_EQ(RaceStates::overlayScale(c.t), c.scale) << c.t;
    }
}

TEST_F(RaceStatesTest, APauseTapOpensThePauseMenuInTheSameFrameAndTheRightSoftKeyClosesItOnThePress)
{
    startRace();
    for (int i = 0; i < 10; ++i)
        frame();
    // The press does not pause; the release does, and its frame already runs the menu.
    tap(30, 30);
    frame();
    ASSERT_EQ(cGame::gameState, StateMachine::kStateRace);
    commands.clear();
    texts.clear();
    transitions.clear();
    frame();
    ASSERT_EQ(cGame::gameState, StateMachine::kStatePauseMenu);
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].from, StateMachine::kStateRace);
    EXPECT_EQ(cGame::pauseReturnState, StateMachine::kStateRace);
    EXPECT_EQ(countCommands(0, SoundSeam::kStop), 1);
    EXPECT_EQ(countCommands(1, SoundSeam::kStop), 1);
    // The menu was painted in that frame: the six items of the quick race, 55 pixels apart.
    int32_t thisFrame = frames - 1;
    std::vector<std::string> drawn;
    for (const auto& [f, text] : texts)
        if (f == thisFrame)
            drawn.push_back(text.substr(0, text.find('@')));
    EXPECT_EQ(drawn, (std::vector<std::string> { "T3", "T6", "T5", "T4", "T7", "T8" }));

    // The race is frozen behind the menu.
    cEntity* p = cGame::player;
    int32_t segment = p->segment, sub = p->subPosition;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(p->segment, segment);
    EXPECT_EQ(p->subPosition, sub);

    // The right soft key: on the press, without a release.
    press(600, 440);
    frame();
    EXPECT_EQ(cGame::gameState, StateMachine::kStateLeavePause);
    EXPECT_TRUE(playedSound(1, 10));
    frame();
    EXPECT_EQ(cGame::gameState, StateMachine::kStateRace);
}

TEST_F(RaceStatesTest, PauseMenuRowsLeadToTheirStatesAndQuestions)
{
    struct Case {
        int32_t row;
        int32_t state;
        const char* question;
    };
    // The quick race's items 3, 6, 5, 4, 7, 8; rows 55 pixels apart from y 88.
    const Case cases[] = {
        { 0, StateMachine::kStateLeavePause, nullptr },
        { 1, RaceStates::kStateConfirm, "T37" },
        { 2, RaceStates::kStateRaceOptions, nullptr },
        { 3, RaceStates::kStateRaceHelp, nullptr },
        { 4, RaceStates::kStateConfirm, "T36" },
        { 5, RaceStates::kStateConfirm, "T38" },
    };
    startRace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        cGame::setState(StateMachine::kStatePauseMenu);
        frame();
        cGame::messageText = nullptr;
        played.clear();
        tapFrames(300, 88 + 55 * c.row + 20);
        EXPECT_EQ(cGame::gameState, c.state);
        EXPECT_TRUE(playedSound(1, 9));
        EXPECT_EQ(question(), c.question ? c.question : "");
    }
}

TEST_F(RaceStatesTest, ConfirmationAnswersRestartLeaveQuitOrGoBack)
{
    struct Case {
        int32_t row;
        int32_t answer;
        int32_t state;
    };
    const Case cases[] = {
        { 1, 1, StateMachine::kStateCountdown },     // restart
        { 4, 1, StateMachine::kStateRaceUnloadEnd }, // leave the race
        { 5, 1, StateMachine::kStateQuit },          // quit the game
        { 4, -1, StateMachine::kStatePauseMenu },    // no: back to the menu
    };
    startRace();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " answer " << c.answer);
        cGame::setState(StateMachine::kStatePauseMenu);
        frame();
        tapFrames(300, 88 + 55 * c.row + 20);
        ASSERT_EQ(cGame::gameState, RaceStates::kStateConfirm);
        frame();
        EXPECT_EQ(cGame::gameState, RaceStates::kStateConfirm) << "no answer yet";
        answerQuestion(c.answer);
        EXPECT_EQ(cGame::gameState, c.state);
        cGame::setState(StateMachine::kStateRace);
        frame();
    }
}

TEST_F(RaceStatesTest, RestartFromThePauseMenuRunsTheCountdownAgainFromPhaseZero)
{
    startRace();
    for (int i = 0; i < 60; ++i)
        frame();
    cEntity* p = cGame::player;
    ASSERT_GT(cGame::raceTimeMs, 0);
    tapFrames(30, 30);
    tapFrames(300, 88 + 55 + 20);
    answerQuestion(1);
    ASSERT_EQ(cGame::gameState, StateMachine::kStateCountdown);
    EXPECT_EQ(cGame::raceStartPhase, 0);
    EXPECT_EQ(cGame::raceTimeMs, 0);
    EXPECT_EQ(p->segment, kN - 10) << "initRace puts the player before the start line again";
    std::vector<int32_t> phases;
    while (cGame::gameState == StateMachine::kStateCountdown && phases.size() < 200) {
        phases.push_back(cGame::raceStartPhase);
        frame();
    }
    std::vector<int32_t> order;
    for (int32_t ph : phases)
        if (order.empty() || order.back() != ph)
            order.push_back(ph);
    EXPECT_EQ(order, (std::vector<int32_t> { 0, 1, 5, 6, 7, 8 }));
    // The GO overlay of the first race had left the phase time past two steps: the step "3"
    // still lasts a whole step.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 5), 21);
    EXPECT_EQ(cGame::gameState, StateMachine::kStateRace);
}

TEST_F(RaceStatesTest, AFallIntoAGapRespawnsOnTheExpectedSegmentAfterTheBlackScreen)
{
    struct Case {
        const char* name;
        int32_t segment;
        int32_t zoneAt;      // segment given zone kind 0x4000, -1 none
        int32_t steepAt;     // segment of slope 170, -1 none
        int32_t railAt;      // segment of a rail across the middle, -1 none
        int32_t lateral;
        int32_t expectSegment;
        int32_t expectLateral;
    };
    const Case cases[] = {
        { "three segments back", 30, -1, -1, -1, 0, 27, 0 },
        { "in a safe zone: after the last safe segment", 30, 30, -1, -1, 0, 18, 0 },
        { "segment 3 stays", 3, -1, -1, -1, 0, 3, 0 },
        { "steep slope ahead: 30 segments before it", 40, -1, 47, -1, 0, 17, 0 },
        { "steep slope just behind", 40, -1, 36, -1, 0, 6, 0 },
        { "rail at the new place, rider right of centre", 30, -1, -1, 27, 50, 27, 320 },
        { "rail at the new place, rider left of centre", 30, -1, -1, 27, -50, 27, -320 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        track() = race_test::TrackBuilder(kN, 22, 400);
        if (c.zoneAt >= 0)
            track().segment(c.zoneAt).flags = 0x4000;
        if (c.steepAt >= 0)
            track().segment(c.steepAt).slope = 170;
        if (c.railAt >= 0)
            track().rail(c.railAt, -100, 100, 0);
        buildTrack();
        cGame::lastSafeSegment = 20;
        startRace();
        cEntity* p = cGame::player;
        p->lap = 1;
        p->segment = c.segment;
        p->subPosition = 100;
        p->lateral = c.lateral;
        p->fallen = true;
        p->inState = true;
        p->speed = 0;
        cGame::respawning = true;
        cGame::respawnTimer = Game::respawnDelay;
        cGame::setStateWithReturn(RaceStates::kStateRespawn, StateMachine::kStateRace);
        // 200 ms of black screen: 819 units, 204 a frame.
        int32_t black = 0;
        while (cGame::gameState == RaceStates::kStateRespawn && black < 20) {
            frame();
            ++black;
        }
        EXPECT_EQ(black, 5);
        ASSERT_EQ(cGame::gameState, StateMachine::kStateRace);
        EXPECT_EQ(p->segment, c.expectSegment);
        EXPECT_EQ(p->subPosition, 100);
        EXPECT_EQ(p->lateral, c.expectLateral);
        EXPECT_FALSE(p->fallen);
        EXPECT_FALSE(p->inState);
        EXPECT_FALSE(cGame::respawning);
    }
}

TEST_F(RaceStatesTest, AStopAfterAnOrdinaryFallResumesWhereTheRiderLies)
{
    startRace();
    cEntity* p = cGame::player;
    p->segment = 30;
    p->fallen = true;
    cGame::respawning = false;
    cGame::respawnTimer = Game::respawnDelay;
    cGame::setStateWithReturn(RaceStates::kStateRespawn, StateMachine::kStateRace);
    frame();
    EXPECT_EQ(cGame::gameState, StateMachine::kStateRace);
    EXPECT_EQ(cGame::respawnTimer, -1);
    EXPECT_EQ(p->segment, 30);
    EXPECT_FALSE(p->fallen);
}

TEST_F(RaceStatesTest, TheFirstLapBecomesTheBestLapAndOnlyAFasterLapReplacesIt)
{
    startRace();
    // The race set-up makes every race one lap long; this one has three.
    cGame::lapCount = 3;
    cEntity* p = cGame::player;
    struct Lap {
        int64_t ms;
        int64_t best;
    };
    // Lap 1 (after the start line) in 75,000 ms; then slower, then faster.
    const Lap laps[] = { { 75000, 75000 }, { 80000, 75000 }, { 70000, 70000 } };
    int32_t done = 0;
    for (int32_t f = 0; f < 6000 && done < 3; ++f) {
        int32_t lap = p->lap;
        // The lap time the banner reads after this frame's 49 ms.
        if (lap >= 1)
            cGame::lapTimeMs = laps[done].ms - 49;
        frame();
        ASSERT_FALSE(HasFatalFailure());
        if (p->lap != lap && lap >= 1) {
            SCOPED_TRACE(done);
            EXPECT_EQ(cGame::lapTimes->get(lap - 1), laps[done].ms);
            EXPECT_EQ(cGame::bestLapMs, laps[done].best);
            EXPECT_EQ(cGame::lapTimeMs, 0);
            EXPECT_EQ(cGame::lapBannerLap, p->lap);
            ++done;
        }
        if (f % 150 == 100)
            key(6, -1);
    }
    EXPECT_EQ(done, 3);
}

TEST_F(RaceStatesTest, ALapBeyondTheTableKeepsItsTimeOutOfIt)
{
    startRace();
    cGame::lapCount = 10;
    cEntity* p = cGame::player;
    // The fourth completed lap has no slot in the long[3]: the race goes on, its time counts
    // for the best lap only.
    p->lap = 4;
    p->segment = kN - 29; // the line of the later laps is at segment kN - 28
    p->subPosition = 250;
    p->speed = race_test::riderSpeed(60);
    cGame::lapBannerLap = 4;
    cGame::bestLapMs = 90000;
    for (int32_t f = 0; f < 5 && p->lap == 4; ++f) {
        cGame::lapTimeMs = 60000 - 49;
        frame();
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(p->lap, 5);
    EXPECT_EQ(cGame::lapBannerLap, 5);
    EXPECT_EQ(cGame::bestLapMs, 60000);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(cGame::lapTimes->get(i), 0);
}

TEST_F(RaceStatesTest, AFinishInTheAirWaitsForTheLanding)
{
    startRace();
    cEntity* p = cGame::player;
    p->lap = cGame::lapCount + 1;
    p->height = 600;
    p->jumpPeak = 600;
    p->airborne = true;
    int32_t airFrames = 0;
    for (int32_t f = 0; f < 100 && !cGame::raceOver; ++f) {
        bool inAir = p->airborne;
        frame();
        ASSERT_FALSE(HasFatalFailure());
        if (inAir) {
            ++airFrames;
            EXPECT_FALSE(cGame::raceOver) << "frame " << f << " began in the air";
        }
    }
    EXPECT_GT(airFrames, 3);
    ASSERT_TRUE(cGame::raceOver);
    EXPECT_TRUE(playedSound(0, 7)) << "the finish music";
    EXPECT_GE(countCommands(0, SoundSeam::kStop), 1);
}

TEST_F(RaceStatesTest, TheResultsOpenOnlyAfterTheRiderStoppedAndTheWaitPassed)
{
    struct Case {
        const char* name;
        bool musicOn;
        int32_t musicFrames;   // frames the finish music plays after the stop; -1 never ends
        bool riderStops;       // the standing gear has no speed, so the rider coasts to 0
        int32_t stoppedFrames; // frames of the stopped rider up to and with the one that leaves
        int32_t finishFrames;  // frames from the finish up to and with the one that leaves
    };
    // The time-out counts from the finish: 1 + 204 k >= 15 x 4096 at the 302nd frame.
    const Case cases[] = {
        { "music off: 4000 units", false, 0, true, 21, -1 },
        { "music on: 6500 units", true, 0, true, 33, -1 },
        { "music on and still playing: until it ends", true, 45, true, 46, -1 },
        { "a finish music that never ends: the time-out", true, -1, true, -1, 302 },
        { "a rider that never stops: the time-out", false, 0, false, 0, 302 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGame::musicOn = c.musicOn ? 1 : 0;
        musicPlaying = false;
        startRace();
        cEntity* p = cGame::player;
        p->gearSpeeds->set(0, c.riderStops ? 0 : race_test::riderSpeed(10));
        p->lap = cGame::lapCount + 1;
        p->speed = race_test::riderSpeed(60);
        int32_t savesBefore = saves;
        int32_t stopped = 0;
        int32_t sinceFinish = 0;
        for (int32_t guard = 0; cGame::gameState == StateMachine::kStateRace && guard < 2000; ++guard) {
            if (p->speed <= 0 && p->height <= 0) {
                musicPlaying = c.musicFrames < 0 || stopped < c.musicFrames;
                ++stopped;
            } else {
                EXPECT_EQ(stopped, 0) << "the rider coasts to a stop and stays";
            }
            frame();
            ASSERT_FALSE(HasFatalFailure());
            if (cGame::raceOver)
                ++sinceFinish;
        }
        EXPECT_EQ(cGame::gameState, StateMachine::kStateSpriteReload);
        EXPECT_EQ(cGame::returnState, StateMachine::kStateResults);
        if (c.stoppedFrames >= 0)
            EXPECT_EQ(stopped, c.stoppedFrames);
        if (c.finishFrames >= 0)
            EXPECT_EQ(sinceFinish, c.finishFrames);
        EXPECT_GT(saves, savesBefore) << "the progress is saved while the results wait";
        cGame::setState(StateMachine::kStateRace);
        musicPlaying = false;
    }
}

TEST_F(RaceStatesTest, ObjectivesAreCheckedDuringTheRaceAndFrozenAfterTheFinish)
{
    int checks = 0;
    int updates = 0;
    auto& race = RaceSeam::hooks();
    race.objectivesExist = [] { return true; };
    race.checkRaceObjectives = [&checks] { ++checks; };
    race.updateObjectives = [&updates] { ++updates; };
    race.updateObjectiveBanner = [](int32_t) { };
    startRace();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_GE(checks, 5);
    cGame::player->lap = cGame::lapCount + 1;
    frame();
    ASSERT_TRUE(cGame::raceOver);
    int checksAtFinish = checks;
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(checks, checksAtFinish) << "nothing judges the objectives after the finish";
    // The results, entered after the finish, do not judge them again.
    cGame::setState(StateMachine::kStateResults);
    frame();
    EXPECT_EQ(updates, 0);
    // A new race evaluates its own objectives again from the countdown on.
    EXPECT_EQ(cGame::objectivesFinal, 1);
    runCountdown();
    EXPECT_EQ(cGame::objectivesFinal, 0);
}
