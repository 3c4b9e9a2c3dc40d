// The event-progress model (per-track status, event queries) and the event selection screen:
// arrows and icon taps, the soft keys of the career's two pages, the carousel's frames and
// palettes, the blinking "new" markers that open their events once the unlock animation has run,
// and the lock with its jingle.

#include "tests/game/frontend/EventScreensFixture.h"

#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/SelectionScreen.h"
#include "game/race/ObjectiveSetup.h"

namespace {

// Puts track 1's six events on the selection screen in career mode, with the carousel's icon
// boxes, so that each test only needs to set states, slot or mode and then drive frames.
class EventSelectionTest : public EventScreensTest {
protected:
    void SetUp() override
    {
        EventScreensTest::SetUp();
        Util::touchPoints = IntArray::create(12);
        // There are six (left, top) pairs, one for each carousel icon, each a few pixels off
        // iconX/iconY. A release exactly on a box's left x counts as outside: at (258, 70) no box
        // takes it, and the pair 258, 47 is icon 2's box.
        const int32_t boxes[12] = { 136, 60, 197, 53, 258, 47, 317, 43, 378, 38, 438, 32 };
        for (int32_t i = 0; i < 12; ++i)
            Util::touchPoints->set(i, boxes[i]);
        // Track 1: events 6..11 with thresholds 0, 0, 0, 0, 5, 9; event 10 locked, 11 new but
        // short of its threshold.
        for (int32_t k = 0; k < 6; ++k)
            setThreshold(6 + k, k < 4 ? 0 : 5 + 4 * (k - 4));
        // The thresholds work out to 0, 0, 0, 0, 5, 9 for events 6 to 11 (for k = 5, 5 + 4 × 1 =
        // 9), and events 10 and 11 start in state 2.
        setStates(1, { 0, 0, 0, 0, 2, 2 });
        // Three completed objectives are below both 5 and 9, so neither event 10 nor event 11 has
        // reached its threshold unless a test lowers it.
        Career::completedObjectives = 3;
        SceneSelection::selectedTrack = 1;
        SceneSelection::selectedEventSlot = 0;
        // The current event is always 6 × track + slot, here 6 × 1 + 0; the arrow test checks that
        // this rule still holds after every step.
        EventProgress::currentEvent = 6;
        // The right key on the event page returns to this state, which the locked-event test
        // observes as the track map.
        GameState::previousState = GameState::kStateTrackMap;
        GameState::gameState = GameState::kStateSelection;
        FrontEndStatics::objectivePage = 0;
        // frame() advances this counter, and the unlock animation and the new-marker blinking are
        // timed from it.
        EventProgress::screenFrames = 0;
    }
    // One frame as the state machine runs state 59.
    void frame()
    {
        // The screen paints before it updates, so the first frame of a test paints the state left
        // by SetUp. An unlock that is due at screenFrames 18 happens only on the paint that
        // follows the update reaching 18.
        SelectionScreen::paintSelectScreen();
        SelectionScreen::updateSelectionScreen();
        // Pointers are cleared at the end of each frame, so a release counts for one frame only
        // and a press alone never selects anything.
        TouchInput::clearPointers();
    }
    void tap(int32_t x, int32_t y)
    {
        release(x, y);
        frame();
    }
    // Top-left of carousel icon k (the carousel is painted at (320, 45)).
    static int32_t iconX(int32_t k) { return 140 + 60 * k; }
    // Each icon lies 60 to the right of the last and 5 higher: icon 4 is at (380, 40). The tests
    // read the pixel one step inside, inside its 6 × 6 square.
    static int32_t iconY(int32_t k) { return 60 - 5 * k; }
};

}

// Each case writes track 2's states, seeds its old status with `before`, and checks the status
// that updateGroupStatus leaves, so a case shows both the value it computes and whether the old
// value survives.
TEST_F(EventScreensTest, TrackStatusFollowsTheSixEventStates)
{
    struct Case {
        std::initializer_list<int32_t> states;
        int32_t before;
        int32_t status;
        const char* why;
    };
    const Case cases[] = {
        { { 2, 2, 2, 2, 2, 2 }, 3, 0, "all locked" },
        { { 1, 1, 1, 1, 1, 1 }, 0, 1, "all new" },
        { { 0, 0, 2, 2, 2, 2 }, 0, 3, "open and locked only" },
        { { 0, 1, 1, 1, 1, 1 }, 0, 2, "open and new" },
        { { 0, 0, 0, 0, 0, 0 }, 0, 3, "all open" },
        { { 3, 0, 0, 0, 0, 0 }, 0, 2, "announced: counting stops at once" },
        { { 1, 3, 2, 2, 2, 2 }, 0, 1, "new before the announced one" },
        { { 2, 3, 0, 0, 0, 0 }, 1, 2, "only locked before the announced one: the 2 it set stays" },
        { { 2, 2, 1, 2, 2, 2 }, 3, 1, "new and locked" },
    };
    for (const Case& c : cases) {
        setStates(2, c.states);
        GameTables::groupStatus->set(2, c.before);
        EventProgress::updateGroupStatus(2);
        EXPECT_EQ(GameTables::groupStatus->get(2), c.status) << c.why;
    }
}

// The table gives the rules: reached when threshold ≤ completedObjectives (10 reaches, 11 does
// not); open only when reached and in state 0; new in states 1 and 3.
TEST_F(EventScreensTest, EventQueriesReadThresholdsAndStates)
{
    Career::completedObjectives = 10;
    struct Case {
        int32_t threshold;
        int32_t state;
        bool reached;
        bool open;
        bool fresh;
    };
    const Case cases[] = {
        { 10, 0, true, true, false }, { 11, 0, false, false, false }, { 0, 1, true, false, true },
        { 0, 3, true, false, true },  { 0, 2, true, false, false },
    };
    for (const Case& c : cases) {
        setThreshold(7, c.threshold);
        Career::eventStates->set(7, static_cast<int8_t>(c.state));
        EXPECT_EQ(EventProgress::isThresholdReached(7), c.reached) << c.threshold << "/" << c.state;
        EXPECT_EQ(EventProgress::isEventOpen(7), c.open) << c.threshold << "/" << c.state;
        EXPECT_EQ(EventProgress::isEventStateNew(7), c.fresh) << c.threshold << "/" << c.state;
        // The other events of track 1 stay in states 0 and 2 from SetUp, so the track has a new
        // event exactly when event 7 does.
        EXPECT_EQ(EventProgress::groupHasNewEvent(1), c.fresh);
    }
    // Event 24 lies past the four tracks of six events, and -1 lies before them; both answer
    // false.
    EXPECT_FALSE(EventProgress::isThresholdReached(24));
    EXPECT_FALSE(EventProgress::isEventOpen(-1));
    setStates(1, { 1, 3, 1, 2, 0, 1 });
    // Every state 1 in track 1 becomes 3 and all other states are kept: {1, 3, 1, 2, 0, 1} becomes
    // {3, 3, 3, 2, 0, 3}.
    EventProgress::replaceEventStateInGroup(1, 1, 3);
    EXPECT_EQ((std::vector<int32_t> { stateOf(6), stateOf(7), stateOf(8), stateOf(9), stateOf(10), stateOf(11) }),
              (std::vector<int32_t> { 3, 3, 3, 2, 0, 3 }));
}

TEST_F(EventSelectionTest, ArrowsStepTheSlotWithinTheRowAndMoveDownInAQuickRace)
{
    struct Case {
        bool career;
        int32_t slot;
        int32_t x;
        int32_t y;
        int32_t expected;
        std::vector<int32_t> cues;
    };
    // Career arrows sit at (45, 90) and (600, 60), quick-race arrows at (45, 170) and (600, 140);
    // each works only in its own mode. At slot 0 the previous arrow still cues 11, while at slot 5
    // the next arrow cues nothing.
    const Case cases[] = {
        { true, 2, 45, 90, 1, { 11 } },    { true, 0, 45, 90, 0, { 11 } },   { true, 2, 600, 60, 3, { 11 } },
        { true, 5, 600, 60, 5, {} },       { true, 2, 45, 56, 2, {} },       { false, 2, 45, 90, 2, {} },
        { false, 2, 45, 170, 1, { 11 } },  { false, 2, 600, 140, 3, { 11 } },
    };
    for (const Case& c : cases) {
        Career::careerMode = c.career ? 1 : 0;
        SceneSelection::selectedEventSlot = c.slot;
        commands.clear();
        tap(c.x, c.y);
        EXPECT_EQ(SceneSelection::selectedEventSlot, c.expected) << c.x << "," << c.y << " from " << c.slot;
        EXPECT_EQ(EventProgress::currentEvent, 6 + c.expected);
        EXPECT_EQ(cues(), c.cues) << c.x << "," << c.y << " from " << c.slot;
    }
}

// A press, a release outside every box, and a release that follows a press elsewhere are all
// checked, so only where the release lands decides the selection.
TEST_F(EventSelectionTest, OnlyAReleaseInsideAnIconBoxSelectsIt)
{
    press(350, 70);
    frame();
    EXPECT_EQ(SceneSelection::selectedEventSlot, 0) << "a press alone";
    tap(350, 70);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 3);
    EXPECT_EQ(EventProgress::currentEvent, 9);
    tap(258, 70);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 3) << "on the box's left edge: outside";
    press(200, 80);
    frame();
    tap(100, 300);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 3) << "moved off the icon before the release";
}

// The left key leads from the event page to the objectives page and then, on a second press, to
// the race load, which saves once. The right key on the objectives page goes back a page with cue
// 10.
TEST_F(EventSelectionTest, CareerLeftKeyShowsTheObjectivesFirstThenStartsTheRaceLoad)
{
    SceneSelection::selectedEventSlot = 1;
    EventProgress::currentEvent = 7;
    Career::eventStates->set(7, 0);
    tap(45, 440);
    EXPECT_EQ(GameState::gameState, GameState::kStateSelection);
    EXPECT_EQ(FrontEndStatics::objectivePage, 1);
    EXPECT_EQ(cues(), std::vector<int32_t> { 9 });
    tap(600, 440);
    EXPECT_EQ(FrontEndStatics::objectivePage, 0) << "back from the text page to the event page";
    EXPECT_EQ(GameState::gameState, GameState::kStateSelection);
    tap(45, 440);
    int32_t before = saves();
    tap(45, 440);
    EXPECT_EQ(GameState::gameState, GameState::kStateRaceSetup);
    EXPECT_EQ(GameState::previousState, GameState::kStateSelection);
    EXPECT_EQ(GameState::subState, 0);
    EXPECT_EQ(SceneSelection::selectedTrack, 1);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 1);
    EXPECT_EQ(EventProgress::currentEvent, 7);
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(cues(), (std::vector<int32_t> { 9, 10, 9, 9 }));
}

// Slot 4 is event 10, which is locked and short of its threshold, so the left key stays silent;
// the right key leaves for previousState.
TEST_F(EventSelectionTest, TheRightKeyOnTheEventPageGoesBackAndALockedEventCannotStart)
{
    SceneSelection::selectedEventSlot = 4;
    EventProgress::currentEvent = 10;
    tap(45, 440);
    EXPECT_EQ(GameState::gameState, GameState::kStateSelection);
    EXPECT_TRUE(cues().empty()) << "the left key does nothing on a locked event";
    tap(600, 440);
    EXPECT_EQ(GameState::gameState, GameState::kStateTrackMap);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });
}

TEST_F(EventSelectionTest, QuickRaceLeftKeyStartsAtOnceWithoutObjectives)
{
    Career::careerMode = 0;
    // Seeding the objectives with an array shows that a quick-race start clears them rather than
    // leaving them untouched.
    Career::objectives = ObjectArray::create(12);
    tap(45, 440);
    EXPECT_EQ(GameState::gameState, GameState::kStateRaceSetup);
    EXPECT_EQ(static_cast<ObjectArray*>(Career::objectives), nullptr);
}

TEST_F(EventSelectionTest, CarouselFramesAndPalettesFollowTheEvents)
{
    // Slot 0 current (open), 1 open with all objectives done, 4 locked, 5 new.
    setStates(1, { 0, 0, 0, 0, 2, 1 });
    setThreshold(11, 0);
    for (int32_t j = 0; j < 12; ++j)
        static_cast<BoolArray*>(Career::objectiveRecords->get(7))->set(j, 1);
    EventProgress::screenFrames = 3;
    SelectionScreen::paintEventCarousel(320, 45);
    // An event's carousel frame is twice its kind, and the module index drawn is frame + 1. The
    // current event adds 1 and uses palette 2, so for kind k the current event shows index 2k + 2.
    auto kindFrame = [](int32_t event) { return EventProgress::eventKind(event) * 2; };
    EXPECT_EQ(pixel(iconX(0) + 1, iconY(0) + 1), screen(indexedColour(2, kindFrame(6) + 2))) << "current: frame + 1, palette 2";
    EXPECT_EQ(pixel(iconX(1) + 1, iconY(1) + 1), screen(indexedColour(3, kindFrame(7) + 1))) << "all done: palette 3";
    EXPECT_EQ(pixel(iconX(2) + 1, iconY(2) + 1), screen(indexedColour(0, kindFrame(8) + 1)));
    EXPECT_EQ(pixel(iconX(4) + 1, iconY(4) + 1), screen(indexedColour(0, 20 + 1))) << "locked";
    EXPECT_EQ(pixel(iconX(5) + 1, iconY(5) + 1), screen(indexedColour(0, 20 + 1))) << "new: locked until opened";
    SceneSelection::selectedEventSlot = 4;
    EventProgress::currentEvent = 10;
    SelectionScreen::paintEventCarousel(320, 45);
    // A locked event uses frame 20; when it is also current it uses frame 21 with palette 2, so
    // index 22 is drawn.
    EXPECT_EQ(pixel(iconX(4) + 1, iconY(4) + 1), screen(indexedColour(2, 21 + 1))) << "locked and current";
}

// Event 10 is new and event 11 is announced, and both thresholds are 0, so both wait only on the
// animation.
TEST_F(EventSelectionTest, NewMarkersBlinkUntilTheUnlockAnimationHasRunThenTheEventsOpen)
{
    setStates(1, { 0, 0, 0, 0, 1, 3 });
    setThreshold(10, 0);
    setThreshold(11, 0);
    std::vector<int32_t> marked;
    for (int32_t t = 0; t < kUnlockLength; ++t) {
        EventProgress::screenFrames = t;
        // The screen is blanked before each tick, so a marker drawn on an earlier tick cannot make
        // a later tick read as marked.
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        SelectionScreen::paintEventCarousel(320, 45);
        marked.push_back(pixel(iconX(4) + 1, iconY(4) + 1) == screen(indexedColour(0, 24 + 1)) ? 1 : 0);
    }
    // Frame 24 shows for two ticks and hides for two across the 18 ticks, and during this time no
    // state changes and nothing is saved.
    EXPECT_EQ(marked, (std::vector<int32_t> { 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1 }));
    EXPECT_EQ(stateOf(10), 1);
    EXPECT_EQ(saves(), 0);
    EventProgress::screenFrames = kUnlockLength;
    SelectionScreen::paintEventCarousel(320, 45);
    EXPECT_EQ(stateOf(10), 0);
    EXPECT_EQ(stateOf(11), 0);
    EXPECT_EQ(saves(), 1) << "saved once for both";
    SelectionScreen::paintEventCarousel(320, 45);
    EXPECT_EQ(saves(), 1) << "nothing changed";
    EXPECT_TRUE(EventProgress::isEventOpen(10));
}

TEST_F(EventSelectionTest, TheLockPlaysTheJingleAtFrameTwoAndOpensTheEventAtTheEnd)
{
    setStates(1, { 0, 0, 0, 0, 1, 2 });
    setThreshold(10, 0);
    SceneSelection::selectedEventSlot = 4;
    EventProgress::currentEvent = 10;
    // Four frames cover the jingle at frame 2. The music channel sees a stop and then a play of
    // sound 8, and the lock square of frame 4 is drawn at (521, 121).
    for (int32_t f = 0; f < 4; ++f)
        frame();
    const std::vector<Command> music = musicCommands();
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].kind, HalvixPlayer::Stop);
    EXPECT_EQ(music[1].kind, HalvixPlayer::Play);
    EXPECT_EQ(music[1].sound, 8);
    EXPECT_EQ(pixel(521, 121), screen(squareColour(4))) << "the animation's first frame";
    while (EventProgress::screenFrames < kUnlockLength)
        frame();
    // The loop exits right after the update that reaches 18, so one more frame is needed to paint
    // at 18 and open the event.
    frame();
    EXPECT_EQ(stateOf(10), 0);
    EXPECT_TRUE(EventProgress::isEventOpen(10));
    EXPECT_NE(pixel(521, 121), screen(squareColour(5))) << "the open event shows its objectives, not the lock";
    EXPECT_EQ(musicCommands().size(), 2u) << "the jingle plays once";
}

TEST_F(EventSelectionTest, UnlockConditionsShowTheThresholdAndWhatIsMissing)
{
    // Event 11 has threshold 9, and SetUp left three objectives completed.
    ObjectiveSetup::setupEventObjectives(11);
    SceneSelection::selectedEventSlot = 5;
    EventProgress::currentEvent = 11;
    blankScreen();
    SelectionScreen::paintEventInfo();
    ASSERT_FALSE(drawsOf("9").empty());
    EXPECT_EQ(drawsOf("9")[0].right(), 320) << "right-anchored";
    EXPECT_EQ(drawsOf("9")[0].y, 259);
    // The text draws are searched by substring: the "9" is the threshold, drawn with its right
    // edge at 320 and y 259, and the heading is text 39, centred at 320 with y 165.
    EXPECT_FALSE(drawsOf("T43").empty()) << "the sentence of text 43 with the missing count";
    const std::vector<TextDraw> heading = drawsOf("T39");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0].centreX(), 320) << "centred";
    EXPECT_EQ(heading[0].y, 165);
}
