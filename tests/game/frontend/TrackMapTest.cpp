// The track map: the intro and move timings, selecting and entering tracks in the career and in
// a quick race (the bounded random pick), locked tracks, the quick race's looks, the unlock
// animation of a track whose events all became new, and the way from the main menu through the
// map and the event selection to the race set-up.

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/data/SpriteLoading.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/TrackMap.h"
#include "game/machine/StateMachine.h"
#include "tests/game/frontend/EventScreensFixture.h"

namespace {

// Fixture whose SetUp leaves each test on the map state with the intro already seen, so untilInput
// reaches the waiting step quickly; frame, tapTrack and reachable drive the map one frame, one tap
// or one threshold set-up at a time.
class TrackMapTest : public EventScreensTest {
protected:
    void SetUp() override
    {
        EventScreensTest::SetUp();
        // Track 0: events 0 and 2 open (status 3); track 1 all locked; track 3: event 18 open.
        setStates(0, { 0, 2, 0, 2, 2, 2 });
        setThreshold(2, 0);
        // Key and seen are equal, which the intro-timing cases show shortens the intro to one
        // frame instead of 26.
        TrackMap::mapIntroKey = 1;
        TrackMap::mapIntroSeen = 1;
        GameState::setState(GameState::kStateTrackMap);
        // Cleared last so that cues() and musicCommands() in each test see only commands issued
        // after set-up.
        commands.clear();
    }
    // One frame as the state machine runs state 35 (which leaves the stylus flags alone).
    void frame()
    {
        TrackMap::updateTrackMap();
        // Painting is skipped once the update has moved to another state, such as the event
        // selection or the main menu.
        if (GameState::gameState == GameState::kStateTrackMap)
            TrackMap::paintTrackMap();
    }
    void untilInput()
    {
        // Bounded at 60 frames so that a map that never reaches the waiting step fails the
        // assertion instead of looping; the longest intro seen here is 26 frames plus a 5-frame
        // move.
        for (int i = 0; i < 60 && GameState::subState != TrackMap::kStepWaiting; ++i)
            frame();
        ASSERT_EQ(GameState::subState, TrackMap::kStepWaiting);
    }
    void tapTrack(int32_t t)
    {
        // kTrackPoints holds an x, y pair per track, so track 3 reads indices 6 and 7; the tap
        // lands 50 pixels right and below that point, and a release is what the map reads as a
        // touch.
        release(kTrackPoints[2 * t] + 50, kTrackPoints[2 * t + 1] + 50);
        frame();
    }
    // Quick race: thresholds of track 0 reached for the slots listed.
    void reachable(std::initializer_list<int32_t> slots)
    {
        Career::completedObjectives = 10;
        // With 10 completed objectives, a threshold of 50 leaves a slot unreached; only the listed
        // slots are then put back to 0.
        for (int32_t k = 0; k < 6; ++k)
            setThreshold(k, 50);
        for (int32_t k : slots)
            setThreshold(k, 0);
    }
};

}

TEST_F(TrackMapTest, TheIntroWaitsTwentySixFramesOnceAndAMoveTakesFive)
{
    struct Case {
        int8_t key;
        int8_t seen;
        bool scrollAtTarget;
        int32_t introFrames;
        int32_t moveFrames;
    };
    // Key 1 with seen 0 gives the long intro of 26 frames. Key equal to seen gives a 1-frame
    // intro. A scroll already at the target ends the move after 1 frame instead of 5.
    const Case cases[] = { { 1, 0, false, 26, 5 }, { 1, 1, false, 1, 5 }, { 2, 2, true, 1, 1 } };
    for (const Case& c : cases) {
        GameState::setState(GameState::kStateTrackMap);
        SceneSelection::selectedTrack = 2;
        TrackMap::mapIntroKey = c.key;
        TrackMap::mapIntroSeen = c.seen;
        // The target centres track 0 by subtracting 320 and 240 from its point, so these values
        // put the scroll on the target from the start.
        TrackMap::mapScrollX = c.scrollAtTarget ? kTrackPoints[0] - 320 : 0;
        TrackMap::mapScrollY = c.scrollAtTarget ? kTrackPoints[1] - 240 : 0;
        frame();
        EXPECT_EQ(GameState::subState, TrackMap::kStepIntro);
        EXPECT_EQ(SceneSelection::selectedTrack, 0) << "entering the map selects track 0";
        int32_t intro = 0;
        // Both loops stop at 100 frames, so a stuck step shows up as a wrong count instead of a
        // hang.
        while (GameState::subState == TrackMap::kStepIntro && intro < 100) {
            frame();
            ++intro;
        }
        EXPECT_EQ(intro, c.introFrames);
        // After the intro the seen value takes the key, which is why a second entry with the same
        // key gets the short intro.
        EXPECT_EQ(TrackMap::mapIntroSeen, c.key);
        EXPECT_EQ(TrackMap::mapTargetX, kTrackPoints[0] - 320);
        EXPECT_EQ(TrackMap::mapTargetY, kTrackPoints[1] - 240);
        int32_t move = 0;
        while (GameState::subState == TrackMap::kStepMoving && move < 100) {
            frame();
            ++move;
        }
        EXPECT_EQ(move, c.moveFrames);
        EXPECT_EQ(GameState::subState, TrackMap::kStepWaiting);
        EXPECT_EQ(TrackMap::mapScrollX, TrackMap::mapTargetX);
    }
}

TEST_F(TrackMapTest, CareerSecondTouchOnTheSelectedTrackOpensItsEventSelection)
{
    untilInput();
    tapTrack(3);
    EXPECT_EQ(GameState::subState, TrackMap::kStepMoving);
    EXPECT_EQ(SceneSelection::selectedTrack, 3);
    EXPECT_EQ(TrackMap::mapTargetX, kTrackPoints[6] - 480);
    EXPECT_EQ(TrackMap::mapTargetY, kTrackPoints[7] - 192);
    EXPECT_EQ(TrackMap::mapMoving, 1);
    // Ten frames is more than the 5-frame move, so the map is back to waiting before the second
    // tap.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateTrackMap) << "the selecting tap does not enter once the map has moved";
    EXPECT_EQ(GameState::subState, TrackMap::kStepWaiting);
    tapTrack(3);
    EXPECT_EQ(GameState::gameState, GameState::kStateSelection);
    EXPECT_EQ(SceneSelection::selectedTrack, 3);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 0);
    // Event 18 is 6 × track 3 + slot 0, the same relation the main-menu test checks.
    EXPECT_EQ(EventProgress::currentEvent, 18);
    EXPECT_EQ(FrontEndStatics::objectivePage, 0);
    EXPECT_EQ(TrackMap::trackChosen, 1);
    EXPECT_EQ(TrackMap::chosenTrack, 3);
    EXPECT_EQ(TrackMap::mapMoving, 0);
    EXPECT_NE(static_cast<ObjectArray*>(Career::objectives), nullptr) << "the first event's objectives are set up";
    // A tap on a track cues 11 each time, and entering the selection adds a 9.
    EXPECT_EQ(cues(), (std::vector<int32_t> { 11, 11, 9 }));
}

TEST_F(TrackMapTest, ALockedTrackShowsThePadlockAndTwoTouchesOnlyClick)
{
    untilInput();
    tapTrack(1);
    untilInput();
    tapTrack(1);
    EXPECT_EQ(GameState::gameState, GameState::kStateTrackMap);
    EXPECT_EQ(cues(), (std::vector<int32_t> { 11, 11 }));
    // The padlock is sampled one pixel right of and below the marker's centre.
    const int32_t cx = kTrackPoints[2] + kMarkerSize / 2;
    const int32_t cy = kTrackPoints[3] + kMarkerSize / 2;
    EXPECT_EQ(pixel(cx + 1, cy + 1), screen(squareColour(4))) << "the padlock at the marker's centre";
    EXPECT_EQ(pixel(kTrackPoints[2] + 1, kTrackPoints[3] + 1), screen(indexedColour(2, 2))) << "the marker greyed";
    EXPECT_EQ(pixel(kTrackPoints[0] + 1, kTrackPoints[1] + 1), screen(indexedColour(0, 1))) << "an open track as drawn";
}

TEST_F(TrackMapTest, QuickRacePickTriesEachOfTheFirstFiveSlotsOnce)
{
    struct Case {
        int32_t start;
        std::initializer_list<int32_t> reachable;
        int32_t slot;
    };
    // The cases show the pick starting at the drawn slot and stepping through slots 0 to 4 with
    // wrap-around, for example start 3 with {1, 5} tries 3, 4, 0 and then 1. Slot 5 is never
    // tried, and -1 means no slot among the first five was reached.
    const Case cases[] = {
        { 3, { 0, 1, 2, 3, 4 }, 3 }, { 1, { 2 }, 2 }, { 2, { 0 }, 0 }, { 3, { 1, 5 }, 1 }, { 0, { 5 }, -1 }, { 2, {}, -1 },
    };
    for (const Case& c : cases) {
        reachable(c.reachable);
        seedDraws({ { 4, c.start } });
        EXPECT_EQ(TrackMap::pickQuickRaceSlot(0), c.slot) << "from " << c.start;
    }
}

TEST_F(TrackMapTest, QuickRaceEntersTheRaceLoadAtOnceWithTheTracksWeather)
{
    Career::careerMode = 0;
    // Setting track 0's flag is what makes weatherMode 1 below.
    GameTables::trackFlags->set(0, 1);
    reachable({ 0, 2 });
    // Objectives are given an array first so that the test can see that entering a quick race sets
    // them to null.
    Career::objectives = ObjectArray::create(12);
    untilInput();
    // Starting at slot 1, which is unreached, the pick moves on to slot 2, so the event is 6 × 0 +
    // 2 = 2.
    seedDraws({ { 4, 1 } });
    tapTrack(0);
    EXPECT_EQ(GameState::gameState, GameState::kStateRaceSetup);
    EXPECT_EQ(GameState::previousState, GameState::kStateTrackMap);
    EXPECT_EQ(SceneSelection::selectedEventSlot, 2);
    EXPECT_EQ(EventProgress::currentEvent, 2);
    EXPECT_EQ(SceneSelection::weatherMode, 1);
    EXPECT_EQ(static_cast<ObjectArray*>(Career::objectives), nullptr);
    EXPECT_EQ(cues(), (std::vector<int32_t> { 11, 9 }));
}

TEST_F(TrackMapTest, AQuickRaceOnATrackWithoutAnOpenSlotAmongTheFirstFiveStaysOnTheMap)
{
    Career::careerMode = 0;
    // Only slot 5 is reached, so the pick returns -1; the tap gives its cue 11 but no enter cue
    // and no chosen track.
    reachable({ 5 });
    untilInput();
    seedDraws({ { 4, 0 } });
    tapTrack(0);
    EXPECT_EQ(GameState::gameState, GameState::kStateTrackMap);
    EXPECT_EQ(TrackMap::trackChosen, 0);
    EXPECT_EQ(cues(), std::vector<int32_t> { 11 });
}

TEST_F(TrackMapTest, QuickRaceLooksComeFromTheWeatherFlagAndTheLightingVariant)
{
    struct Case {
        bool career;
        int32_t flag;
        int32_t variant;
        int32_t a;
        int32_t b;
    };
    // The career case gives 5, 5. The weather flag in a quick race gives 9, 4. Without the flag,
    // variants 0 and 1 give 7, 5, variant 3 gives 8, 6 and variant 2 gives 0, 7. Variant 7 falls
    // back to 5, 5, like the career case.
    const Case cases[] = { { true, 1, 3, 5, 5 }, { false, 1, 2, 9, 4 }, { false, 0, 0, 7, 5 }, { false, 0, 1, 7, 5 },
                           { false, 0, 3, 8, 6 }, { false, 0, 2, 0, 7 }, { false, 0, 7, 5, 5 } };
    for (const Case& c : cases) {
        Career::careerMode = c.career ? 1 : 0;
        SceneSelection::selectedTrack = 2;
        GameTables::trackFlags->set(2, c.flag);
        SceneSelection::trackVariant = c.variant;
        TrackMap::chooseScreenLayout();
        EXPECT_EQ(GameTables::mapLayoutA, c.a) << c.career << c.flag << c.variant;
        EXPECT_EQ(GameTables::mapLayoutB, c.b) << c.career << c.flag << c.variant;
    }
}

TEST_F(TrackMapTest, QuickRaceHighlightAndBannerOverlayFollowTheLooks)
{
    Career::careerMode = 0;
    SceneSelection::trackVariant = 2;
    untilInput();
    const int32_t cx = kTrackPoints[0] + kMarkerSize / 2;
    const int32_t cy = kTrackPoints[1] + kMarkerSize / 2;
    EXPECT_EQ(pixel(cx + 1, cy + 1), screen(squareColour(30))) << "variant 2: the halo of sprite 14";
    // The overlay check samples x = 200 + 12 × overlay number on row 383. The overlay number
    // equals mapLayoutB in both looks, 7 here and 4 after the flag is set.
    EXPECT_EQ(pixel(200 + 12 * 7 + 1, 383), screen(bannerColour(7))) << "banner overlay 7";
    GameTables::trackFlags->set(0, 1);
    // Setting the flag alone changes nothing drawn; the layout must be chosen again and a frame
    // painted before the weather look appears.
    TrackMap::chooseScreenLayout();
    frame();
    EXPECT_EQ(pixel(cx + 1, cy + 1), screen(squareColour(10 + 9))) << "weather: animation 9 of sprite 13";
    EXPECT_EQ(pixel(200 + 12 * 4 + 1, 383), screen(bannerColour(4)));
}

TEST_F(TrackMapTest, ATrackWhoseEventsAllBecameNewPlaysTheUnlockOnceAndKeepsTheBadge)
{
    // Track 2 owns events 12 to 17, and all six are given status 1.
    setStates(2, { 1, 1, 1, 1, 1, 1 });
    GameState::setState(GameState::kStateTrackMap);
    frame();
    EXPECT_EQ(GameTables::groupStatus->get(2), 1);
    for (int i = 0; i < kUnlockLength + 5; ++i)
        frame();
    // Three of the six events are checked to have moved to status 3 once the unlock has run for
    // its whole length.
    EXPECT_EQ((std::vector<int32_t> { stateOf(12), stateOf(13), stateOf(17) }), (std::vector<int32_t> { 3, 3, 3 }));
    EXPECT_EQ(GameTables::groupStatus->get(2), 2);
    // The unlock saves once, and the second music command plays sound 8.
    EXPECT_EQ(saves(), 1);
    const std::vector<Command> music = musicCommands();
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[1].sound, 8);
    EXPECT_EQ(pixel(kBadgePoints[4] + 1, kBadgePoints[5] + 1), screen(squareColour(10 + 6))) << "the badge";
    // Re-entering with the events now at status 3 must not replay the unlock, so the save count
    // stays at 1.
    GameState::setState(GameState::kStateTrackMap);
    for (int i = 0; i < kUnlockLength + 5; ++i)
        frame();
    EXPECT_EQ(saves(), 1) << "announced events do not play it again";
    EXPECT_EQ(GameTables::groupStatus->get(2), 2);
}

TEST_F(TrackMapTest, TheRightSoftKeyGoesBackToTheMainMenu)
{
    untilInput();
    // A release near the bottom-right corner is the right soft key; it cues 10, and the first
    // music command is a stop.
    release(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });
    ASSERT_FALSE(musicCommands().empty());
    EXPECT_EQ(musicCommands()[0].kind, HalvixPlayer::Stop);
}

// The state machine's handlers with the front-end screens: the career and the quick race from
// the main menu's items to the race set-up, and on to the level load.
TEST_F(TrackMapTest, MainMenuItemsLeadThroughTheMapToTheRaceSetUpWithTheEventChosen)
{
    LifecycleStatics::eventRecord = ByteArray::create(5);
    std::vector<int32_t> states;
    // Records the destination of each state change, in order.
    GameState::setTransitionObserver([&states](int64_t, int32_t, int32_t to, int32_t) { states.push_back(to); });
    struct Case {
        int32_t item;
        std::vector<std::pair<int32_t, int32_t>> taps;
        std::vector<int32_t> states;
        int32_t event;
    };
    const std::pair<int32_t, int32_t> track3 { kTrackPoints[6] + 50, kTrackPoints[7] + 50 };
    const Case cases[] = {
        { 1, { track3, track3, { 45, 440 }, { 45, 440 } }, { 35, 59, 48, 9, 49 }, 18 },
        { 0, { track3, track3 }, { 35, 48, 9, 49 }, 18 },
    };
    for (const Case& c : cases) {
        // The map's sprites, as the front-end load gives them back after a race.
        installEventSprites();
        states.clear();
        reachable({ 0 });
        setThreshold(18, 0);
        GameState::setState(GameState::kStateMainMenu);
        // Cleared again after entering the main menu, so the recorded list starts with the state
        // the menu item leads to.
        states.clear();
        TrackMap::mapIntroSeen = 0;
        TrackMap::mapIntroKey = 1;
        size_t tap = 0;
        // The menu's first frame places its items; the item is pressed, then released.
        StateMachine::runHandler(GameState::gameState);
        press(kItemX, itemY(c.item));
        StateMachine::runHandler(GameState::gameState);
        noPointer();
        release(kItemX, itemY(c.item));
        // Runs whole handlers for up to 400 frames until the level load is reached.
        for (int f = 0; f < 400 && GameState::gameState != GameState::kStateLevelLoad; ++f) {
            int32_t state = GameState::gameState;
            bool waiting = (state == GameState::kStateTrackMap && GameState::subState == TrackMap::kStepWaiting) || state == GameState::kStateSelection;
            // A tap is queued only while the map or the selection is waiting for input, no earlier
            // release is still pending, and then only every third frame, so each release is
            // consumed before the next one is queued.
            if (waiting && tap < c.taps.size() && !TouchInput::pointerReleasedFlag && f % 3 == 0) {
                release(c.taps[tap].first, c.taps[tap].second);
                ++tap;
            }
            // Runs the handler of the state read before the tap, so a state change made inside the
            // handler takes effect on the next iteration.
            StateMachine::runHandler(state);
        }
        EXPECT_EQ(states, c.states) << "item " << c.item;
        EXPECT_EQ(SceneSelection::selectedTrack, 3);
        EXPECT_EQ(EventProgress::currentEvent, c.event);
        EXPECT_EQ(6 * SceneSelection::selectedTrack + SceneSelection::selectedEventSlot, c.event);
        EXPECT_EQ(GameState::returnState, GameState::kStateLevelLoad);
        EXPECT_EQ(SpriteLoading::spriteAt(10), nullptr) << "the race unload freed the map's sprite";
        EXPECT_NE(SpriteLoading::spriteAt(7), nullptr) << "the menus keep their buttons";
    }
    GameState::setTransitionObserver(nullptr);
}
