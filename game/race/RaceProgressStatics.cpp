#include "game/race/RaceProgressStatics.h"

void RaceProgressStatics::startRace(bool opponentEvent)
{
    opponentCount = kOpponentSlots;
    maxActiveOpponents = kOpponentSlots;
    opponentsAhead = kOpponentSlots;
    lapCount = 1;
    opponentsEnabled = opponentEvent ? 1 : 0;
    if (!finishOrder)
        finishOrder = IntArray::create(kOpponentSlots);
    if (!finishTimes)
        finishTimes = Long64Array::create(kOpponentSlots);
    for (int32_t i = 0; i < kOpponentSlots; ++i) {
        finishOrder->set(i, i);
        finishTimes->set(i, -1);
    }
    finishCount = 0;
    if (opponentsEnabled && !menuAttract)
        activeOpponents = 0;
}
