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
    // A null table and a table with the wrong row count both fail here, so a missing table is
    // reported under its case name instead of being dereferenced.
    if (!table || table->count() != rows)
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        // A null row fails the check too; with zero rows and an empty, non-null table the loop
        // never runs and the shape counts as matching.
        IntArray* row = rowOf(table, r);
        if (!row || row->count() != length)
            return false;
    }
    // Example: rowsOfLength(weatherColours, 4, 3) holds only when there are exactly four rows and
    // every one of them is an int[] of three.
    return true;
}

}

using GameTablesTest = RuntimeTest;

// Checks values that start-up works out or assigns, rather than copies from a literal list, along
// with the 640 by 480 back buffer the game draws into.
TEST_F(GameTablesTest, ComputedValuesAndTheBackBuffer)
{
    // Only indices 0 to 2 are read, so the gauge array must hold at least three steps.
    IntArray* gauge = GameTables::hudGaugeSteps;
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->get(0), 1024);
    EXPECT_EQ(gauge->get(1), 4096);
    EXPECT_EQ(gauge->get(2), 819);
    // The back buffer's size matches the screenWidth and screenHeight checked below, so a frame
    // drawn off-screen covers the whole screen.
    javax_microedition_lcdui_Image* image = GameTables::backBufferImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 480);
    // Only the presence of the buffer's Graphics is checked; what it draws is not.
    EXPECT_NE(GameTables::backBufferGraphics, nullptr);
    // Start values the initialiser gives to statics that other parts own, as cGame reads them.
    EXPECT_EQ(LifecycleStatics::screenWidth, 640);
    EXPECT_EQ(LifecycleStatics::screenHeight, 480);
    // Both key-code statics start at -9999, which differs from the -1 that lastPressedKey starts
    // at on the next line.
    EXPECT_EQ(KeyInput::lastKeyCode, -9999);
    EXPECT_EQ(KeyInput::lastReleasedKeyCode, -9999);
    EXPECT_EQ(KeyInput::lastPressedKey, -1);
    EXPECT_EQ(SoundSettings::shakeSign, 1);
    EXPECT_EQ(SceneSelection::fixedConditions, 1);
    // The scalars that start other than 0 (a sample of each type) and a zeroed one.
    EXPECT_EQ(GameTables::progressExists, 1);
    EXPECT_EQ(GameTables::pathValueB, 122880);
    // The comparison is against whatever StaticClass::stringConstant returns for kTextEncoding, so
    // the test does not restate the encoding itself.
    EXPECT_EQ(TextPack::textEncoding, StaticClass::stringConstant(tolv::sc::kTextEncoding));
}

// Checks the row counts and row lengths that code reading these tables indexes by, with no table
// values involved.
TEST_F(GameTablesTest, TableShapesTheReadersIndex)
{
    // The name is streamed into the failure message, because an EXPECT inside a loop would
    // otherwise not say which table failed.
    struct Case {
        const char* name;
        ObjectArray* table;
        int32_t rows;
        int32_t length;
    };
    // Rows follow the career size. For example, eventGoals has 48 rows, which is two per event for
    // the 24 events, and eventObjectives has 144 rows, six per event.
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
        { "comboTricks", GameTables::comboTricks, 30, 2 },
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
    // These four tables hold 23, 23, 8 and 13 entries whose rows differ in length, so only the
    // entry count is checked here; their flattened values are compared later.
    EXPECT_EQ(GameTables::trickKeysA->count(), 23);
    EXPECT_EQ(GameTables::trickAnims->count(), 23);
    EXPECT_EQ(GameTables::raceOverlaySets->count(), 8);
    EXPECT_EQ(GameTables::objectiveGroups->count(), 13);
    // The description lines start as an int[10] of zeros.
    Object* lines = GameTables::descriptionLines;
    // descriptionLines is typed as Object*, so its class id is asserted first; the static_cast on
    // the next lines is only valid once that check has passed.
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->classId, IntArray::kClassId);
    auto* zeros = static_cast<IntArray*>(lines);
    ASSERT_EQ(zeros->count(), 10);
    // The loop needs the count of 10 asserted above, otherwise get(i) would read past the end.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(zeros->get(i), 0);
    // Only the seventh (last) loading-hint entry is checked; it must itself be an Object[] of two,
    // matching the seven two-column rows of loadingHintIds.
    auto* hints = static_cast<ObjectArray*>(GameTables::loadingHints->get(6));
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->count(), 2);
    // The stored counts must follow the tables they describe; the scalars test pins them at 9 and
    // 7.
    EXPECT_EQ(GameTables::mainMenuItemCount, GameTables::mainMenuTexts->count());
    EXPECT_EQ(GameTables::loadingTipCount, GameTables::loadingTips->count());
    // Every overlay set indexes a (dx, dy, sprite) triple of the offsets.
    for (int32_t s = 0; s < GameTables::raceOverlaySets->count(); ++s) {
        // Set entry i selects offsets 3i to 3i+2. raceOverlayOffsets has 27 ints, which is nine
        // triples, so the highest allowed index is 8: 3×8+2 = 26 < 27.
        IntArray* set = rowOf(GameTables::raceOverlaySets, s);
        for (int32_t i = 0; i < set->count(); ++i)
            EXPECT_LT(3 * set->get(i) + 2, GameTables::raceOverlayOffsets->count());
    }
    // Each stats section: a two-value header, then rows of four.
    for (int32_t s = 0; s < 4; ++s) {
        // statsTable is four Object[] sections. Row 0 of each section is a two-int header, and the
        // loop below starts at row 1 so that the header is skipped.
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
    // The map counts how many objective rows use each kind, which is the int in column 0.
    std::map<int32_t, int32_t> kinds;
    for (int32_t r = 0; r < GameTables::kEventObjectiveRows; ++r) {
        IntArray* row = rowOf(rows, r);
        ++kinds[row->get(0)];
        // Column 5 is a text id: either -1 (no text) or a value from 223 to 263.
        int32_t text = row->get(5);
        EXPECT_TRUE(text == -1 || (text >= 223 && text <= 263)) << "row " << r << " text " << text;
        // This is an ASSERT, because the kind indexes objectiveKinds (36 rows) and an out-of-range
        // value should stop the test before later checks rely on it.
        ASSERT_LT(row->get(0), GameTables::objectiveKinds->count()) << r;
        // No row names an item group; the count is what the objective asks for.
        EXPECT_EQ(row->get(1), -1) << r;
        // Column 3, the amount the objective asks for, is never zero or negative.
        EXPECT_GT(row->get(3), 0) << r;
    }
    // The counts add up to 44+23+18+17+13+8+7+5+5+4 = 144, so every row is accounted for and these
    // ten kinds are the only ones used.
    EXPECT_EQ(kinds, (std::map<int32_t, int32_t> { { 7, 44 }, { 8, 23 }, { 18, 18 }, { 4, 17 }, { 11, 13 }, { 13, 8 }, { 31, 7 },
                                                   { 32, 5 }, { 34, 5 }, { 12, 4 } }));
    // The first event's two-spin and two-tail-grab sequences have texts of their own.
    EXPECT_EQ(intAt(rows, 3, 5), 262);
    EXPECT_EQ(intAt(rows, 4, 5), 223);
    // Goals are trick score, final score, style moves, place, time or rail points (on its own
    // parameter 2); none is an item list.
    const std::set<int32_t> goalKinds = { 1, 2, 3, 5, 33, 35 };
    // eventGoals holds two rows per event. Column 2 is 2 only on a kind-5 row, as in the pair
    // ending "5, -1, 2, 8000, 5000, 4000, 209"; on every other row it is -1.
    for (int32_t r = 0; r < 2 * Career::kEventCount; ++r) {
        const int32_t kind = intAt(GameTables::eventGoals, r, 0);
        EXPECT_TRUE(goalKinds.count(kind)) << "goal row " << r << " kind " << kind;
        EXPECT_EQ(intAt(GameTables::eventGoals, r, 1), -1) << r;
        EXPECT_EQ(intAt(GameTables::eventGoals, r, 2), kind == 5 ? 2 : -1) << r;
    }
    // Trick objectives name a trick by its name text.
    std::set<int32_t> trickTexts;
    // The trick set is made from column 0 of trickScores (85, 84, 86 and so on); kind-7 objectives
    // must name one of these in their column 2.
    for (int32_t t = 0; t < GameTables::kTrickCount; ++t)
        trickTexts.insert(intAt(GameTables::trickScores, t, 0));
    for (int32_t r = 0; r < GameTables::kEventObjectiveRows; ++r) {
        // Only kind-7 rows are checked; the other kinds use column 2 for other things or leave it
        // at -1.
        if (intAt(rows, r, 0) == 7) {
            EXPECT_TRUE(trickTexts.count(intAt(rows, r, 2))) << r;
        }
    }
}

// Checks the rules that relate the career tables to each other, event by event and choice by
// choice.
TEST_F(GameTablesTest, CareerTablesFollowTheirRules)
{
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        // Column 0 is the track and column 1 the slot within it. Example: event 13 is row (2, 1),
        // and 6×2+1 = 13.
        EXPECT_EQ(6 * intAt(Career::events, e, 0) + intAt(Career::events, e, 1), e);
        // Only the sixth event of the first three tracks races against the riders: a quick race,
        // which picks one of a track's first five events, is ridden alone.
        EXPECT_EQ(intAt(Career::events, e, 3) == 4, e % 6 == 5 && e < 18) << e;
        // Events 0 and 18 start open; they are the first event of track 0 and of track 3.
        bool open = e == 0 || e == 18;
        // Every other event starts in the locked state.
        EXPECT_EQ(Career::eventStates->get(e), open ? Career::kEventOpen : Career::kEventLocked) << e;
        // A threshold of 0 must match an open event exactly, in both directions: each open event
        // has 0, and each locked event has more.
        EXPECT_EQ(Career::unlockThresholds->get(e) == 0, open) << "only the open events need nothing: " << e;
        // Each event has six default names of three bytes each, and name s is the letter 'A'+s
        // repeated, so entry 5 is three 'F's.
        auto* names = static_cast<ObjectArray*>(Career::defaultHighScoreNames->get(e));
        ASSERT_EQ(names->count(), 6);
        for (int32_t s = 0; s < 6; ++s) {
            auto* name = static_cast<ByteArray*>(names->get(s));
            ASSERT_EQ(name->count(), 3);
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(name->get(k), 'A' + s);
        }
        IntArray* scores = rowOf(Career::defaultHighScores, e);
        // Each default score must be strictly greater than the one after it, so equal neighbours
        // fail as well.
        for (int32_t s = 1; s < 5; ++s)
            EXPECT_GT(scores->get(s - 1), scores->get(s)) << "descending";
    }
    // Choice 0 of every category is free and available; the others wait for an event.
    for (int32_t c = 0; c < Career::kChoiceCategories; ++c) {
        // A choice row holds six (state, event) pairs in its 12 columns. Pair 0 is available and
        // has no unlocking event (-1).
        EXPECT_EQ(intAt(Career::choiceItems, c, 0), Career::kChoiceAvailable);
        EXPECT_EQ(intAt(Career::choiceItems, c, 1), -1);
        for (int32_t k = 1; k < 6; ++k) {
            // Pairs 1 to 5 start locked; column 2k+1 holds the event that unlocks them.
            EXPECT_EQ(intAt(Career::choiceItems, c, 2 * k), Career::kChoiceLocked);
            int32_t event = intAt(Career::choiceItems, c, 2 * k + 1);
            // The unlocking event must be a valid event index from 0 to 23.
            EXPECT_TRUE(event >= 0 && event < Career::kEventCount);
        }
    }
    EXPECT_EQ(Career::riderChoices->count(), 7);
    EXPECT_EQ(Career::raceStats->count(), 15);
    EXPECT_EQ(Career::menuValues->count(), 16);
    // The save buffer starts with zero bytes until something is saved.
    EXPECT_EQ(SaveRecord::saveBuffer->count(), 0);
}

namespace {

// Every int of a table, rows in order (an int[] as it stands, an Object[] of int[] row by row).
std::vector<int32_t> flat(Object* table)
{
    std::vector<int32_t> out;
    // A null table flattens to an empty vector, so it fails against any expected list that is not
    // empty.
    if (!table)
        return out;
    // An int[] is recognised by its class id; anything else is treated as an Object[] and
    // flattened recursively, so two-level tables like statsTable come out section by section, row
    // by row.
    if (table->classId == IntArray::kClassId) {
        auto* ints = static_cast<IntArray*>(table);
        for (int32_t i = 0; i < ints->count(); ++i)
            out.push_back(ints->get(i));
        return out;
    }
    auto* rows = static_cast<ObjectArray*>(table);
    for (int32_t r = 0; r < rows->count(); ++r) {
        // A null row contributes nothing, because the null check above returns an empty vector for
        // it.
        std::vector<int32_t> row = flat(rows->get(r));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}

// The scenery, menu, trick and objective tables hold the values their readers are written for,
// value for value.
TEST_F(GameTablesTest, TheTablesHoldTheirValues)
{
    struct Case {
        const char* name;
        Object* table;
        std::vector<int32_t> values;
    };
    // The values are listed in the same row-major order that flat produces, and rows of different
    // lengths are simply concatenated.
    const Case cases[] = {
        { "loadingHintIds", GameTables::loadingHintIds, { 51, 52, 53, 54, 55, 56, 57, 58, 57, 59, 57, 60, 61, 62 } },
        { "loadingTips", GameTables::loadingTips, { 62, 63, 64, 65, 64, 66, 64, 67, 64, 68, 69, 70, 71, 72 } },
        { "trackSkyColours", GameTables::trackSkyColours,
          { 0x1898F0, 0xE09868, 0x7E8282, 0x0C2F64, 0x89B7FF, 0xFFD189, 0xBBC1CB, 0x4E6992, 0x1D3EB3, 0xB74F1A, 0x686868, 0x091336,
            0x173F97, 0x73414E, 0x52555B, 0x001D5E } },
        { "sceneColours", GameTables::sceneColours, { 0x87B7FF, 0xD3A284, 0xA4AFBF, 0x4C7CB8 } },
        { "terrainColours", GameTables::terrainColours, { 0x000000, 0xE7C7B1, 0xD2DBE2, 0x576E88 } },
        { "colourList", GameTables::colourList, { 0xBDCEDA, 0xD2C4BD, 0xC1C1C1, 0x939BAA } },
        { "skySpriteIds", GameTables::skySpriteIds, { 29, 32, 31, 30 } },
        { "routeLightingVariants", GameTables::routeLightingVariants,
          { 0, 3, 1, 0, 3, 2, 3, 0, 1, 1, 2, 3, 2, 3, 1, 0, 1, 2, 3, 1, 0, 0, 2, 3 } },
        { "routeTableB", GameTables::routeTableB, { 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1 } },
        { "weatherColours", GameTables::weatherColours,
          { 0xFFFFFF, 0xCCFFFF, 0x99FFFF, 0xFFFFFF, 0xFFF3DF, 0xEDD0B0, 0xFFFFFF, 0xDCECF4, 0xC1D4D4, 0xE9E9E9, 0xC6E7F8, 0xA0CBE5 } },
        { "weatherGreys", GameTables::weatherGreys, { 0xCFCFCF, 0x8F8F8F, 0xBFBFBF } },
        { "raceOverlayOffsets", GameTables::raceOverlayOffsets,
          { -15, -20, 15, 16, -20, 5, -9, -24, 2, 10, -24, 2, -4, -24, 2, 5, -24, 2, 0, -24, 2, -13, -20, 5, 14, -20, 15 } },
        { "raceOverlaySets", GameTables::raceOverlaySets,
          { 2, 5, 7, 8, 3, 4, 0, 6, 5, 8, 1, 2, 0, 8, 4, 5, 7, 8, 0, 1, 2, 3, 6 } },
        { "mainMenuItemStates", GameTables::mainMenuItemStates, { -1, -1, 0 } },
        { "mainMenuItems", GameTables::mainMenuItems, { 46, 35, 27, 3, 5, 15, 17, 16, 0 } },
        { "mainMenuTexts", GameTables::mainMenuTexts, { 4, 5, 6, 7, 8, 9, 11, 10, 12 } },
        { "optionTexts", GameTables::optionTexts, { 19, 20, 29, 23 } },
        { "musicList", GameTables::musicList, { 30, 31, 32, 33, 34 } },
        { "stateListA", GameTables::stateListA, { 3, 18, 6, 5, 4, 7, 8 } },
        { "stateListB", GameTables::stateListB, { 3, 6, 5, 4, 7, 8 } },
        { "stateListC", GameTables::stateListC, { 11, 12, 20, 21 } },
        { "menuRootA", GameTables::menuRootA, { 158, 6, 138, 7 } },
        { "menuRootB", GameTables::menuRootB, { 159, 6, 138, 7 } },
        { "stateListD", GameTables::stateListD, { 99, 102, 103, 105, 98, 101, 96, 106 } },
        { "pageTextIds", GameTables::pageTextIds, { 161, 162, 163, 164 } },
        { "pageOffsets", GameTables::pageOffsets, { -2, -4, -4, -4, -2, 0 } },
        { "trackFlags", GameTables::trackFlags, { 0, 0, 0, 0 } },
        { "groupStatus", GameTables::groupStatus, { 2, 0, 0, 2 } },
        { "scoreRows", Career::scoreRows, { 129, 32860, 0, 0, 130, 12750, 10, 1, 131, 4320, 1000, 2, 132, 8750, 0, 0 } },
        { "statsTable", Career::statsTable,
          { 155, 4, 155, 12820, 0, 0, 155, 5690, 0, 0, 155, 7340, 0, 0, 155, 1760, 0, 0,
            139, 5, 140, 25, -1, 0, 141, 12820, 0, 0, 142, 5960, 0, 0, 143, 12300, 1, 10, 144, 2160, 3, 0,
            145, 6, 146, 25, -1, 0, 147, 12820, -1, 0, 148, 5960, 0, 0, 149, 12300, 0, 100, 150, 2160, 1, 0,
            151, 7, 152, 25, -1, 0, 153, 12820, 0, 0, 154, 5960, -1, 0 } },
        { "unlockThresholds", Career::unlockThresholds,
          { 0, 19, 42, 96, 12, 3, 10, 30, 72, 132, 48, 64, 7, 36, 88, 122, 24, 15, 0, 56, 112, 142, 104, 80 } },
        { "events", Career::events,
          { 0, 0, 0, 2, 0, 1, 0, 2, 0, 2, 0, 5, 0, 3, 0, 6, 0, 4, 0, 3, 0, 5, 0, 4,
            1, 0, 0, 2, 1, 1, 0, 2, 1, 2, 0, 5, 1, 3, 0, 6, 1, 4, 0, 3, 1, 5, 0, 4,
            2, 0, 0, 1, 2, 1, 0, 1, 2, 2, 0, 5, 2, 3, 0, 6, 2, 4, 0, 3, 2, 5, 0, 4,
            3, 0, 0, 1, 3, 1, 0, 1, 3, 2, 0, 5, 3, 3, 0, 6, 3, 4, 0, 3, 3, 5, 0, 0 } },
        { "choiceItems", Career::choiceItems,
          { 1, -1, 0, 4, 0, 10, 0, 16, 0, 22, 0, 3, 1, -1, 0, 5, 0, 11, 0, 17, 0, 23, 0, 3,
            1, -1, 0, 3, 0, 9, 0, 15, 0, 21, 0, 6, 1, -1, 0, 0, 0, 6, 0, 12, 0, 18, 0, 9,
            1, -1, 0, 1, 0, 7, 0, 13, 0, 19, 0, 15, 1, -1, 0, 2, 0, 8, 0, 14, 0, 20, 0, 21 } },
        { "trickKeysA", GameTables::trickKeysA,
          { 4, 5, 5, 4, 3, 5, 5, 3, 5, 10, 10, 5, 5, 8, 8, 5, 5, 9, 9, 5, 5, 7, 7, 5, 1280, 9, 10, 1, 2, 4, 3, 12, 11, 7, 8 } },
        { "trickKeysB", GameTables::trickKeysB,
          { 3, 5, 5, 3, 4, 5, 5, 4, 5, 10, 10, 5, 5, 8, 8, 5, 5, 9, 9, 5, 5, 7, 7, 5, 1280, 9, 10, 1, 2, 3, 4, 12, 11, 7, 8 } },
        { "trickAxes", GameTables::trickAxes,
          { 0, 1, 0, 1, 0, -1, 0, -1, 0, 1, 0, 1, 0, -1, 0, -1, 0, 1, 0, 1, 0, -1, 0, -1,
            0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 1, -1, -1 } },
        { "trickAnims", GameTables::trickAnims,
          { 46, -1, -1, 1, 47, 46, -1, -1, 1, 47, 49, -1, -1, 1, 50, 49, -1, -1, 1, 50, 43, -1, -1, 1, 44, 43, -1, -1, 1, 44,
            40, -1, -1, 1, 41, 40, -1, -1, 1, 41, 52, -1, -1, 1, 53, 52, -1, -1, 1, 53, 55, -1, -1, 1, 56, 55, -1, -1, 1, 56,
            14, 15, 16, 0, 23, 24, 25, 0, 20, 21, 21, 0, 30, -1, -1, 0, 29, -1, -1, 0, 34, -1, -1, 1, 35, 37, -1, -1, 1, 38,
            26, 27, 28, 0, 17, 18, 19, 0, 31, -1, -1, 0, 32, -1, -1, 0 } },
        { "trickScores", GameTables::trickScores,
          { 85, 700, 0, 85, 700, 0, 85, 700, 0, 85, 700, 0, 84, 800, 0, 84, 800, 0, 84, 800, 0, 84, 800, 0,
            86, 800, 0, 86, 800, 0, 86, 800, 0, 86, 800, 0, 77, 300, 300, 81, 400, 400, 76, 400, 400, 80, 800, 0,
            79, 800, 0, 82, 350, 0, 83, 350, 0, 87, 500, 500, 88, 600, 500, 89, 1000, 0, 90, 1000, 0 } },
        { "objectiveKinds", GameTables::objectiveKinds,
          { 0, 0, 0, 0, 0, 0, 1, 2, 0, 191, 0, 2, 2, 0, 197, 0, 3, 1, 0, 200, 0, 4, 0, 0, 226, 1, 14, 1, 0, 0,
            1, 9, 0, 0, 0, 1, 8, 0, 0, 0, 1, 6, 1, 0, 0, 1, 12, 1, 0, 0, 1, 15, 1, 0, 0, 1, 13, 0, 0, 203,
            1, 16, 1, 0, 219, 1, 17, 1, 0, 0, 1, 18, 0, 0, 0, 0, 3, 2, 0, 0, 1, 10, 0, 0, 0, 1, 11, 0, 0, 0,
            1, 19, 1, 0, 0, 1, 20, 1, 0, 0, 1, 21, 0, 0, 0, 1, 6, 1, 2, 0, 1, 6, 1, 1, 0, 1, 9, 1, 3, 0,
            1, 6, 1, 4, 0, 1, 9, 1, 4, 0, 1, 9, 1, 6, 0, 1, 9, 1, 4, 0, 0, 22, 2, 0, 0, 1, 23, 1, 2, 0,
            1, 14, 1, 2, 0, 1, 24, 1, 0, 0, 1, 25, 1, 0, 0, 0, 26, 1, 0, 0, 1, 27, 1, 0, 0, 1, 28, 1, 0, 0 } },
        { "eventGoals", GameTables::eventGoals,
          { 3, -1, -1, 22000, 15000, 10000, -1, 33, -1, -1, 24000, 16000, 11000, 212,
            3, -1, -1, 15000, 10000, 5000, -1, 33, -1, -1, 16000, 11000, 5500, 212,
            3, -1, -1, 40000, 30000, 20000, -1, 33, -1, -1, 44000, 32000, 21000, 212,
            3, -1, -1, 55000, 45000, 30000, -1, 33, -1, -1, 58000, 47000, 32000, 212,
            3, -1, -1, 16000, 12000, 5000, -1, 35, -1, -1, 2520, 2160, 1440, 205,
            1, -1, -1, 1, 2, 3, -1, 2, -1, -1, 45000, 50000, 60000, -1,
            3, -1, -1, 14000, 9000, 6000, -1, 33, -1, -1, 15000, 11000, 6500, 212,
            3, -1, -1, 48000, 38000, 30000, -1, 33, -1, -1, 58000, 45000, 35000, 212,
            3, -1, -1, 60000, 50000, 40000, -1, 33, -1, -1, 70000, 58000, 45000, 212,
            3, -1, -1, 90000, 75000, 60000, -1, 33, -1, -1, 115000, 90000, 80000, 212,
            3, -1, -1, 28000, 20000, 15000, -1, 35, -1, -1, 2880, 2520, 2160, 205,
            1, -1, -1, 1, 2, 3, -1, 2, -1, -1, 50000, 60000, 100000, -1,
            3, -1, -1, 14000, 9000, 6000, -1, 33, -1, -1, 16000, 11000, 7000, 212,
            3, -1, -1, 40000, 32000, 20000, -1, 35, -1, -1, 6480, 5400, 3600, 205,
            3, -1, -1, 38000, 30000, 25000, -1, 33, -1, -1, 45000, 35000, 28000, 212,
            3, -1, -1, 65000, 56000, 50000, -1, 33, -1, -1, 78000, 68000, 60000, 212,
            3, -1, -1, 10000, 7000, 5000, -1, 35, -1, -1, 2520, 2160, 1440, 205,
            1, -1, -1, 1, 2, 3, -1, 2, -1, -1, 55000, 60000, 75000, -1,
            3, -1, -1, 30000, 20000, 10000, -1, 33, -1, -1, 33000, 23000, 11000, 212,
            3, -1, -1, 70000, 55000, 35000, -1, 35, -1, -1, 5400, 4320, 3600, 205,
            3, -1, -1, 90000, 74000, 60000, -1, 5, -1, 2, 8000, 5000, 4000, 209,
            3, -1, -1, 80000, 65000, 55000, -1, 33, -1, -1, 98000, 78000, 68000, 212,
            3, -1, -1, 22000, 15000, 10000, -1, 35, -1, -1, 2520, 2160, 1800, 205,
            3, -1, -1, 70000, 60000, 45000, -1, 5, -1, 2, 5000, 4000, 3000, 209 } },
        { "objectiveGroups", GameTables::objectiveGroups,
          { 76, 79, 4, 4, 3, 3, 2, 2, 79, 80, 79, 79, 80, 80, 84, 2, 85, 84, 77, 81, 88, 87, 76, 85, 84, 80, 79, 82, 84, 85, 83,
            0, 2, 2, 6, 7, 79, 79 } },
    };
    // Comparing whole vectors checks the length as well as every value and their order.
    for (const Case& c : cases)
        EXPECT_EQ(flat(c.table), c.values) << c.name;

    // The first event's six objective rows; the other events' rows are career content.
    std::vector<int32_t> firstEvent = flat(GameTables::eventObjectives);
    // 36 ints are six rows of six columns, which is the first event's objectives; a shorter table
    // would be padded with zeros by resize and so fail the comparison.
    firstEvent.resize(36);
    EXPECT_EQ(firstEvent, (std::vector<int32_t> { 8, -1, 1, 1200, 250, 227, 11, -1, -1, 3, 250, -1, 7, -1, 90, 1, 100, 225,
                                                  7, -1, 82, 2, 100, 262, 7, -1, 79, 2, 100, 223, 18, -1, -1, 5, 100, 235 }));

    // The scalars that start other than 0.
    const struct {
        // Each entry copies the static's value when the array is built, at the start of this test,
        // after start-up has run.
        const char* name;
        int32_t value, expected;
    } scalars[] = {
        { "raceStartFlag", GameTables::raceStartFlag, 1 }, { "raceByteA", GameTables::raceByteA, 1 },
        { "raceByteB", GameTables::raceByteB, 1 }, { "raceByteC", GameTables::raceByteC, 1 },
        { "optionFlag3", GameTables::optionFlag3, 1 }, { "optionFlag4", GameTables::optionFlag4, 1 },
        { "rampLength", GameTables::rampLength, 3276 }, { "raceSlot", GameTables::raceSlot, -1 },
        { "separatorKindA", GameTables::separatorKindA, 1 }, { "separatorKindB", GameTables::separatorKindB, 2 },
        { "progressExists", GameTables::progressExists, 1 }, { "raceValueA", GameTables::raceValueA, 25 },
        { "cameraValueA", GameTables::cameraValueA, 150 }, { "cameraValueB", GameTables::cameraValueB, -90 },
        { "cameraValueC", GameTables::cameraValueC, 150 }, { "physicsValueA", GameTables::physicsValueA, 40 },
        { "cameraValueD", GameTables::cameraValueD, 5 }, { "terrainValue", GameTables::terrainValue, -1 },
        { "menuRootValue", GameTables::menuRootValue, -1 }, { "mapLayoutA", GameTables::mapLayoutA, 5 },
        { "mapLayoutB", GameTables::mapLayoutB, 5 }, { "cameraSlopeOffset", GameTables::cameraSlopeOffset, 6 },
        { "physicsValueB", GameTables::physicsValueB, 6 }, { "riderModeFlag", GameTables::riderModeFlag, 1 },
        { "pathValueA", GameTables::pathValueA, 122880 }, { "pathValueB", GameTables::pathValueB, 122880 },
        { "loadingTipCount", GameTables::loadingTipCount, 7 }, { "mainMenuItemCount", GameTables::mainMenuItemCount, 9 },
    };
    for (const auto& s : scalars)
        EXPECT_EQ(s.value, s.expected) << s.name;
}
