// The game's static tables after start-up: what is computed, the shapes the readers rely on,
// and the rules the career tables follow. No literal table is restated here.

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/data/SceneSelection.h"
#include "game/base/TextPack.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/StringConstants.h"
#include "tests/runtime/RuntimeFixture.h"

#include <map>
#include <set>

using game_tables::intAt;
using game_tables::rowOf;

namespace {

// Every row of the table has the length.
bool rowsOfLength(ObjectArray* table, int32_t rows, int32_t length)
{
    if (!table || table->count() != rows)
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        IntArray* row = rowOf(table, r);
        if (!row || row->count() != length)
            return false;
    }
    return true;
}

}

using GameTablesTest = RuntimeTest;

TEST_F(GameTablesTest, ComputedValuesAndTheBackBuffer)
{
    IntArray* gauge = GameTables::hudGaugeSteps;
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->get(0), 1024);
    EXPECT_EQ(gauge->get(1), 4096);
    EXPECT_EQ(gauge->get(2), 819);
    javax_microedition_lcdui_Image* image = GameTables::backBufferImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 480);
    EXPECT_NE(GameTables::backBufferGraphics, nullptr);
    // Start values the initialiser gives to statics that other parts own, as cGame reads them.
    EXPECT_EQ(LifecycleStatics::screenWidth, 640);
    EXPECT_EQ(LifecycleStatics::screenHeight, 480);
    EXPECT_EQ(KeyInput::lastKeyCode, -9999);
    EXPECT_EQ(KeyInput::lastReleasedKeyCode, -9999);
    EXPECT_EQ(KeyInput::lastPressedKey, -1);
    EXPECT_EQ(SoundSettings::shakeSign, 1);
    EXPECT_EQ(SceneSelection::fixedConditions, 1);
    // The scalars that start other than 0 (a sample of each type) and a zeroed one.
    EXPECT_EQ(GameTables::progressExists, 1);
    EXPECT_EQ(GameTables::pathValueB, 122880);
    EXPECT_EQ(TextPack::textEncoding, StaticClass::stringConstant(tolv::sc::kTextEncoding));
}

TEST_F(GameTablesTest, TableShapesTheReadersIndex)
{
    struct Case {
        const char* name;
        ObjectArray* table;
        int32_t rows;
        int32_t length;
    };
    const Case cases[] = {
        { "trackSkyColours", GameTables::trackSkyColours, 4, 4 },
        { "routeLightingVariants", GameTables::routeLightingVariants, 4, 6 },
        { "routeTableB", GameTables::routeTableB, 4, 6 },
        { "weatherColours", GameTables::weatherColours, 4, 3 },
        { "particleRows", GameTables::particleRows, 5, 2 },
        { "loadingHintIds", GameTables::loadingHintIds, 7, 2 },
        { "loadingTips", GameTables::loadingTips, 7, 2 },
        { "trickAxes", GameTables::trickAxes, 23, 2 },
        { "trickScores", GameTables::trickScores, 23, 3 },
        { "trickHistory", GameTables::trickHistory, 30, 2 },
        { "objectiveKinds", GameTables::objectiveKinds, 36, 5 },
        { "eventGoals", GameTables::eventGoals, 48, 7 },
        { "eventObjectives", GameTables::eventObjectives, 144, 6 },
        { "events", Career::events, 24, 4 },
        { "choiceItems", Career::choiceItems, 6, 12 },
        { "scoreRows", Career::scoreRows, 4, 4 },
        { "pageRows", Career::pageRows, 6, 2 },
        { "defaultHighScores", Career::defaultHighScores, 24, 5 },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rowsOfLength(c.table, c.rows, c.length)) << c.name;
    EXPECT_EQ(GameTables::trickKeysA->count(), 23);
    EXPECT_EQ(GameTables::trickAnims->count(), 23);
    EXPECT_EQ(GameTables::raceOverlaySets->count(), 8);
    EXPECT_EQ(GameTables::objectiveGroups->count(), 13);
    // The description lines start as an int[10] of zeros.
    Object* lines = GameTables::descriptionLines;
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->classId, IntArray::kClassId);
    auto* zeros = static_cast<IntArray*>(lines);
    ASSERT_EQ(zeros->count(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(zeros->get(i), 0);
    auto* hints = static_cast<ObjectArray*>(GameTables::loadingHints->get(6));
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->count(), 2);
    EXPECT_EQ(GameTables::mainMenuItemCount, GameTables::mainMenuTexts->count());
    EXPECT_EQ(GameTables::loadingTipCount, GameTables::loadingTips->count());
    // Every overlay set indexes a (dx, dy, sprite) triple of the offsets.
    for (int32_t s = 0; s < GameTables::raceOverlaySets->count(); ++s) {
        IntArray* set = rowOf(GameTables::raceOverlaySets, s);
        for (int32_t i = 0; i < set->count(); ++i)
            EXPECT_LT(3 * set->get(i) + 2, GameTables::raceOverlayOffsets->count());
    }
    // Each stats section: a two-value header, then rows of four.
    for (int32_t s = 0; s < 4; ++s) {
        auto* section = static_cast<ObjectArray*>(Career::statsTable->get(s));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(rowOf(section, 0)->count(), 2);
        for (int32_t r = 1; r < section->count(); ++r)
            EXPECT_EQ(rowOf(section, r)->count(), 4);
    }
}

TEST_F(GameTablesTest, EventObjectiveRowsFollowTheCareerKinds)
{
    ObjectArray* rows = GameTables::eventObjectives;
    std::map<int32_t, int32_t> kinds;
    for (int32_t r = 0; r < GameTables::kEventObjectiveRows; ++r) {
        IntArray* row = rowOf(rows, r);
        ++kinds[row->get(0)];
        int32_t text = row->get(5);
        EXPECT_TRUE(text == -1 || (text >= 223 && text <= 263)) << "row " << r << " text " << text;
        ASSERT_LT(row->get(0), GameTables::objectiveKinds->count()) << r;
        // No row names an item group; the count is what the objective asks for.
        EXPECT_EQ(row->get(1), -1) << r;
        EXPECT_GT(row->get(3), 0) << r;
    }
    EXPECT_EQ(kinds, (std::map<int32_t, int32_t> { { 7, 44 }, { 8, 23 }, { 18, 18 }, { 4, 17 }, { 11, 13 }, { 13, 8 }, { 31, 7 },
                                                   { 32, 5 }, { 34, 5 }, { 12, 4 } }));
    // The first event's two-spin and two-tail-grab sequences have texts of their own.
    EXPECT_EQ(intAt(rows, 3, 5), 262);
    EXPECT_EQ(intAt(rows, 4, 5), 223);
    // Goals are trick score, final score, style moves, place, time or rail points (on its own
    // parameter 2); none is an item list.
    const std::set<int32_t> goalKinds = { 1, 2, 3, 5, 33, 35 };
    for (int32_t r = 0; r < 2 * Career::kEventCount; ++r) {
        const int32_t kind = intAt(GameTables::eventGoals, r, 0);
        EXPECT_TRUE(goalKinds.count(kind)) << "goal row " << r << " kind " << kind;
        EXPECT_EQ(intAt(GameTables::eventGoals, r, 1), -1) << r;
        EXPECT_EQ(intAt(GameTables::eventGoals, r, 2), kind == 5 ? 2 : -1) << r;
    }
    // Trick objectives name a trick by its name text.
    std::set<int32_t> trickTexts;
    for (int32_t t = 0; t < GameTables::kTrickCount; ++t)
        trickTexts.insert(intAt(GameTables::trickScores, t, 0));
    for (int32_t r = 0; r < GameTables::kEventObjectiveRows; ++r) {
        if (intAt(rows, r, 0) == 7) {
            EXPECT_TRUE(trickTexts.count(intAt(rows, r, 2))) << r;
        }
    }
}

TEST_F(GameTablesTest, CareerTablesFollowTheirRules)
{
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        EXPECT_EQ(6 * intAt(Career::events, e, 0) + intAt(Career::events, e, 1), e);
        // Only the sixth event of the first three tracks races against the riders: a quick race,
        // which picks one of a track's first five events, is ridden alone.
        EXPECT_EQ(intAt(Career::events, e, 3) == 4, e % 6 == 5 && e < 18) << e;
        bool open = e == 0 || e == 18;
        EXPECT_EQ(Career::eventStates->get(e), open ? Career::kEventOpen : Career::kEventLocked) << e;
        EXPECT_EQ(Career::unlockThresholds->get(e) == 0, open) << "only the open events need nothing: " << e;
        auto* names = static_cast<ObjectArray*>(Career::defaultHighScoreNames->get(e));
        ASSERT_EQ(names->count(), 6);
        for (int32_t s = 0; s < 6; ++s) {
            auto* name = static_cast<ByteArray*>(names->get(s));
            ASSERT_EQ(name->count(), 3);
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(name->get(k), 'A' + s);
        }
        IntArray* scores = rowOf(Career::defaultHighScores, e);
        for (int32_t s = 1; s < 5; ++s)
            EXPECT_GT(scores->get(s - 1), scores->get(s)) << "descending";
    }
    // Choice 0 of every category is free and available; the others wait for an event.
    for (int32_t c = 0; c < Career::kChoiceCategories; ++c) {
        EXPECT_EQ(intAt(Career::choiceItems, c, 0), Career::kChoiceAvailable);
        EXPECT_EQ(intAt(Career::choiceItems, c, 1), -1);
        for (int32_t k = 1; k < 6; ++k) {
            EXPECT_EQ(intAt(Career::choiceItems, c, 2 * k), Career::kChoiceLocked);
            int32_t event = intAt(Career::choiceItems, c, 2 * k + 1);
            EXPECT_TRUE(event >= 0 && event < Career::kEventCount);
        }
    }
    EXPECT_EQ(Career::riderChoices->count(), 7);
    EXPECT_EQ(Career::raceStats->count(), 15);
    EXPECT_EQ(Career::menuValues->count(), 16);
    EXPECT_EQ(SaveRecord::saveBuffer->count(), 0);
}
