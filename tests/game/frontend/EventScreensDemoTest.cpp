// The statistics pages, the event selection screen, the choice screen and the track map drawn
// with the demo archive's sprites, fonts and texts, each compared with a committed picture (look at
// them when they change: QM_UPDATE_GOLDEN=1 rewrites them), and the demo icons against the touch
// boxes that hit them.

#include "tests/game/frontend/FrontEndDemoFixture.h"

#include "game/base/Util.h"
#include "game/race/Objective.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TextPack.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/ChoiceScreen.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/SelectionScreen.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/StatsPages.h"
#include "game/frontend/TrackMap.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"

namespace {

class EventScreensDemoTest : public FrontEndDemoTest {
protected:
    void SetUp() override
    {
        FrontEndDemoTest::SetUp();
        Career::initCareerTables();
        Career::objectiveRecords = ObjectArray::create(Career::kEventCount);
        for (int32_t e = 0; e < Career::kEventCount; ++e)
            Career::objectiveRecords->set(e, BoolArray::create(Career::kObjectivesPerEvent));
        Career::careerMode = 1;
        Career::completedObjectives = 21;
        GameState::frameCount = 0;
    }
    static void setStates(int32_t track, std::initializer_list<int32_t> states)
    {
        int32_t k = 0;
        for (int32_t s : states)
            Career::eventStates->set(track * 6 + k++, static_cast<int8_t>(s));
    }
};

}

TEST_F(EventScreensDemoTest, StatisticsChart)
{
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    StatsPages::statsPage = 0;
    Career::pageAnimCounter = 30;
    StatsPages::paintStatsPage();
    expectGolden("front-stats-chart");
}

TEST_F(EventScreensDemoTest, StatisticsRows)
{
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    StatsPages::statsPage = 1;
    Career::pageAnimCounter = 40;
    StatsPages::paintStatsPage();
    expectGolden("front-stats-rows");
}

TEST_F(EventScreensDemoTest, StatisticsRowLabelsStayAboveTheTrees)
{
    // The labels of the statistics rows stand at x 53 from y 180 down, each row as many lines
    // below the last as its label takes: on every page they end above the trees that the
    // background draws at the bottom left (from y 398 down), so no label is written over them.
    TextPack::loadTextPackEntry(2);
    GameState::gameState = GameState::kStateResults;
    for (int32_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        StatsPages::statsPage = page;
        Career::pageAnimCounter = 60; // every row slid in and counted up
        GameState::currentGraphics->setClip(0, 0, 640, 480);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 10, 0, 0);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
        std::vector<int32_t> background;
        for (int32_t y = 398; y < 480; ++y)
            for (int32_t x = 0; x < 200; ++x)
                background.push_back(pixel(x, y));
        StatsPages::paintStatsPage();
        int32_t written = 0;
        size_t i = 0;
        for (int32_t y = 398; y < 480; ++y)
            for (int32_t x = 0; x < 200; ++x)
                written += pixel(x, y) != background[i++];
        EXPECT_EQ(written, 0) << "pixels of a label over the trees";
    }
}

TEST_F(EventScreensDemoTest, EventSelection)
{
    // Track 0: events 0, 1, 4 and 5 open, 2 and 3 locked; event 2 (threshold 42) selected.
    setStates(0, { 0, 0, 2, 2, 0, 0 });
    for (int32_t j = 0; j < 12; ++j)
        static_cast<BoolArray*>(Career::objectiveRecords->get(0))->set(j, 1);
    Career::objectives = ObjectArray::create(Objective::kClassId, Objective::kCount);
    Career::objectives->set(0, Objective::create(0, 1, 1, 0, 191, false, 0, 0));
    GameState::gameState = GameState::kStateSelection;
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 2;
    EventProgress::currentEvent = 2;
    FrontEndStatics::objectivePage = 0;
    EventProgress::screenFrames = 5;
    SelectionScreen::paintSelectScreen();
    expectGolden("front-event-selection");
}

TEST_F(EventScreensDemoTest, ChoiceScreen)
{
    // Category 0 (three items, the second new) browsed at its taken item; category 2 empty.
    const std::vector<std::vector<int32_t>> items = {
        { 1, 0, 2, 0, 0, 0 }, { 1, 0, 1, 0 }, { 0, 0 }, { 1, 0, 1, 0 }, { 1, 0 }, { 1, 0, 2, 0 },
    };
    ObjectArray* table = ObjectArray::create(6);
    for (size_t c = 0; c < items.size(); ++c) {
        IntArray* row = IntArray::create(static_cast<int32_t>(items[c].size()));
        for (size_t i = 0; i < items[c].size(); ++i)
            row->set(static_cast<int32_t>(i), items[c][i]);
        table->set(static_cast<int32_t>(c), row);
    }
    Career::choiceItems = table;
    Career::riderChoices = IntArray::create(7);
    GameState::setState(GameState::kStateChoice);
    ChoiceScreen::paintChoiceScreen();
    expectGolden("front-choice");
    // Its third item is locked: the padlock on the card and, above it, how such an item opens.
    FrontEndStatics::choiceIndex = 2;
    ChoiceScreen::paintChoiceScreen();
    expectGolden("front-choice-locked");
}

TEST_F(EventScreensDemoTest, TrackMap)
{
    // Track 0 open and selected, track 1 with a new event (the badge), track 2 locked, track 3
    // open.
    setStates(0, { 0, 0, 2, 2, 0, 0 });
    setStates(1, { 0, 3, 2, 2, 2, 2 });
    setStates(2, { 2, 2, 2, 2, 2, 2 });
    setStates(3, { 0, 2, 2, 2, 2, 2 });
    ASSERT_TRUE(openTrackMapWaiting());
    TrackMap::paintTrackMap();
    expectGolden("front-track-map");
}

TEST_F(EventScreensDemoTest, EveryPartOfADrawnIconHitsItsOwnBox)
{
    // The event carousel and the choice screen's category row both draw icon i at
    // (140 + 60 i, 60 - 5 i) and hit-test the 60 x 60 boxes that start at about that point, so a
    // tap on any part of an icon as drawn (its middle and each corner, 4 pixels in) must select
    // that icon. Art centred on the point is hit only in its lower-right quarter.
    Util::staticInit();
    struct Row {
        int32_t sprite;
        std::vector<int32_t> frames;
    };
    const Row rows[] = {
        { 15, { 0, 2, 4, 6, 8, 10, 12, 20 } }, // every event kind and the locked event
        { 8, { 0, 2, 4, 6, 8, 10 } }, // the six categories
    };
    IntArray* bounds = IntArray::create(4);
    for (const Row& row : rows) {
        auto* sprite = static_cast<ASprite*>(LifecycleStatics::sprites->get(row.sprite));
        ASSERT_NE(sprite, nullptr) << "sprite " << row.sprite;
        for (int32_t frame : row.frames) {
            for (int32_t i = 0; i < 6; ++i) {
                sprite->getFrameBounds(bounds, frame, 140 + 60 * i, 60 - 5 * i, 0);
                const int32_t left = bounds->get(0), top = bounds->get(1), right = bounds->get(2), bottom = bounds->get(3);
                ASSERT_GT(right - left, 30) << "sprite " << row.sprite << " frame " << frame << " is an icon";
                const int32_t points[5][2] = { { (left + right) / 2, (top + bottom) / 2 }, { left + 4, top + 4 }, { right - 4, top + 4 },
                    { left + 4, bottom - 4 }, { right - 4, bottom - 4 } };
                for (const auto& p : points) {
                    release(p[0], p[1]);
                    EXPECT_EQ(SelectionScreen::hitTestTouchBoxes(), i)
                        << "sprite " << row.sprite << " frame " << frame << " drawn as icon " << i << ", tap at (" << p[0] << ", " << p[1] << ")";
                    noPointer();
                }
            }
        }
    }
}

TEST_F(EventScreensDemoTest, UpAndDownArrowsAreDrawnInsideTheirTouchBoxes)
{
    // The choice screen's item arrows and the high-score name entry's letter arrows (sprite 5,
    // frames 19/20 up and 25/26 down, plain and lit) at their points, against the boxes that take
    // their taps: the middle of each arrow as drawn lies inside its box.
    struct Case {
        int32_t frames[2];
        int32_t x, y;
        int32_t left, top, right, bottom;
        const char* what;
    };
    const Case cases[] = {
        { { 19, 20 }, 421, 165, 377, 133, 469, 175, "choice screen, previous item" },
        { { 25, 26 }, 421, 303, 377, 306, 469, 348, "choice screen, next item" },
        { { 19, 20 }, 323, 375, 291, 324, 359, 392, "name entry, letter up" },
        { { 25, 26 }, 323, 443, 291, 426, 359, 494, "name entry, letter down" },
    };
    auto* icons = static_cast<ASprite*>(LifecycleStatics::sprites->get(5));
    ASSERT_NE(icons, nullptr);
    IntArray* bounds = IntArray::create(4);
    for (const Case& c : cases) {
        for (int32_t frame : c.frames) {
            icons->getFrameBounds(bounds, frame, c.x, c.y, 0);
            const int32_t mx = (bounds->get(0) + bounds->get(2)) / 2, my = (bounds->get(1) + bounds->get(3)) / 2;
            EXPECT_TRUE(c.left < mx && mx < c.right && c.top <= my && my < c.bottom)
                << c.what << ": frame " << frame << " drawn around (" << mx << ", " << my << ")";
        }
    }
}

TEST_F(EventScreensDemoTest, BonusObjectivePage)
{
    // The event screen's second page: three bonus objectives of a line each, in the page's tight
    // rows (a wrapped row would write its second line over its first; the demo's texts fit a line).
    setStates(0, { 0, 0, 0, 0, 0, 0 });
    Career::objectives = ObjectArray::create(Objective::kClassId, Objective::kCount);
    const char16_t* rows[] = { u"Land a spin and a grab in one jump", u"Ride over 3 kickers", u"Score 1,200 points in one jump" };
    for (int32_t i = 0; i < 3; ++i) {
        Objective* o = Objective::create(0, 1, 1, 0, 191, true, 0, 0);
        o->descriptionText = tolv::newString(std::u16string_view(rows[i]))->toCharArray();
        Career::objectives->set(6 + i, o);
    }
    GameState::gameState = GameState::kStateSelection;
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 0;
    EventProgress::currentEvent = 0;
    FrontEndStatics::objectivePage = 1;
    EventProgress::screenFrames = 5;
    SelectionScreen::paintSelectScreen();
    expectGolden("front-event-bonus");
}
