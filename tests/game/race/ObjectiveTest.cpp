// Objectives: comparisons and trick categories, the constructors and texts, the per-frame rules
// of every kind over synthetic combinations, the end check, set-up from the tables and the
// results kept per event.

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/base/GameState.h"
#include "game/base/TextPack.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/machine/RaceStates.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/race/RaceTiming.h"
#include "tests/game/race/RaceProgressFixture.h"

// Fixture for the Objective tests, built on RaceProgressTest; every test starts with the default
// texts, a 64-segment track, a player, cleared trick state and a career score of 0.
class ObjectiveTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the objective-specific state below is set on top of it.
        RaceProgressTest::SetUp();
        installTexts();
        TrackTables::trackSegmentCount = 64;
        // The player made here is the one the tests read back through RaceStatics::player.
        makePlayer(4, 0, 1);
        // Trick state and score start cleared, so combination and score checks begin from nothing.
        TrickScoring::resetTrickState();
        Career::score = 0;
    }

    // A finished combination of {id, repeats} entries with the points of each.
    static void combination(const std::vector<std::vector<int32_t>>& entries)
    {
        // Entry i goes into slot i: its id at index 0 of the comboTricks array, its repeats at
        // index 1, and its points into comboPointsList, or 100 when only two values are given. For
        // example {82, 1, 300} gives id 82, repeats 1 and 300 points, while {79, 1} gives 100
        // points.
        TrickScoring::resetTrickState();
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* e = static_cast<IntArray*>(static_cast<ObjectArray*>(GameTables::comboTricks)->get(static_cast<int32_t>(i)));
            e->set(0, entries[i][0]);
            e->set(1, entries[i][1]);
            GameTables::comboPointsList->set(static_cast<int32_t>(i), entries[i].size() > 2 ? entries[i][2] : 100);
        }
    }

    // A combination running for one frame (the objective sees it) and then ended.
    static bool playCombination(Objective* o, const std::vector<std::vector<int32_t>>& entries, int32_t points = 0)
    {
        cEntity* p = RaceStatics::player;
        combination(entries);
        // The first update sees a combination still running; the second, after it ends with
        // `points` as the trick value, gives the result this helper returns.
        TrickScoring::trickInProgress = 1;
        o->update(p);
        TrickScoring::trickInProgress = 0;
        TrickScoring::trickPoints = points;
        return o->update(p);
    }

    // Passes text id 200, flag true and trailing zeros; op defaults to 1 and mode to 2, and the
    // per-frame tests pass mode 1.
    static Objective* counted(int32_t kind, int32_t count, int32_t value, int32_t op = 1, int32_t mode = 2)
    {
        return Objective::createCounted(mode, kind, count, value, op, 200, true, 0, 0);
    }
    static Objective* items(int32_t kind, std::vector<int32_t> list, int32_t op = 1, int32_t mode = 2)
    {
        return Objective::createWithItems(mode, kind, intArray(list), op, 200, true, 0, 0);
    }
    static Objective* target(int32_t kind, int32_t t, int32_t op = 1, int32_t mode = 2)
    {
        return Objective::create(mode, kind, t, op, 200, true, 0, 0);
    }
};

// Each call compares its second argument with its third: op 2 holds for 4 against 5 but not for 5
// against 5, op 0 holds for 5 but not for 6, op 7 holds for equal values, and op 1 also takes a
// value beyond 32 bits.
TEST_F(ObjectiveTest, CompareAndCategories)
{
    EXPECT_TRUE(Objective::compare(1, 5, 5));
    EXPECT_FALSE(Objective::compare(2, 5, 5));
    EXPECT_TRUE(Objective::compare(2, 4, 5));
    EXPECT_TRUE(Objective::compare(0, 5, 5));
    EXPECT_FALSE(Objective::compare(0, 6, 5));
    EXPECT_TRUE(Objective::compare(7, 5, 5));
    EXPECT_TRUE(Objective::compare(1, int64_t { 1 } << 40, 5));
    struct Case {
        int32_t category, id;
        bool facingLeft, expected;
    } cases[] = {
        { 1, 85, false, true }, { 1, 78, false, false }, { 1, 0, false, false }, { 2, 78, false, true },
        { 3, 84, false, true }, { 3, 82, false, false }, { 4, 80, false, true }, { 5, 86, false, true },
        { 5, 87, false, false }, { 6, 82, true, true }, { 6, 83, false, true }, { 7, 83, true, true },
        { 7, 82, false, true }, { 8, 85, false, false },
    };
    // Categories 6 and 7 depend on the facing: 82 matches 6 when facing left and 83 when not,
    // while 7 takes 83 facing left and 82 facing right.
    for (const Case& c : cases)
        EXPECT_EQ(Objective::trickMatches(c.category, c.id, c.facingLeft), c.expected) << c.category << " " << c.id;
}

TEST_F(ObjectiveTest, ConstructorsAndTexts)
{
    // Text 200 has a tilde where the objective's number is put, text 201 has none, and text 202
    // has two.
    installTexts({ { 200, u"Do ~ tricks" }, { 201, u"no tilde" }, { 202, u"~ and ~" } });
    // For kind 24 the count 2 x 65536 + 3 splits: the high half, 2, becomes repeatsNeeded and the
    // number in the text, and the params hold 3 entries.
    Objective* a = counted(24, 2 * 65536 + 3, 79);
    EXPECT_EQ(a->repeatsNeeded, 2);
    EXPECT_EQ(a->params->count(), 3);
    EXPECT_EQ(plain(a->shortText), "Do 2 tricks");
    // Kind 5 keeps the whole count, 40, as its target and holds one param.
    Objective* b = counted(5, 40, 82);
    EXPECT_EQ(b->target, 40);
    EXPECT_EQ(b->params->count(), 1);
    EXPECT_EQ(plain(b->shortText), "Do 40 tricks");
    Objective* c = items(11, { 76, 78 });
    // Item objectives keep one done flag per listed item.
    EXPECT_EQ(c->itemDone->count(), 2);
    EXPECT_EQ(plain(c->getText(201, 5)), "no tilde");
    Objective* d = items(10, { 79, 80 });
    // The number replaces every tilde, not just the first.
    EXPECT_EQ(plain(d->getText(202, 7)), "7 and 7");
    // A missing text gives an empty text.
    installTexts({ { 200, u"" } });
    // With the cache entry for 200 cleared, the objective still gets an empty text rather than
    // null.
    TextPack::textCache->set(200, nullptr);
    Objective* e = target(13, 3);
    ASSERT_NE(e->shortText, nullptr);
    EXPECT_EQ(e->shortText->count(), 0);
}

TEST_F(ObjectiveTest, InsertAtTilde)
{
    // Turns a UTF-16 literal into the char array that insertAtTilde takes.
    auto chars = [](const char16_t* t) { return ObjectiveSetup::charsOf(tolv::newString(std::u16string_view(t))); };
    EXPECT_EQ(plain(ObjectiveSetup::insertAtTilde(chars(u"a~b"), chars(u"XY"))), "aXYb");
    // An empty insert just removes the tilde, a text without a tilde stays as it is, a null text
    // gives an empty result, and a null insert counts as empty.
    EXPECT_EQ(plain(ObjectiveSetup::insertAtTilde(chars(u"~"), chars(u""))), "");
    EXPECT_EQ(plain(ObjectiveSetup::insertAtTilde(chars(u"ab"), chars(u"XY"))), "ab");
    EXPECT_EQ(plain(ObjectiveSetup::insertAtTilde(nullptr, chars(u"XY"))), "");
    EXPECT_EQ(plain(ObjectiveSetup::insertAtTilde(chars(u"a~"), nullptr)), "a");
}

TEST_F(ObjectiveTest, SequenceKinds)
{
    // Kind 8: in order without a break.
    Objective* eight = items(8, { 82, 79 }, 1, 1);
    // 76 between 82 and 79 breaks kind 8's unbroken run, so progress falls back to 0.
    EXPECT_FALSE(playCombination(eight, { { 82, 1 }, { 76, 1 }, { 79, 1 } }));
    EXPECT_EQ(eight->progress, 0);
    EXPECT_TRUE(playCombination(eight, { { 82, 1 }, { 79, 1 } }));
    // Kind 9: in order, others in between allowed.
    Objective* nine = items(9, { 82, 79 }, 1, 1);
    EXPECT_TRUE(playCombination(nine, { { 82, 1 }, { 76, 1 }, { 79, 1 } }));
    // Kind 10: one item per combination, in consecutive combinations.
    Objective* ten = items(10, { 82, 79 }, 1, 1);
    // Kind 10 takes one item per combination: 82 counts (progress 1), and the next combination
    // must bring 79.
    EXPECT_FALSE(playCombination(ten, { { 82, 1 }, { 79, 1 } }));
    EXPECT_EQ(ten->progress, 1);
    EXPECT_TRUE(playCombination(ten, { { 79, 1 } }));
    // Kind 24: three 79 repeats, twice.
    Objective* twentyFour = counted(24, 2 * 65536 + 3, 79, 1, 1);
    // A combination with 79 repeated 3 times counts one repeat; 2 repeats count none and reset
    // progress, and a second run of 3 reaches the 2 needed.
    EXPECT_FALSE(playCombination(twentyFour, { { 79, 3 } }));
    EXPECT_EQ(twentyFour->repeatsDone, 1);
    EXPECT_FALSE(playCombination(twentyFour, { { 79, 2 } }));
    EXPECT_EQ(twentyFour->progress, 0);
    EXPECT_TRUE(playCombination(twentyFour, { { 79, 3 } }));
    EXPECT_EQ(twentyFour->repeatsDone, 2);
}

TEST_F(ObjectiveTest, SetOfTricksOverCombinations)
{
    Objective* o = items(11, { 76, 78 }, 1, 1);
    // Kind 11 gathers its items over separate combinations; an unrelated 85 does not undo the 78
    // already done.
    EXPECT_FALSE(playCombination(o, { { 78, 1 } }));
    EXPECT_FALSE(playCombination(o, { { 85, 1 } }));
    EXPECT_TRUE(playCombination(o, { { 76, 1 } }));
}

TEST_F(ObjectiveTest, PointKinds)
{
    // Kind 6: points of matching entries in one combination.
    Objective* six = Objective::createWithItemsAndTarget(1, 6, intArray({ 5 }), 500, 1, 200, true, 0, 0);
    // Only 82's 300 matches here, below 500, so progress stays 0; in the next combination 82 and
    // 83 both match, and 300 + 250 = 550 reaches 500.
    EXPECT_FALSE(playCombination(six, { { 82, 1, 300 }, { 79, 1, 400 } }));
    EXPECT_EQ(six->progress, 0);
    EXPECT_TRUE(playCombination(six, { { 82, 1, 300 }, { 83, 1, 250 } }));
    // Kind 14: points kept across combinations.
    Objective* fourteen = Objective::createWithItemsAndTarget(1, 14, intArray({ 4 }), 500, 1, 200, true, 0, 0);
    // Kind 14 keeps its sum between combinations: 300 is short of 500, and 300 + 300 = 600 reaches
    // it.
    EXPECT_FALSE(playCombination(fourteen, { { 79, 1, 300 } }));
    EXPECT_TRUE(playCombination(fourteen, { { 80, 1, 300 } }));
    // Kind 17: the value of a combination holding the trick.
    Objective* seventeen = Objective::createWithItemsAndTarget(1, 17, intArray({ 85 }), 1000, 1, 200, true, 0, 0);
    // Kind 17 uses the ended combination's value: 900 stays below 1000 and 1200 passes.
    EXPECT_FALSE(playCombination(seventeen, { { 85, 1 } }, 900));
    EXPECT_TRUE(playCombination(seventeen, { { 85, 1 } }, 1200));
    // Kind 3 with several params counts its target down.
    Objective* three = Objective::createWithItemsAndTarget(1, 3, intArray({ 1, 1 }), 1000, 1, 200, true, 0, 0);
    // Each combination's 600 is taken off the target, 1000 - 600 = 400, so the second 600
    // completes it.
    EXPECT_FALSE(playCombination(three, { { 85, 1 } }, 600));
    EXPECT_EQ(three->target, 400);
    EXPECT_TRUE(playCombination(three, { { 85, 1 } }, 600));
    // A restart puts the target back.
    three->achieved = 0;
    three->reset();
    EXPECT_EQ(three->target, 1000);
}

TEST_F(ObjectiveTest, RaceValueKinds)
{
    cEntity* p = RaceStatics::player;
    // Kind 13 reads rampsEntered: 2 does not meet the target of 3, 3 does, and success sets done
    // to 1.
    RaceStatics::rampsEntered = 2;
    Objective* ramps = target(13, 3, 0, 1);
    EXPECT_FALSE(ramps->update(p));
    RaceStatics::rampsEntered = 3;
    EXPECT_TRUE(ramps->update(p));
    EXPECT_EQ(ramps->done, 1);

    // Kinds 25, 27 and 28 read raceStats entries 5, 6 and 4.
    Career::raceStats->set(5, 4);
    EXPECT_TRUE(target(25, 4, 1, 1)->update(p));
    Career::raceStats->set(6, 1);
    EXPECT_FALSE(target(27, 2, 1, 1)->update(p));
    Career::raceStats->set(4, 9);
    EXPECT_TRUE(target(28, 9, 0, 1)->update(p));

    // Kind 16: air time in seconds.
    Objective* air = target(16, 1, 1, 1);
    p->airborne = true;
    p->speed = 1000;
    GameState::frameDelta = 50;
    // Each airborne update adds frameDelta 50: 19 updates make 950, and the 20th reaches 1000, one
    // second.
    for (int32_t f = 0; f < 19; ++f)
        EXPECT_FALSE(air->update(p));
    EXPECT_TRUE(air->update(p));

    // Kind 21: jumping over a rider.
    Objective* jump = target(21, 0, 1, 1);
    EXPECT_FALSE(jump->update(p));
    // Kind 21 passes only once the jumped-over-rider animation flag is set.
    p->animFlags[cEntity::kJumpedOverRider] = true;
    EXPECT_TRUE(jump->update(p));

    // Kind 23: a fall while the condition holds.
    Objective* fall = Objective::create(1, 23, 0, 1, 200, true, 0, 1);
    cEntity::cameraEaseOnLanding = false;
    // The player is still airborne from the air-time case, so the fall objective waits until
    // fallen is set.
    EXPECT_FALSE(fall->update(p)); // airborne: pending
    p->fallen = true;
    EXPECT_TRUE(fall->update(p));
}

TEST_F(ObjectiveTest, ForkBranchKind)
{
    race_test::TrackTablesBuilder b(64);
    b.fork(10, 10, 11, 15, 14, 18, 19, 0);
    b.install();
    cEntity* p = RaceStatics::player;
    // Target 1 passes only once the player leaves the branch after riding it; target -1 asks for
    // the other side, so the same ride does not satisfy it.
    Objective* right = target(18, 1, 1, 1);
    p->segment = 16;
    EXPECT_FALSE(right->update(p)); // on the branch: not yet
    p->segment = 20;
    EXPECT_TRUE(right->update(p)); // off the branch after riding it
    Objective* left = target(18, -1, 1, 1);
    p->segment = 16;
    left->update(p);
    p->segment = 20;
    EXPECT_FALSE(left->update(p));
}

TEST_F(ObjectiveTest, StayOnTheGroundFailsOnceAirborne)
{
    cEntity* p = RaceStatics::player;
    Objective* o = target(22, 5, 2, 0);
    p->airborne = false;
    // Kind 22 never passes in update; its end check holds only if the player was never seen
    // airborne, even after landing again.
    EXPECT_FALSE(o->update(p));
    EXPECT_TRUE(o->check(p));
    Objective* q = target(22, 5, 2, 0);
    p->airborne = true;
    q->update(p);
    p->airborne = false;
    EXPECT_FALSE(q->check(p));
}

TEST_F(ObjectiveTest, EndChecks)
{
    cEntity* p = RaceStatics::player;
    RaceProgressStatics::opponentsAhead = 0;
    // Mode 2 judges at the end of the race: kind 1 reads opponentsAhead, 2 the race time, 3 the
    // career score, 4 the fall count and 26 the race score.
    EXPECT_TRUE(target(1, 0, 0, 2)->check(p));
    RaceProgressStatics::opponentsAhead = 2;
    EXPECT_FALSE(target(1, 1, 2, 2)->check(p));
    RaceTiming::raceTimeMs = 59000;
    EXPECT_TRUE(target(2, 60000, 2, 2)->check(p));
    Career::score = 5000;
    EXPECT_TRUE(target(3, 4000, 1, 2)->check(p));
    RaceStatics::fallCount = 0;
    EXPECT_TRUE(target(4, 0, 0, 2)->check(p));
    RaceStatics::fallCount = 1;
    EXPECT_FALSE(target(4, 0, 0, 2)->check(p));
    Career::raceScore = 100;
    EXPECT_TRUE(target(26, 100, 0, 2)->check(p));
    // Mode 1 skips the end check.
    EXPECT_FALSE(target(4, 0, 0, 1)->check(p));
}

TEST_F(ObjectiveTest, AchievedObjectivesAreNotUpdated)
{
    cEntity* p = RaceStatics::player;
    Objective* o = target(13, 3, 0, 1);
    o->achieved = 1;
    RaceStatics::rampsEntered = 0;
    // An achieved objective reports true at once without evaluating its rule, so done stays 0.
    EXPECT_TRUE(o->update(p));
    EXPECT_EQ(o->done, 0);
}

TEST_F(ObjectiveTest, CreateFromTablesAndStoreResults)
{
    installTexts();
    // Records are kept per event, 24 events with 12 flags each; event 3's objective 7 is already
    // marked achieved.
    Career::objectiveRecords = ObjectArray::create(24);
    for (int32_t e = 0; e < 24; ++e)
        static_cast<ObjectArray*>(Career::objectiveRecords)->set(e, BoolArray::create(12));
    static_cast<BoolArray*>(static_cast<ObjectArray*>(Career::objectiveRecords)->get(3))->set(7, 1);
    Career::objectives = ObjectArray::create(12);
    // Setting up event 3 fills all 12 slots: the first six have tier i % 3, a title and a
    // description and no bonus, the last six have a bonus and no title, and only slot 7 starts
    // achieved, taken from the record.
    ObjectiveSetup::createObjectives(3);
    ObjectArray* list = Career::objectives;
    int32_t made = 0;
    for (int32_t i = 0; i < 12; ++i) {
        auto* o = static_cast<Objective*>(list->get(i));
        if (!o)
            continue;
        ++made;
        EXPECT_EQ(o->shown, 1);
        EXPECT_EQ(o->bonus != 0, i >= 6) << i;
        if (i < 6) {
            EXPECT_EQ(o->tier, i % 3);
            EXPECT_NE(o->title, nullptr);
            EXPECT_NE(o->descriptionText, nullptr);
        } else {
            EXPECT_EQ(o->title, nullptr);
        }
        EXPECT_EQ(o->achieved != 0, i == 7) << i;
    }
    EXPECT_EQ(made, 12);

    // The end of a race stores every objective's result under the current event and keeps the
    // race's own record.
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 3;
    Career::objectiveNewFlags = BoolArray::create(12);
    Career::score = 1234;
    RaceStatics::rampsEntered = 2;
    RaceProgressStatics::opponentsAhead = 1;
    // The end of the race writes the event record: entry 0 takes the score 1234, and entries 4 and
    // 7 each hold 2.
    ObjectiveSetup::updateObjectives();
    EXPECT_EQ(TrickScoring::raceEventRecord->get(0), 1234);
    EXPECT_EQ(TrickScoring::raceEventRecord->get(4), 2);
    EXPECT_EQ(TrickScoring::raceEventRecord->get(7), 2);
    // The stored record keeps the earlier achievement of objective 7.
    EXPECT_EQ(static_cast<BoolArray*>(static_cast<ObjectArray*>(Career::objectiveRecords)->get(3))->get(7), 1);
    // No exception is left pending after set-up and storage.
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
