// The front-end screens drawn with the demo archive's sprites, fonts and front-end texts, each
// compared with a committed picture (look at them when they change: QM_UPDATE_GOLDEN=1 rewrites
// them): the title, the main menu, options, help, credits, a loading screen and the sound
// question.

#include "tests/game/frontend/FrontEndDemoFixture.h"

#include "game/base/TableBuilders.h"
#include "game/race/Objective.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/TextPack.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/CreditsScreen.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/StatsPages.h"
#include "game/frontend/TextBoxes.h"
#include "game/machine/RaceStates.h"
#include "game/sprites/GameText.h"

TEST_F(FrontEndDemoTest, TitleScreen)
{
    ScreenFurniture::paintSpriteFrame(2, 0, 0, 480);
    ScreenFurniture::paintSpriteFrame(3, 0, 0, 0);
    ScreenFurniture::selectFontPalette(1, 2);
    GameText::drawCharsFont(ScreenFurniture::textChars(2), 1, 320, 455, 33);
    expectGolden("front-title");
}

// The nine items the demo shows (its promotion has something to offer and a direct link), the
// third pressed, in the frame that first paints the snow bank over the menu's bottom.
TEST_F(FrontEndDemoTest, MainMenu)
{
    openMainMenu(true);
    IntArray* points = FrontEndStatics::mainMenuPoints;
    ASSERT_NE(points, nullptr);
    ASSERT_GE(points->count(), 18);
    for (int32_t i = 0; i < 9; ++i)
        ASSERT_TRUE(MainMenu::isMenuItemEnabled(i)) << "item " << i;
    press(points->get(4), points->get(5));
    MainMenu::runMainMenu(MainMenu::mainMenuInput());
    expectGolden("front-main-menu");
}

TEST_F(FrontEndDemoTest, Options)
{
    Util::saveLength = 1237;
    SaveRecord::saveBuffer = ByteArray::create(1237);
    SaveRecord::defaultSave = ByteArray::create(1267);
    SaveRecord::saveBuffer->set(5, 1);
    SaveRecord::effectsOn = 1;
    GameState::setState(GameState::kStateOptions);
    OptionsScreen::updateOptions();
    OptionsScreen::paintOptions();
    expectGolden("front-options");
}

TEST_F(FrontEndDemoTest, Help)
{
    openHelp();
    // Page 7: the controls, in icon lines.
    for (int i = 0; i < 6; ++i) {
        release(565, 53);
        HelpScreen::handleMenuTouch();
    }
    noPointer();
    HelpScreen::paintDescription();
    expectGolden("front-help");
}

TEST_F(FrontEndDemoTest, Credits)
{
    GameState::setState(GameState::kStateCredits);
    FrontEndStatics::creditsScroll = 250;
    FrontEndStatics::versionChars = tolv::newString(std::u16string_view(u"1.0"))->toCharArray();
    CreditsScreen::paintScreen17();
    expectGolden("front-credits");
}

TEST_F(FrontEndDemoTest, Loading)
{
    GameState::gameState = GameState::kStateFrontEndLoad;
    GameState::returnState = GameState::kStateMainMenu;
    FrontEndStatics::loadingTitle = tolv::newString(std::u16string_view(u"Loading"))->toCharArray();
    // The race set-up wraps the description with the front-end texts; the level load then has
    // the race texts, whose tips it shows.
    GameState::gameState = GameState::kStateRaceSetup;
    TextBoxes::loadDescription(0);
    TextPack::loadTextPackEntry(2);
    LoadingScreen::nextLoadingTip();
    GameState::gameState = GameState::kStateLevelLoad;
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    LoadingScreen::paintLoadingBackground(0, 452);
    LoadingScreen::paintLoadingBar(0, 452, 120, 348);
    expectGolden("front-loading");
}

TEST_F(FrontEndDemoTest, SoundQuestion)
{
    GameState::gameState = GameState::kStateSoundQuestion;
    MessageBox::openMessageBox(ScreenFurniture::textChars(79), 0, -1);
    for (int i = 0; i < 8; ++i) {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        MessageBox::paintMessageScreen();
    }
    expectGolden("front-sound-question");
}

TEST_F(ResultsDemoTest, ScoreBreakdown)
{
    Career::scoreRows = game_tables::rows({ { 129, 8420, 0, 0 }, { 130, 1275, 10, 1 }, { 131, 4320, 1000, 2 }, { 132, -350, 0, 0 } });
    Career::raceScore = 13675;
    GameState::subState = 5;
    Career::pageAnimCounter = 90;
    paintFrames(0, 0);
    expectGolden("results-breakdown");
}

TEST_F(ResultsDemoTest, ObjectivePage)
{
    // Three score objectives of the first group; the easiest won before, the middle one in this
    // race, its medal stamped.
    ObjectArray* list = ObjectArray::create(12);
    Career::objectives = list;
    Career::objectiveNewFlags = BoolArray::create(12);
    const int32_t targets[3] = { 22000, 15000, 10000 };
    for (int32_t i = 0; i < 12; ++i) {
        Objective* o = Objective::create(0, 3, targets[i % 3], 1, 200, false, i % 3, 0);
        o->title = ScreenFurniture::textChars(201);
        o->shown = 1;
        list->set(i, o);
    }
    for (int32_t i : { 1, 2 }) {
        static_cast<Objective*>(list->get(i))->achieved = 1;
        static_cast<Objective*>(list->get(i))->done = 1;
    }
    Career::objectiveNewFlags->set(1, 1);
    ResultsScreen::objectiveValue = 17450;
    // 14 before the race, 15 after it.
    Career::completedObjectives = 15;
    Career::tallyTotal = 14;
    ResultsScreen::totalShown = 14;
    Career::pageFirstObjective = 0;
    Career::pageAnimCounter = 0;
    GameState::subState = 6;
    Career::resultsPage = 0;
    paintFrames(0, 80);
    expectGolden("results-objectives");
}

TEST_F(ResultsDemoTest, ObjectiveCountUnderTheLastPage)
{
    // The last objective page of an event whose objectives are all times after a race that
    // completed two objectives: the count reads as a number, clear of the star after it.
    ObjectArray* list = ObjectArray::create(12);
    Career::objectives = list;
    Career::objectiveNewFlags = BoolArray::create(12);
    for (int32_t i = 0; i < 12; ++i) {
        Objective* o = Objective::create(0, 2, 48000, 2, 197, false, i % 3, 0);
        o->shown = 1;
        list->set(i, o);
    }
    ObjectArray* texts = ObjectArray::create(6);
    texts->set(3, tolv::newString(std::u16string_view(u"Finish without a fall")));
    Career::pageTexts = texts;
    Career::pageRows = game_tables::rows({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 1, 1 }, { 0, 0 }, { 0, 0 } });
    Career::pendingStamps = 0;
    Career::tallyBase = 7;
    Career::completedObjectives = 9;
    Career::tallyTotal = 9;
    ResultsScreen::totalShown = 9;
    GameState::subState = 6;
    Career::resultsPage = 3;
    Career::pageAnimCounter = 0;
    paintFrames(0, 24);
    expectGolden("results-objective-count");
}

TEST_F(ResultsDemoTest, StatisticsChart)
{
    // The chart after a race of style tricks only: one bar up, three at zero, each bar named by
    // its icon.
    auto* rows = static_cast<ObjectArray*>(Career::statsTable->get(0));
    const int32_t values[4] = { 3500, 0, 0, 0 };
    for (int32_t r = 1; r <= 4; ++r)
        static_cast<IntArray*>(rows->get(r))->set(1, values[r - 1]);
    GameState::subState = 9;
    StatsPages::openStatsPage();
    paintFrames(0, 30);
    expectGolden("results-statistics-chart");
}

TEST_F(ResultsDemoTest, UnlockCard)
{
    Career::tallyBase = 0;
    Career::completedObjectives = 7;
    GameState::subState = 6;
    Career::resultsPage = 4;
    Career::pageAnimCounter = 0;
    paintFrames(0, 20);
    expectGolden("results-unlock");
}

TEST_F(ResultsDemoTest, NewChoicesRow)
{
    // Three categories with a new choice, side by side at the page's step, each with its marker.
    Career::newItemFlags = BoolArray::create(6);
    for (int32_t c : { 2, 3, 4 })
        Career::newItemFlags->set(c, 1);
    Career::newItemCategories = 3;
    GameState::subState = 6;
    Career::resultsPage = 5;
    Career::pageAnimCounter = 0;
    paintFrames(0, 20);
    expectGolden("results-new-choices");
}

TEST_F(ResultsDemoTest, HighScoreNameEntry)
{
    Career::raceScore = 3600;
    Career::lastName = ByteArray::fillVarargs({ 'S', 'K', '?' });
    ResultsScreen::placeScore();
    ResultsStatics::nameCursor = 2;
    GameState::subState = 6;
    Career::resultsPage = 7;
    paintFrames(0, 20);
    expectGolden("results-highscores");
}
