#pragma once
// The results screen and its pages on the front-end fixture: the career tables, objectives built
// from the race's Objective class, and sprites 8 and 15 (category and event icons) of their own
// colours. The pages are set up by the race states' page set-up and the statistics are the
// statistics pages, as in the game.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/Career.h"
#include "game/race/Objective.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "classlib/io/ProductPaths.h"

#include <filesystem>

class ResultsTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // The career's own saves (unlocking choice items) write a record into the fixture's store.
        Util::saveLength = 1237;
        SaveRecord::saveBuffer = ByteArray::create(1237);
        SaveRecord::defaultSave = ByteArray::create(1267);
        Career::initCareerTables();
        Career::resetHighScores();
        Career::objectives = nullptr;
        Career::objectiveNewFlags = nullptr;
        Career::careerMode = 0;
        Career::resetMenuValues();
        LifecycleStatics::menuSelections = IntArray::create(10);
        SceneSelection::selectedTrack = 0;
        SceneSelection::selectedEventSlot = 0;
        GameState::gameState = GameState::kStateResults;
        GameState::subState = 0;
        Career::resultsPage = 0;
        Career::pageAnimCounter = 0;
        ResultsStatics::pageShake = 0;
        ResultsScreen::totalShown = 0;
        ResultsStatics::nameCursor = 0;
        setConstant(tolv::sc::kEmptyText, u"");
        setConstant(tolv::sc::kDivisorPrefix, u"per ");
        setConstant(tolv::sc::kSameKindSeparator, u" #");
        setConstant(tolv::sc::kPointsSuffix, u" pts");
        setConstant(tolv::sc::kGroupSpace, u" ");
        setConstant(tolv::sc::kSubPackSeparator, u".");
        setConstant(tolv::sc::kListSeparator, u",");
        setConstant(tolv::sc::kMinusSign, u"-");
        installIconSprites();
    }

    void TearDown() override
    {
        FrontEndTest::TearDown();
    }

    static void setConstant(int32_t n, std::u16string_view text) { StaticClass::pool()->set(n, tolv::newString(text)); }

    static uint32_t categoryColour(int32_t frame) { return 0xFF400000u | uint32_t(0x10 * (frame + 1)); }
    static constexpr uint32_t kNewMarkerColour = 0xFF00C0C0;

    // Sprite 8: 12 frames of 8 x 8 squares (two palettes); sprite 15: 26 frames, frame 24 a
    // 4 x 4 square below-right of the origin.
    void installIconSprites()
    {
        using namespace tools::sprite;
        Sprite categories;
        for (int32_t f = 0; f < 12; ++f) {
            categories.modules.push_back(fill(8, 8, categoryColour(f)));
            categories.frames.push_back(frameOf(f));
        }
        slot(8, load(categories));
        Sprite events;
        events.modules = { fill(6, 6, 0xFF808080), fill(4, 4, kNewMarkerColour) };
        for (int32_t f = 0; f < 26; ++f)
            events.frames.push_back(frameOf(f == 24 ? 1 : 0, 10, 10));
        slot(15, load(events));
    }

    // Twelve objectives: kind `kind` with targets descending per tier (objectives 0..2 and 3..5),
    // each with title "N<i>" and the short text of its template; `achieved` and `fresh` (new in
    // this race) by index.
    void makeObjectives(int32_t kind, std::initializer_list<int32_t> targets, std::initializer_list<int32_t> achieved,
                        std::initializer_list<int32_t> fresh)
    {
        ObjectArray* list = ObjectArray::create(12);
        Career::objectives = list;
        BoolArray* flags = BoolArray::create(12);
        Career::objectiveNewFlags = flags;
        std::vector<int32_t> t(targets);
        for (int32_t i = 0; i < 12; ++i) {
            Objective* o = Objective::create(0, kind, i < int32_t(t.size()) ? t[i] : 1, 1, 200, false, i % 3, 0);
            ASSERT_NE(o, nullptr);
            std::string title = "N" + std::to_string(i);
            o->title = tolv::newString(std::u16string_view(std::u16string(title.begin(), title.end())))->toCharArray();
            o->shown = 1;
            list->set(i, o);
        }
        for (int32_t i : achieved) {
            static_cast<Objective*>(list->get(i))->achieved = 1;
            static_cast<Objective*>(list->get(i))->done = 1;
        }
        for (int32_t i : fresh)
            flags->set(i, 1);
    }

    // One frame of the results screen as the state machine runs it.
    void frame(int32_t frameTicks = 205)
    {
        ResultsScreen::paintResultsScreen();
        ResultsScreen::updateResultsScreen(frameTicks);
        noPointer();
    }
    void tap(int32_t x, int32_t y)
    {
        press(x, y);
        frame();
        release(x, y);
        frame();
    }

    // The last text equal to `text` on the picture (the lowest, then the rightmost), or an
    // empty text at (-1, -1) when there is none.
    TextDraw lastDrawOf(const std::string& text)
    {
        std::vector<TextDraw> found = drawsOf(text);
        return found.empty() ? TextDraw { "", -1, -1, -1 } : found.back();
    }
    // x when it lies on the picture, else -1 (what lastDrawOf reads for a text off the picture).
    static int32_t onPicture(int32_t x) { return x >= 0 && x < 640 ? x : -1; }

};
