// The player's rail-start and landing records: the jump length and air time of every landed
// jump, and the landing bonus for how well the last trick animation was timed.

#include "game/core/Career.h"
#include "game/core/HalvixPlayer.h"
#include "game/core/cGame.h"
#include "game/race/cEntity.h"

namespace {

constexpr int32_t kLandingSound = 17;
constexpr int32_t kEffectsChannel = 1;
constexpr int32_t kFallPenalty = -1000;

void clearTrickTiming()
{
    cGame::trickAnimEnd = -1;
    cGame::trickAnimSeen = 0;
}

}

void cEntity::railStart()
{
    if (!isPlayer())
        return;
    railLanding = false;
    railLeft = false;
    cGame::railStartPosition = (segment << 8) + subPosition;
    cGame::railStartMarker = -1;
    cGame::railDistance = 0;
}

void cEntity::scoreLanding()
{
    if (!isPlayer())
        return;
    railLanding = false;
    railLeft = false;
    if (fallen) {
        cGame::landingScore += kFallPenalty;
        cGame::lastLandingBonus = kFallPenalty;
        clearTrickTiming();
        return;
    }
    if (cGame::effectsOn) {
        int32_t priority = cGame::musicSoundId == kLandingSound ? 1 : 2;
        HalvixPlayer::queueCommand(kEffectsChannel, 3, kLandingSound, priority, 100, 1);
    }
    int32_t landing = cGame::takeOffMarker != -1 ? cGame::takeOffMarker.get() : (segment << 8) + subPosition;
    int32_t length = landing - cGame::takeOffPosition;
    if (length > 0) {
        Career::scoreValueSum += length;
        Career::scoreTimeSum += cGame::raceTimeMs - cGame::takeOffTime;
        Career::scoreCount += 1;
    }
    if (cGame::trickAnimSeen) {
        int32_t bonus = cGame::landingBonusFor(cGame::frameCount - cGame::trickAnimEnd);
        cGame::landingScore += bonus;
        cGame::lastLandingBonus = bonus;
        clearTrickTiming();
    }
}
