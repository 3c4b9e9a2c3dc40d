// The statistics pages, the event selection screen and the track map drawn with the demo
// archive's sprites, fonts and texts, each compared with a committed picture (look at them when
// they change: QM_UPDATE_GOLDEN=1 rewrites them).

#include "tests/game/frontend/FrontEndDemoFixture.h"

#include "game/race/Objective.h"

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
        cGame::frameCount = 0;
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
    cGame::gameState = cGame::kStateResults;
    cGame::statsPage = 0;
    Career::pageAnimCounter = 30;
    cGame::paintStatsPage();
    expectGolden("front-stats-chart");
}

TEST_F(EventScreensDemoTest, StatisticsRows)
{
    TextPack::loadTextPackEntry(2);
    cGame::gameState = cGame::kStateResults;
    cGame::statsPage = 1;
    Career::pageAnimCounter = 40;
    cGame::paintStatsPage();
    expectGolden("front-stats-rows");
}

TEST_F(EventScreensDemoTest, EventSelection)
{
    // Track 0: events 0, 1, 4 and 5 open, 2 and 3 locked; event 2 (threshold 42) selected.
    setStates(0, { 0, 0, 2, 2, 0, 0 });
    for (int32_t j = 0; j < 12; ++j)
        static_cast<BoolArray*>(Career::objectiveRecords->get(0))->set(j, 1);
    Career::objectives = ObjectArray::create(Objective::kClassId, Objective::kCount);
    Career::objectives->set(0, Objective::create(0, 1, 1, 0, 191, false, 0, 0));
    cGame::gameState = cGame::kStateSelection;
    cGame::selectedTrack = 0;
    cGame::selectedEventIndex = 2;
    cGame::currentEvent = 2;
    cGame::popupPage = 0;
    cGame::screenFrames = 5;
    cGame::paintSelectScreen();
    expectGolden("front-event-selection");
}

TEST_F(EventScreensDemoTest, TrackMap)
{
    // Track 0 open and selected, track 1 with a new event (the badge), track 2 locked, track 3
    // open.
    setStates(0, { 0, 0, 2, 2, 0, 0 });
    setStates(1, { 0, 3, 2, 2, 2, 2 });
    setStates(2, { 2, 2, 2, 2, 2, 2 });
    setStates(3, { 0, 2, 2, 2, 2, 2 });
    cGame::mapIntroKey = 1;
    cGame::mapIntroSeen = 1;
    cGame::setState(cGame::kStateTrackMap);
    for (int i = 0; i < 8 && cGame::subState != TrackMap::kStepWaiting; ++i)
        cGame::updateTrackMap();
    ASSERT_EQ(cGame::subState, TrackMap::kStepWaiting);
    cGame::screenFrames = 30;
    cGame::paintTrackMap();
    expectGolden("front-track-map");
}
