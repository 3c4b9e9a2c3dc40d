#pragma once
// One objective of an event: a challenge such as a finishing place, a time, a trick score, a
// sequence of tricks, air time or a fork branch. Twelve are built from the objective tables when
// an event is set up (ObjectiveSetup::createObjectives), updated every race frame while not achieved,
// judged once more at the end of the race (check), and their results saved per event.
//
// Kinds (progress rules in Objective.cpp): 1 finishing place, 2 race time, 3 trick score or
// points to collect, 4 no fall, 6/14 points of matching tricks, 7 hold time, 8/9/10/24 trick
// sequences, 11 a set of tricks, 12 touched models, 13 ramps, 15/16 air time, 17 points of one
// trick, 18 a fork branch, 19 direction changes, 20 riding backwards, 21 jumping a rider,
// 22 staying on the ground, 23 a fall after a condition, 25/27/28 race statistics, 26 the
// race's final score.
//
// The objective answers the career's CareerObjective interface (same id), so the results pages
// read it without knowing the race.

#include "game/base/CareerObjective.h"
#include "game/race/cEntity.h"
#include "runtime/Arrays.h"
#include "runtime/Object.h"

#include <cstdint>

class cEntity;

class Objective final : public Object, public CareerObjective {
public:
    static constexpr int32_t kClassId = 129;
    static constexpr int32_t kCount = 12;

    static void listRefs(tolv::RefList& refs);

    // Objective(mode, kind, target, op, textId, bonus, tier, condition).
    static Objective* create(int32_t mode, int32_t kind, int32_t target, int32_t op, int32_t textId, bool bonus, int32_t tier,
                             int32_t condition);
    // Objective(mode, kind, count, value, op, textId, bonus, tier, condition).
    static Objective* createCounted(int32_t mode, int32_t kind, int32_t count, int32_t value, int32_t op, int32_t textId,
                                    bool bonus, int32_t tier, int32_t condition);
    // Objective(mode, kind, items, op, textId, bonus, tier, condition).
    static Objective* createWithItems(int32_t mode, int32_t kind, IntArray* items, int32_t op, int32_t textId, bool bonus,
                                      int32_t tier, int32_t condition);
    // Objective(mode, kind, items, target, op, textId, bonus, tier, condition).
    static Objective* createWithItemsAndTarget(int32_t mode, int32_t kind, IntArray* items, int32_t target, int32_t op,
                                               int32_t textId, bool bonus, int32_t tier, int32_t condition);

    void* castInterface(int32_t id) override;

    // The template text textId with the value inserted at its '~' (twice for kind 10).
    CharArray* getText(int32_t textId, int32_t value);
    bool update(cEntity* player);
    void updateKind14(cEntity* player);
    bool check(cEntity* player);
    // A new race: no progress, no sequence repeats, the table's target, no item done and no
    // combination pending.
    void reset();
    bool conditionMet(cEntity* player);

    static bool compare(int32_t op, int64_t a, int64_t b);
    static bool trickMatches(int32_t category, int32_t trickId, bool facingLeft);
    static bool trickMatches(int32_t category, int32_t trickId) { return trickMatches(category, trickId, false); }

    // CareerObjective.
    bool isAchieved() override { return achieved != 0; }
    int32_t completionValue() override { return done; }
    String* description() override;
    String* sectionTitle() override;

    int32_t mode;
    int32_t kind;
    int32_t target;
    IntArray* params;
    BoolArray* itemDone;
    int32_t progress;
    int32_t condition;
    int32_t op;
    CharArray* shortText;
    CharArray* title;
    CharArray* descriptionText;
    int8_t bonus;
    int32_t tier;
    uint16_t repeatsNeeded;
    int32_t repeatsDone;
    int8_t achieved;
    int8_t pending;
    int32_t done;
    int32_t shown;
    // The target as built: kinds 3 and 20 count their target down or up during a race, and
    // reset puts it back, so a restarted race starts from the table's value.
    int32_t initialTarget;

private:
    static Objective* allocate(int32_t mode, int32_t kind, int32_t op, bool bonus, int32_t tier, int32_t condition);
    void finishText(int32_t textId, int32_t value);
    // The combination's processing for the "after a combination" kinds.
    bool combinationEnded(cEntity* player);
    void updateSequence(cEntity* player);
    // The steps of update for the kinds that take more than a few lines.
    void updateTrickPoints(cEntity* player);
    void updateTrickCount(cEntity* player);
    void updateTrickSet(cEntity* player);
    void updateTouchedModels(cEntity* player);
    void updateTrickScore(cEntity* player);
};
