#pragma once
// The race's counts and results: how many opponents race and how many of them are in the racing
// pack, whether the event has opponents, the laps, the opponents ahead of the player, the order
// and times in which they finish.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceProgressStatics {
    static constexpr int32_t kOpponentSlots = 5;
    // The visible rows times 256: how far ahead an opponent is still in sight.
    static constexpr int32_t kVisibleDistance = 14 * 256;

    // Opponents in the race (set up as kOpponentSlots), the laps to ride, and how many opponents
    // are ahead of the player (his place less one).
    static inline tolv::Static<int32_t> opponentCount;
    static inline tolv::Static<int32_t> lapCount;
    static inline tolv::Static<int32_t> opponentsAhead;
    // An opponent passes the player, or the player passes an opponent.
    static void opponentPassedPlayer() { opponentsAhead += 1; }
    static void playerPassedOpponent() { opponentsAhead -= 1; }
    // Opponents in the racing pack, and the most the pack takes.
    static inline tolv::Static<int32_t> activeOpponents;
    static inline tolv::Static<int32_t> maxActiveOpponents;
    // An opponent joins the pack, or leaves it.
    static void joinPack() { activeOpponents += 1; }
    static void leavePack() { activeOpponents -= 1; }
    // The event is a race against opponents (event kind 4).
    static inline tolv::Static<int8_t> opponentsEnabled;
    // int[5] opponent numbers and long[5] race times in finishing order; finishCount used.
    static inline tolv::Static<IntArray*> finishOrder;
    static inline tolv::Static<Long64Array*> finishTimes;
    static inline tolv::Static<int32_t> finishCount;
    // A new race of one lap: every opponent slot in the race and ahead of the player, none home
    // yet (the finishing order the slots' own, no times); opponents ride only an event against
    // them (opponentEvent), and then, out of attract mode, the racing pack starts empty.
    static void startRace(bool opponentEvent);
    // Opponent number opponent finishes at time (ms): once, while the tables have room.
    static void recordFinish(int32_t opponent, int64_t time);
    // Attract mode: while set the race runs without opponents. On from start-up until the player
    // first chooses an item of the main menu.
    static inline tolv::Static<int8_t> menuAttract;

    // Start-up: attract mode on.
    static void initMenuAttract() { menuAttract = 1; }
    // The player's first choice in the main menu ends it.
    static void endMenuAttract() { menuAttract = 0; }
};
