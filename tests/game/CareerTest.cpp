// The career: unlocking events and choice items, counting objectives, completion, the high-score
// tables and the results values.

#include "classlib/io/ProductPaths.h"
#include "game/base/Career.h"
#include "game/base/CareerObjective.h"
#include "game/machine/StateMachine.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "game/base/Util.h"
#include "game/base/GameState.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"

#include <climits>
#include <filesystem>
#include <vector>

using game_tables::intAt;
using game_test::bytesOf;
using game_test::byteArray;
using game_test::takePending;

namespace {

// A CareerObjective whose achieved flag and completion value are fixed when it is created.
// castInterface hands out the CareerObjective view only for kInterfaceId and nullptr for any other
// id; the description and section title are always null.
class FakeObjective : public Object, public CareerObjective {
public:
    static FakeObjective* create(bool achieved, int32_t completion)
    {
        auto* objective = tolv::allocObject<FakeObjective>(0);
        objective->achieved = achieved;
        objective->completion = completion;
        return objective;
    }
    void* castInterface(int32_t id) override { return id == kInterfaceId ? static_cast<CareerObjective*>(this) : nullptr; }
    bool isAchieved() override { return achieved; }
    int32_t completionValue() override { return completion; }
    String* description() override { return nullptr; }
    String* sectionTitle() override { return nullptr; }

    bool achieved;
    int32_t completion;
};

// Copies each entry of a state array into an int vector, so a whole table can be compared with
// EXPECT_EQ and printed when it differs.
std::vector<int32_t> statesOf(ByteArray* states)
{
    std::vector<int32_t> out;
    for (int32_t e = 0; e < states->count(); ++e)
        out.push_back(states->get(e));
    return out;
}

}

class CareerTest : public GameDataTest {
protected:
    // Points the save folder into the test's scratch folder and sets the store's file prefix,
    // extension, separator and store name. It then runs resetProgress while the state is
    // kStateBoot, and leaves every test starting from kStateMainMenu.
    void SetUp() override
    {
        GameDataTest::SetUp();
        m_save = m_folder / "save";
        ProductPaths::setSaveFolder(m_save.string());
        setConstant(tolv::sc::kStoreFilePrefix, u"rms_");
        setConstant(tolv::sc::kStoreFileExtension, u".rms");
        setConstant(tolv::sc::kStoreRecordSeparator, u"_");
        setConstant(tolv::sc::kSaveStoreName, u"Career");
        GameState::gameState = GameState::kStateBoot;
        SaveRecord::resetProgress();
        GameState::gameState = GameState::kStateMainMenu;
    }

    // Sets the save folder back before the base teardown removes the scratch folder.
    void TearDown() override
    {
        ProductPaths::setSaveFolder("");
        GameDataTest::TearDown();
    }

    // Twelve objectives of the event just raced: `fresh` of them new this race with completion 1.
    void raceWith(int32_t fresh)
    {
        // Objectives 0 to fresh-1 are achieved, new, and have completion 1. Objective 11 is
        // achieved but not new (unless fresh is 12), with completion 0. The rest are neither. With
        // fresh = 2, objectives 0, 1 and 11 are achieved and only 0 and 1 are flagged new.
        ObjectArray* list = ObjectArray::create(12);
        Career::objectiveNewFlags = BoolArray::create(12);
        for (int32_t j = 0; j < 12; ++j) {
            bool isNew = j < fresh;
            list->set(j, FakeObjective::create(isNew || j == 11, isNew ? 1 : 0));
            Career::objectiveNewFlags->set(j, isNew);
        }
        Career::objectives = list;
    }

    int32_t storedCount()
    {
        // Reads the stored record into an empty buffer and returns the count it brings. The
        // in-memory count is put back afterwards, so the caller's state is unchanged.
        SaveRecord::saveBuffer = ByteArray::create(0);
        int32_t kept = Career::completedObjectives;
        EXPECT_TRUE(SaveRecord::saveLoad(false, true));
        int32_t stored = Career::completedObjectives;
        Career::completedObjectives = kept;
        return stored;
    }

    std::filesystem::path m_save;
};

TEST_F(CareerTest, UnlockCountingBetweenTwoCounts)
{
    struct Case {
        int32_t from, to, expected;
    };
    // The thresholds hold 12, 15 and 19 in 10 < t <= 19; 10 itself is not counted.
    const Case cases[] = { { 10, 19, 3 }, { 9, 10, 1 }, { 19, 19, 0 }, { 20, 10, 0 }, { -1, 0, 2 }, { 0, 288, 22 }, { 142, 1000, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(Career::countUnlocksBetween(c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST_F(CareerTest, EventsUnlockByTheCountAndAreSaved)
{
    std::vector<int32_t> initial = statesOf(Career::eventStates);
    Career::completedObjectives = 0;
    Career::unlockEvents();
    EXPECT_EQ(statesOf(Career::eventStates), initial) << "with no objectives only events 0 and 18 are open";

    // Seven objectives reach the thresholds 3 and 7, which open events 5 and 12. lastUnlockedEvent
    // ends on 12, the later of the two, and the 18 it held moves to previousUnlockedEvent.
    Career::completedObjectives = 7;
    Career::lastUnlockedEvent = 18;
    Career::unlockEvents();
    std::vector<int32_t> expected = initial;
    expected[5] = Career::kEventNew;
    expected[12] = Career::kEventNew;
    EXPECT_EQ(statesOf(Career::eventStates), expected) << "thresholds 3 and 7 come first";
    EXPECT_EQ(Career::lastUnlockedEvent, 12);
    EXPECT_EQ(Career::previousUnlockedEvent, 18);
    // Newly unlocked stays newly unlocked; shown events are not locked again.
    Career::eventStates->set(5, Career::kEventOpen);
    Career::unlockEvents();
    EXPECT_EQ(Career::eventStates->get(5), Career::kEventOpen);
    EXPECT_EQ(Career::eventStates->get(12), Career::kEventNew);

    // resetProgress clears the tables in memory. The load then brings back event 5 as kEventOpen,
    // which was set after the first unlockEvents call, so the second unlockEvents call is the one
    // that stored it.
    SaveRecord::resetProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    expected[5] = Career::kEventOpen;
    EXPECT_EQ(statesOf(Career::eventStates), expected) << "the unlocking was saved";
}

TEST_F(CareerTest, TheCountStopsAt288AndCompletesTheCareer)
{
    // 287 plus two new objectives would make 289, but the count is capped at 288.
    // previousCompleted and tallyBase both keep the 287 from before the race.
    Career::careerMode = 1;
    Career::completedObjectives = 287;
    raceWith(2);
    EXPECT_FALSE(Career::isCareerCompletedNow());
    Career::recordEventResult();
    EXPECT_EQ(Career::completedObjectives, 288);
    EXPECT_EQ(Career::previousCompleted, 287);
    EXPECT_EQ(Career::tallyBase, 287);
    EXPECT_TRUE(Career::isCareerCompletedNow());
    EXPECT_EQ(storedCount(), 288);

    // A race that awarded nothing does not complete it, even at 288.
    raceWith(0);
    EXPECT_FALSE(Career::isCareerCompletedNow());
    Career::careerMode = 0;
    raceWith(2);
    EXPECT_FALSE(Career::isCareerCompletedNow()) << "not in a quick race";
}

TEST_F(CareerTest, AQuickRaceChangesNothing)
{
    // With careerMode 0, recordEventResult leaves the count, tallyBase and the save folder alone.
    // The same three new flags in career mode then add 3, giving 43.
    Career::completedObjectives = 40;
    Career::careerMode = 0;
    raceWith(3);
    Career::recordEventResult();
    EXPECT_EQ(Career::completedObjectives, 40);
    EXPECT_EQ(Career::tallyBase, 0);
    EXPECT_FALSE(std::filesystem::exists(m_save)) << "nothing saved";

    Career::careerMode = 1;
    Career::recordEventResult();
    EXPECT_EQ(Career::completedObjectives, 43);
    // The range is inclusive: 0..2 covers flags 0, 1 and 2, which are all new. 3..2 is empty.
    // -5..INT_MAX is cut to the twelve flags and still counts 3.
    EXPECT_EQ(Career::countNewObjectives(0, 2), 3);
    EXPECT_EQ(Career::countNewObjectives(0, 11), 3);
    EXPECT_EQ(Career::countNewObjectives(3, 2), 0);
    EXPECT_EQ(Career::countNewObjectives(-5, INT_MAX), 3) << "clipped to the twelve flags";
    EXPECT_EQ(storedCount(), 43);
}

TEST_F(CareerTest, HighScoresInsertByRankAndCopyTheirNames)
{
    const int32_t event = 4;
    // The table starts at 5000, 4000, 3000, 2000 and 1000. A score equal to an entry takes that
    // entry's rank, so 1000 enters at rank 4 and 999 enters nowhere.
    EXPECT_EQ(Career::findHighScoreRank(event, 1000), 4) << "equal to the fifth enters at rank 4";
    EXPECT_EQ(Career::findHighScoreRank(event, 999), -1);
    EXPECT_EQ(Career::findHighScoreRank(event, 5000), 0);
    ByteArray* name = byteArray({ 'X', 'Y', 'Z' });
    Career::insertHighScore(event, 1000, name);
    // 4000 ties with BBB and goes in ahead of it at rank 1. This pushes XYZ's 1000 off the end.
    Career::insertHighScore(event, 4000, byteArray({ 'N', 'E', 'W' }));
    name->set(0, 'Q');
    auto* names = static_cast<ObjectArray*>(Career::highScoreNames->get(event));
    std::vector<int32_t> scores;
    std::string letters;
    for (int32_t s = 0; s < 5; ++s) {
        scores.push_back(intAt(Career::highScores, event, s));
        for (uint8_t b : bytesOf(static_cast<ByteArray*>(names->get(s))))
            letters += static_cast<char>(b);
        letters += ' ';
    }
    EXPECT_EQ(scores, (std::vector<int32_t> { 5000, 4000, 4000, 3000, 2000 }));
    EXPECT_EQ(letters, "AAA NEW BBB CCC DDD ") << "XYZ, the old fifth, fell out";
    // Other events, and the default tables, are untouched.
    EXPECT_EQ(intAt(Career::highScores, event + 1, 1), 4000);
    auto* defaults = static_cast<ObjectArray*>(Career::defaultHighScoreNames->get(event));
    EXPECT_EQ(bytesOf(static_cast<ByteArray*>(defaults->get(1))), game_test::bytes({ 'B', 'B', 'B' }));

    // resetHighScores puts back the default scores and sets lastName to three question marks.
    Career::resetHighScores();
    EXPECT_EQ(intAt(Career::highScores, event, 1), 4000);
    EXPECT_EQ(bytesOf(Career::lastName), game_test::bytes({ '?', '?', '?' }));
}

TEST_F(CareerTest, FinishingAnEventUnlocksItsChoices)
{
    // Finishing event 3 marks three categories as new and sets choice items such as 0/10 and 2/2
    // to kChoiceNew. With false as the second argument, nothing is written to the save folder.
    Career::unlockItems(3, false);
    EXPECT_EQ(Career::newItemCategories, 3);
    std::vector<int32_t> flags;
    for (int32_t c = 0; c < 6; ++c)
        flags.push_back(Career::newItemFlags->get(c));
    EXPECT_EQ(flags, (std::vector<int32_t> { 1, 1, 1, 0, 0, 0 }));
    EXPECT_EQ(intAt(Career::choiceItems, 0, 10), Career::kChoiceNew);
    EXPECT_EQ(intAt(Career::choiceItems, 2, 2), Career::kChoiceNew);
    EXPECT_FALSE(std::filesystem::exists(m_save));
    // A second call finds nothing left to unlock, but the true argument still writes the save.
    Career::unlockItems(3, true);
    EXPECT_EQ(Career::newItemCategories, 0) << "already unlocked";
    EXPECT_TRUE(std::filesystem::exists(m_save)) << "saved when asked, even with nothing new";
}

TEST_F(CareerTest, ResultsValues)
{
    Career::jumpCount = 0;
    Career::score = 10;
    Career::extraScore = 5;
    Career::computeScoreBreakdown();
    EXPECT_EQ(Career::ratioBonus, 0);
    EXPECT_EQ(Career::averageTime, 0);
    EXPECT_EQ(Career::raceScore, 15);

    // 1000 / 3 = 333, so ratioBonus is 333 * 18 / 256 = 23 in integer division. The average air
    // time, 10,000,000,000 / 3 = 3,333,333,333, is too large for 32 bits. Its row holds
    // -961,633,963 instead, so raceScore is 10 + 23 - 961,633,963 + 5 = -961,633,925.
    Career::jumpCount = 3;
    Career::totalJumpLength = 1000;
    Career::totalAirTime = 10'000'000'000LL;
    Career::computeScoreBreakdown();
    EXPECT_EQ(Career::ratioBonus, 333 * 18 / 256);
    EXPECT_EQ(Career::averageTime, 3'333'333'333LL);
    EXPECT_EQ(intAt(Career::scoreRows, 2, 1), static_cast<int32_t>(3'333'333'333LL - (1LL << 32))) << "its low 32 bits";
    EXPECT_EQ(Career::raceScore, 10 + 333 * 18 / 256 + static_cast<int32_t>(3'333'333'333LL - (1LL << 32)) + 5)
        << "the sum of the four rows, the average as its low 32 bits";

    // Falls (-1,000 each) on a run of few points: the landing row shows the loss and the race
    // score is the plain sum of the rows, below zero too.
    struct Case {
        int32_t tricks;
        int32_t landings;
        int32_t score;
    };
    // With no jumps, raceScore is tricks plus landings, and row 3 shows the landing value. For
    // example, 1,622 - 2,000 = -378.
    for (const Case& c : { Case { 1'622, -2'000, -378 }, Case { 0, -1'000, -1'000 }, Case { 2'500, -2'000, 500 }, Case { 0, 0, 0 } }) {
        Career::jumpCount = 0;
        Career::score = c.tricks;
        Career::extraScore = c.landings;
        Career::computeScoreBreakdown();
        EXPECT_EQ(intAt(Career::scoreRows, 3, 1), c.landings);
        EXPECT_EQ(Career::raceScore, c.score) << c.tricks << " " << c.landings;
    }

    for (int32_t k = 0; k < 15; ++k)
        Career::raceStats->set(k, 100 + k);
    // The table is not in stat order: section 0 row 1 shows stat 13, row 4 shows stat 8, section 1
    // row 5 shows stat 4, and section 3 row 3 shows stat 12.
    Career::fillRaceStatsTable();
    auto valueAt = [](int32_t section, int32_t row) { return intAt(static_cast<ObjectArray*>(Career::statsTable->get(section)), row, 1); };
    EXPECT_EQ(valueAt(0, 1), 113);
    EXPECT_EQ(valueAt(0, 4), 108);
    EXPECT_EQ(valueAt(1, 5), 104);
    EXPECT_EQ(valueAt(3, 3), 112);

    Career::resetMenuValues();
    Career::setMenuValue(3, 7);
    Career::setMenuValue(3, 9);
    EXPECT_EQ(Career::menuValues->get(3), 7) << "the first value stays";
    Career::resetMenuValues();
    EXPECT_EQ(Career::menuValues->get(3), -1);
}

TEST_F(CareerTest, ARaceScoreBelowZeroEntersTheTableAndTheRecordAsItIs)
{
    // A table that a stored record brought with low entries; a race of two falls and few points.
    const int32_t event = 7;
    // Event 7's row is overwritten in memory with low and negative scores before the race is
    // placed.
    IntArray* row = game_tables::rowOf(Career::highScores, event);
    const int32_t low[] = { 3000, 0, -500, -900, -1000 };
    for (int32_t s = 0; s < 5; ++s)
        row->set(s, low[s]);
    Career::jumpCount = 0;
    Career::score = 1'622;
    Career::extraScore = -2'000;
    Career::computeScoreBreakdown();
    ASSERT_EQ(Career::raceScore, -378);
    Career::lastName = byteArray({ 'L', 'O', 'W' });
    // -378 falls between 0 and -500, so it lands at rank 2 and -1000 drops out.
    ASSERT_TRUE(Career::placeRaceScore(event));
    EXPECT_EQ(Career::highScoreRank, 2);

    // Saved and read back, the scores are the same signed values and the record is sound.
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    ByteArray* stored = SaveRecord::saveBuffer;
    EXPECT_EQ(SaveRecord::checkRecord(stored), "");
    // Scores are stored as big-endian ints, five per event. Event 7's slot 2 sits 4 * (35 + 2) =
    // 148 bytes past saveScoresOffset, and the negative value keeps its sign there.
    EXPECT_EQ(Util::getIntBE(stored, Util::saveScoresOffset + 4 * (5 * event + 2)), -378);
    SaveRecord::resetProgress();
    SaveRecord::saveBuffer = ByteArray::create(0);
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    std::vector<int32_t> scores;
    for (int32_t s = 0; s < 5; ++s)
        scores.push_back(intAt(Career::highScores, event, s));
    EXPECT_EQ(scores, (std::vector<int32_t> { 3000, 0, -378, -500, -900 }));
    auto* names = static_cast<ObjectArray*>(Career::highScoreNames->get(event));
    EXPECT_EQ(bytesOf(static_cast<ByteArray*>(names->get(2))), game_test::bytes({ 'L', 'O', 'W' }));
    EXPECT_EQ(takePending(), 0);
}

TEST_F(CareerTest, ObjectivePagesShowNewAndEarlierObjectives)
{
    raceWith(2);
    EXPECT_TRUE(Career::isObjectiveNewThisRace(1));
    EXPECT_FALSE(Career::isObjectiveAchievedBefore(1));
    EXPECT_TRUE(Career::isObjectiveAchievedBefore(11));
    EXPECT_FALSE(Career::isObjectiveNewThisRace(5));
    EXPECT_EQ(Career::countAchievedInSet(0), 2);
    EXPECT_EQ(Career::countAchievedInSet(9), 1);
    // prepareObjectivePage consumes menuValues[0]: after the call it reads -1. The page rows are
    // checked as the numbers the code gives.
    Career::menuValues->set(0, 5);
    Career::prepareObjectivePage(0);
    EXPECT_EQ(Career::pageFirstObjective, 0);
    std::vector<int32_t> rows;
    for (int32_t r : { 0, 1, 3, 4, 5 })
        for (int32_t k : { 0, 1 })
            rows.push_back(intAt(Career::pageRows, r, k));
    EXPECT_EQ(rows, (std::vector<int32_t> { 2, 3, 0, 3, -1, 1, -1, 1, 0, 1 }));
    EXPECT_EQ(Career::menuValues->get(0), -1);
    Career::prepareObjectivePage(9);
    EXPECT_EQ(intAt(Career::pageRows, 5, 0), 1) << "objective 11 was achieved before";
}
