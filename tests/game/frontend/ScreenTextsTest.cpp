// The archive check (tools::textsRead) knows every text the screens draw. Each screen is drawn
// twice by the game's own code over the demo archive: once with the whole text table loaded and
// once with that table cut down to the texts the check names for it. A text the screen reads that
// the check does not know is gone from the second picture, so the two differ; the check would then
// let an archive through that shows the "TAG#id" placeholder or nothing in that place.

#include "tests/game/frontend/FrontEndDemoFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/TextPack.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/EventProgress.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/SelectionScreen.h"
#include "game/frontend/StatsPages.h"
#include "game/frontend/TextBoxes.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "tools/builder/GameReads.h"

#include <algorithm>
#include <functional>

namespace {

class ScreenTextsTest : public FrontEndDemoTest {
protected:
    void SetUp() override
    {
        FrontEndDemoTest::SetUp();
        Career::initCareerTables();
        GameTables::initObjectiveTables();
        Career::objectiveRecords = ObjectArray::create(Career::kEventCount);
        for (int32_t e = 0; e < Career::kEventCount; ++e)
            Career::objectiveRecords->set(e, BoolArray::create(Career::kObjectivesPerEvent));
        Career::careerMode = 1;
        Career::completedObjectives = 4;
        // Track 0: events 0, 1, 4 and 5 open, 2 and 3 locked.
        const int8_t states[6] = { 0, 0, 2, 2, 0, 0 };
        for (int32_t k = 0; k < 6; ++k)
            Career::eventStates->set(k, states[k]);
        SceneSelection::selectedTrack = 0;
        // The objectives of event 0, made as the selection screen makes them (with the front-end
        // texts), the first goal and two bonus objectives won.
        ObjectiveSetup::setupEventObjectives(0);
        ASSERT_NE(Career::objectives, nullptr);
        for (int32_t i : { 0, 6, 7 })
            if (auto* o = static_cast<Objective*>(Career::objectives->get(i)))
                o->achieved = 1;
    }

    static bool checked(int32_t table, int32_t id)
    {
        for (const tools::TextRead& read : tools::textsRead())
            if (read.table == table && read.first <= id && id <= read.last)
                return true;
        return false;
    }

    // The screen's picture with text table `table` loaded, whole or cut to the checked texts.
    std::vector<int32_t> picture(int32_t table, bool cut, const std::function<void()>& paint)
    {
        TextPack::loadTextPackEntry(table);
        if (cut) {
            ObjectArray* cache = TextPack::textCache;
            for (int32_t id = 0; cache && id < cache->count(); ++id)
                if (!checked(table, id))
                    cache->set(id, nullptr);
        }
        blankScreen();
        paint();
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        return pixelsOf(m_backBuffer);
    }
};

}

TEST_F(ScreenTextsTest, EveryTextAScreenDrawsIsOneTheArchiveCheckKnows)
{
    const auto selection = [](int32_t event, int32_t page) {
        return [=] {
            GameState::gameState = GameState::kStateSelection;
            SceneSelection::selectedEventSlot = event;
            EventProgress::currentEvent = event;
            FrontEndStatics::objectivePage = page;
            EventProgress::screenFrames = 5;
            SelectionScreen::paintSelectScreen();
        };
    };
    const auto objectivesPopup = [](int32_t page) {
        return [=] {
            GameState::gameState = GameState::kStateObjectivesPopup;
            FrontEndStatics::objectivePage = page;
            TextBoxes::paintTextBoxArrows();
        };
    };
    struct Screen {
        const char* name;
        int32_t table;
        std::function<void()> paint;
    } screens[] = {
        { "event selection, goals", 1, selection(0, 0) },
        { "event selection, bonus objectives", 1, selection(0, 1) },
        { "event selection, a locked event", 1, selection(2, 0) },
        { "main menu", 1,
          [] {
              GameState::setState(GameState::kStateMainMenu);
              MainMenu::runMainMenu(MainMenu::mainMenuInput());
              MainMenu::runMainMenu(MainMenu::mainMenuInput());
          } },
        { "options", 1,
          [] {
              GameState::setState(GameState::kStateOptions);
              OptionsScreen::paintOptions();
          } },
        { "career loading screen", 2,
          [] {
              GameState::gameState = GameState::kStateLevelLoad;
              LoadingScreen::paintTextScreen();
          } },
        { "pause menu's objectives, goals", 2, objectivesPopup(0) },
        { "pause menu's objectives, bonus objectives", 2, objectivesPopup(1) },
        { "statistics", 2,
          [] {
              GameState::gameState = GameState::kStateResults;
              StatsPages::statsPage = 1;
              Career::pageAnimCounter = 40;
              StatsPages::paintStatsPage();
          } },
    };
    for (const Screen& screen : screens) {
        const std::vector<int32_t> whole = picture(screen.table, false, screen.paint);
        const std::vector<int32_t> cut = picture(screen.table, true, screen.paint);
        ASSERT_NE(std::count(whole.begin(), whole.end(), whole.front()), static_cast<std::ptrdiff_t>(whole.size()))
            << screen.name << " drew nothing";
        EXPECT_TRUE(whole == cut) << screen.name << ": it draws a text of table " << screen.table
                                  << " that the archive check does not name";
    }
}
