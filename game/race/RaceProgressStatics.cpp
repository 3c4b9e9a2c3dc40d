/*
 * Resets and fills the race's result tables: startRace sets the counts for the five opponent slots
 * and readies the finish tables, and recordFinish appends an opponent's finish to them once.
 */
#include "game/race/RaceProgressStatics.h"

#include "runtime/Exceptions.h"

void RaceProgressStatics::startRace(bool opponentEvent)
{
    opponentCount = kOpponentSlots;
    maxActiveOpponents = kOpponentSlots;
    opponentsAhead = kOpponentSlots;
    lapCount = 1;
    opponentsEnabled = opponentEvent ? 1 : 0;
    // The tables are created only the first time; each later race reuses and overwrites them.
    if (!finishOrder)
        finishOrder = IntArray::create(kOpponentSlots);
    if (!finishTimes)
        finishTimes = Long64Array::create(kOpponentSlots);
    for (int32_t i = 0; i < kOpponentSlots; ++i) {
        finishOrder->set(i, i);
        finishTimes->set(i, -1);
    }
    finishCount = 0;
    // Only an opponent event outside attract mode empties the pack; otherwise activeOpponents
    // keeps its earlier value.
    if (opponentsEnabled && !menuAttract)
        activeOpponents = 0;
}


void RaceProgressStatics::recordFinish(int32_t opponent, int64_t time)
{
    IntArray* order = finishOrder;
    Long64Array* times = finishTimes;
    if (!tolv::nullCheck(order) || !tolv::nullCheck(times))
        return;
    // Each opponent finishes once, and the tables hold one entry per opponent.
    int32_t count = finishCount;
    // The scan covers only the finishes recorded so far, so a second call for the same opponent
    // changes nothing.
    for (int32_t i = 0; i < count && i < order->count(); ++i)
        if (order->get(i) == opponent)
            return;
    if (count >= order->count() || count >= times->count())
        return;
    order->set(count, opponent);
    times->set(count, time);
    finishCount = count + 1;
}
