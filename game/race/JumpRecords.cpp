// The player's rail-start and landing records: the jump length and air time of every landed
// jump, and the landing bonus for how well the last trick animation was timed.

#include "game/base/Career.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/base/GameState.h"
#include "game/race/RaceTiming.h"

namespace {

constexpr int32_t kLandingSound = 17;
constexpr int32_t kEffectsChannel = 1;
constexpr int32_t kFallPenalty = -1000;

// The landing points are the race's extra score: the results add them to the breakdown.
void addLandingPoints(int32_t points)
{
    TrickScoring::addLandingPoints(points);
    Career::noteExtraScore(TrickScoring::landingScore);
}

}

void cEntity::railStart()
{
    if (!isPlayer())
        return;
    railLanding = false;
    railLeft = false;
    RaceStatics::startRailRecord((segment << 8) + subPosition);
}

void cEntity::scoreLanding()
{
    if (!isPlayer())
        return;
    railLanding = false;
    railLeft = false;
    // A landing ends the jump that the last take-off began. The rider also lands without a
    // take-off of his own (a rail met at snow level, the snow after sliding off a rail's end):
    // measured from an older take-off, such a landing would count the whole way since then as
    // one long jump, so only the first landing after a take-off is a jump.
    const int64_t takeOffTime = RaceStatics::endTakeOff();
    const bool tookOff = takeOffTime >= 0;
    if (fallen) {
        addLandingPoints(kFallPenalty);
        TrickScoring::clearTrickTiming();
        return;
    }
    if (SaveRecord::effectsOn) {
        int32_t priority = SoundSettings::musicSoundId == kLandingSound ? 1 : 2;
        HalvixPlayer::queueCommand(kEffectsChannel, 3, kLandingSound, priority, 100, 1);
    }
    int32_t landing = RaceStatics::takeOffMarker != -1 ? RaceStatics::takeOffMarker.get() : (segment << 8) + subPosition;
    int32_t length = landing - RaceStatics::takeOffPosition;
    if (tookOff && length > 0)
        Career::countJump(length, RaceTiming::raceTimeMs - takeOffTime);
    if (TrickScoring::trickAnimSeen) {
        int32_t bonus = TrickScoring::landingBonusFor(GameState::frameCount - TrickScoring::trickAnimEnd);
        addLandingPoints(bonus);
        TrickScoring::clearTrickTiming();
    }
}
