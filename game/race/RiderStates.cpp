// Rider states (bumps, knocks, falls, the gap fall, the slow-down), the edge zones that push
// riders back from walls, and the animation choice that turns the rider's situation into an
// animation of the rider sprite every frame.

#include "game/race/cEntity.h"

#include "game/base/GameTables.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"

using namespace race_maths;

namespace {

constexpr int32_t kBumpSound = 15;

void bumpSound() { Util::playSound(kBumpSound, 1, 1); }

int32_t zoneValue(IntArray* table, int32_t i)
{
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(i);
}

// Entry i of trick t's animation row; -1 when the tables do not have it.
int32_t trickAnim(int32_t t, int32_t i)
{
    ObjectArray* rows = GameTables::trickAnims;
    if (!tolv::nullCheck(rows))
        return -1;
    auto* row = static_cast<IntArray*>(rows->get(t));
    if (!tolv::nullCheck(row))
        return -1;
    return row->get(i);
}

}

// A player whose balance is below 1 always ends up in kRiderFall, whatever s asks for, and the
// combo points are hidden first. Every call clears fallen and hardFall, and then the case sets
// them again. The shared tail after the switch runs only for the three states that set fallen:
// kRiderFall, kRiderHazardFall and kRiderGapFall.
void cEntity::setState(int32_t s, int32_t arg)
{
    const bool player = isPlayer();
    if (player && balance < 1) {
        TrickScoring::hideComboPoints();
        s = kRiderFall;
    }
    inState = true;
    fallen = false;
    hardFall = false;
    state = s;
    switch (s) {
    case kRiderBumpLeft:
    case kRiderBumpRight:
        if (player)
            bumpSound();
        else
            lean = s == kRiderBumpLeft ? 1 : -1;
        stateTimer = Entity::stateTime;
        break;
    case kRiderBump:
    case kRiderObjectBump:
        if (player)
            bumpSound();
        stateTimer = Entity::stateTime;
        break;
    case kRiderFall: {
        fallen = true;
        // longRecovery picks the longer timer. Every velocity below is divided by this timer, so
        // the slide speed depends on it.
        stateTimer = longRecovery ? Entity::longFallTime.get() : Entity::fallTime.get();
        // The rider slides to the centre line during the fall.
        int32_t v = tolv::jdiv(tolv::jshl(-2 * lateral, 12), stateTimer);
        // This is -2 x lateral in 12-bit fixed point, spread over the fall. For example, lateral
        // 50 and stateTimer 20 give jshl(-100, 12) = -409600, and -409600 / 20 = -20480. All three
        // velocities get the same value.
        lateralVelocity = v;
        knockVelocity = v;
        driftVelocity = v;
        if (player) {
            RaceStatics::countFall();
            railLanding = false;
            railLeft = false;
            gear = 1;
            RaceStatics::startFocalEase(Game::cameraEaseTime);
            cEntity::gearTwoSet = false;
            SoundSettings::startScreenShake(Game::fallShakeTime, 0, 2, 4);
            speed = 0;
            // A hard fall triples the timer and eases the camera over that whole longer fall. Any
            // other player fall sets subPosition to 200 instead.
            if (arg == kHardFallArg) {
                hardFall = true;
                stateTimer *= 3;
                RaceStatics::startFocalEase(stateTimer);
            } else {
                subPosition = 200;
            }
        } else {
            balance = balanceMax;
        }
        break;
    }
    case kRiderSlowDown:
        stateTimer = Entity::stateTime;
        // The slow-down does not reduce the speed gradually: it sets it straight to 30 km/h,
        // converted by race_units::kmh.
        speed = race_units::kmh(30);
        if (player) {
            RaceStatics::startFocalEase(Game::cameraEaseTime);
            SoundSettings::startScreenShake(Game::fallShakeTime, 0, 1, 4);
            bumpSound();
        }
        break;
    case kRiderHazardFall:
        fallen = true;
        lateralVelocity = 0;
        knockVelocity = 0;
        driftVelocity = 0;
        stateTimer = Entity::fallTime;
        // A hazard fall always records the left side as the hit side, and it removes all sideways
        // motion instead of sliding the rider.
        hitSide = -1;
        if (player) {
            gear = 1;
            cEntity::gearTwoSet = false;
            RaceStatics::startFocalEase(Game::cameraEaseTime);
            SoundSettings::startScreenShake(Game::fallShakeTime, 0, 1, 4);
        } else {
            balance = balanceMax;
        }
        break;
    case kRiderGapFall:
        fallen = true;
        // gapFall is only ever set here; setState does not clear it on later states.
        gapFall = true;
        lateralVelocity = 0;
        knockVelocity = 0;
        driftVelocity = 0;
        stateTimer = Entity::fallTime;
        speed = 0;
        if (player) {
            gear = 1;
            cEntity::gearTwoSet = false;
            RaceStatics::startFocalEase(Game::cameraEaseTime);
        } else {
            balance = balanceMax;
        }
        break;
    default:
        break;
    }
    // Every fall stops any slow-down that is in progress.
    if (fallen) {
        slowTimer = 0;
        slowGuard = 0;
    }
    if (player && fallen) {
        TrickScoring::resetTrickState();
        cEntity::slideCheckPending = true;
        // A fall while off the surface (grinding or airborne) ends the balance, the grind and the
        // air state. addRailDistance runs right after grinding is cleared.
        if (!onSurface) {
            surfaceHeight = 0;
            RaceStatics::stopBalance();
            grinding = false;
            addRailDistance();
            airborne = false;
            RaceView::showFullAirControls();
            stopEffect();
        }
        SoundSettings::vibrateIfEnabled(2000);
        Entity::clearPassesWhileDown();
        bumpSound();
    }
}

void cEntity::setStateDefault(int32_t s) { setState(s, -1); }

void cEntity::edgeZonePush()
{
    int32_t zones = TrackTables::zoneCount;
    if (finishAnim || zones <= 0)
        return;
    int32_t zone = -1;
    // The loop stops at the first zone whose segment range [zoneFirst, zoneLast] contains the
    // rider's segment. Overlapping zones after it are ignored.
    for (int32_t i = 0; i < zones && zone < 0; ++i) {
        if (zoneValue(TrackTables::zoneFirst, i) <= segment && segment <= zoneValue(TrackTables::zoneLast, i))
            zone = i;
    }
    if (zone < 0)
        return;
    int32_t w = halfWidth();
    int32_t h = trackRightEdge();
    int32_t left = lateral - w;
    int32_t right = lateral + w;
    // Only the side that the rider's centre is on is tested; lateral 0 counts as the right side.
    // hitSide is written even when no push follows.
    hitSide = lateral < 0 ? -1 : 1;
    if (hitSide == -1) {
        int32_t m = zoneValue(TrackTables::zoneLeftModel, zone);
        // Model 255 means the zone has no marker model on this side. No push happens unless the
        // rider's left edge is past -h.
        if (m == 255 || left >= -h || !TrackModel::segmentHasZoneMarker(m))
            return;
        // The rider is snapped back only when more than 10 units beyond the edge. For example,
        // with h = 100 and w = 8: lateral -115 gives left -123, which is below -110, so lateral
        // becomes w - h = -92. Lateral -105 gives left -113, so lateral is kept but the knock
        // still happens.
        if (left < -(h + 10))
            lateral = w - h;
        knockFromWall();
        return;
    }
    int32_t m = zoneValue(TrackTables::zoneRightModel, zone);
    if (m == 255 || right <= h || !TrackModel::segmentHasZoneMarker(m))
        return;
    // This mirrors the left side: right = lateral + w beyond h + 10 puts the right edge back
    // exactly on h.
    if (right > h + 10)
        lateral = h - w;
    knockFromWall();
}

// Maps trickPhase to a column of the trick's animation row. Phase 0 plays column 0 once, or column
// 4 when turning with an odd trickRepeat. Phase 1 loops column 1. Phase 2 plays column 2 once. Any
// other phase returns -1 and leaves loop untouched.
int32_t cEntity::trickAnimEntry(bool turning, bool& loop)
{
    switch (trickPhase) {
    case 0:
        trickAltAnim = turning && (trickRepeat & 1) != 0;
        loop = false;
        return trickAltAnim ? 4 : 0;
    case 1:
        loop = true;
        return 1;
    case 2:
        loop = false;
        return 2;
    default:
        return -1;
    }
}

// First builds the lean animation and updates the full-lean flags, then takes the first rule that
// matches, in priority order from falls down to lean extremes. A negative result plays nothing new
// this frame.
void cEntity::chooseAnim(int32_t dt)
{
    bool& f0 = animFlags[kAnimLeanSpecial];
    bool& f2 = animFlags[kFullLeanLeft];
    bool& f3 = animFlags[kFullLeanRight];
    bool& f4 = animFlags[kLeanSpecialDone];
    const int32_t mode = RaceStatics::ridingMode;

    // 1, 2. The lean animation and its extremes.
    int32_t f = facingLeft ? -1 : 1;
    // Facing flips the lean. Lean 2 gives 5 facing right and 1 facing left; lean -3 facing right
    // gives 0, a full left lean. Clamped leans past ±3 give values below 0 or above 6.
    int32_t leanAnim = 3 + f * clampInt(lean, -8, 8);
    bool leanLoop = true;
    // In mode 1, centred and not turning, 83 plays once and then 81 loops. A rider already on 81,
    // 4 or 2 goes straight to 81.
    if (leanAnim == 3 && mode == 1 && turnDir == 0) {
        if (anim == 83) {
            leanAnim = animDone ? 81 : 83;
            leanLoop = false;
        } else if (anim == 81 || anim == 4 || anim == 2) {
            leanAnim = 81;
        } else {
            leanAnim = 83;
            leanLoop = false;
        }
    }
    if (leanAnim == 0) {
        f2 = true;
        f3 = false;
    } else if (leanAnim == 6) {
        f2 = false;
        f3 = true;
    } else if (!f0) {
        f2 = false;
        f3 = false;
    }

    // 3. The first rule that applies.
    int32_t a = leanAnim;
    bool loop = leanLoop;
    if (finishAnim || fallen) {
        a = 71;
        loop = false;
    } else if (grinding || onObject) {
        int32_t b = railAnimBase;
        // Outside the balance range b+58..b+62, the mount animation b+57 plays once. Once it is
        // done, b+58 loops.
        if (anim < b + 58 || anim > b + 62) {
            bool mounted = anim == b + 57 && animDone;
            a = mounted ? b + 58 : b + 57;
            loop = mounted;
        } else {
            a = b + 58;
            loop = true;
            if (RaceStatics::balanceActive) {
                // The balance angle is converted to degrees, with 2048 units to a turn. For
                // example, balanceAngle 512 gives 184320 >> 11 = 90, which falls in the 80..100
                // band, so the rider keeps the level animation b+58.
                int32_t deg = tolv::jshr(RaceStatics::balanceAngle * 360, 11);
                if (deg >= 121)
                    a = b + 62;
                else if (deg >= 101)
                    a = b + 61;
                else if (deg >= 80)
                    a = b + 58;
                else if (deg >= 60)
                    a = b + 59;
                else
                    a = b + 60;
            }
        }
    } else if (trickPending) {
        // The turning flag passed in is true only in phase 0 when column 3 of the trick's row is
        // 1. That flag alone chooses the alternate column 4.
        const int32_t entry = trickAnimEntry(trickPhase == 0 && trickAnim(trickId, 3) == 1, loop);
        if (entry >= 0)
            a = trickAnim(trickId, entry);
    } else if (airborne) {
        // While rising (verticalSpeed 1 or more) the rider shows 10. Otherwise 12 is used below
        // height 57 and 11 at 57 or above.
        a = verticalSpeed < 1 ? (height < 57 ? 12 : 11) : 10;
        loop = false;
    } else if (anim == 85 || (speed >= 1 && anim == 74)) {
        if (anim == 72)
            a = 72;
        else if (anim == 85)
            a = animDone ? 72 : 85;
        else
            a = 85;
        loop = false;
    } else if (trickInput) {
        // The trick input plays 8 once and then loops 7.
        if (anim == 8) {
            a = animDone ? 7 : 8;
            loop = false;
        } else if (anim == 7) {
            a = 7;
            loop = true;
        } else {
            a = 8;
            loop = false;
        }
    } else if (speed > -20 && speed < 1) {
        a = 74;
        loop = true;
        cEntity::controlPause = false;
    } else if (targetSpeed == 0 || gear == 0) {
        // In mode 0 with no target speed or in gear 0, 72 plays once and 73 is then held. In mode
        // 1, 82 plays unless the rider is already on 80 or 3, which loop 3.
        if (mode == 0) {
            if (anim == 73)
                a = 73;
            else if (anim == 72)
                a = animDone ? 73 : 72;
            else
                a = 72;
            loop = false;
        } else if (anim == 80 || anim == 3) {
            a = 3;
            loop = true;
        } else {
            a = 82;
            loop = false;
        }
    } else if (!f0) {
        // Before the landing is registered, a landing animation that is still running is kept
        // instead of the lean.
        if (!landed) {
            // The fast stance's landing animation goes on by the mode the landing came down in:
            // the landing itself has already dropped the rider back to ordinary riding.
            bool landingAnim = (anim == 13 && mode == 0) || (anim == 84 && (mode == 1 || RaceStatics::landingMode == 1));
            if (landingAnim && !animDone) {
                a = anim;
                loop = false;
            }
        } else if (lastJumpPeak > 200) {
            // The landing has already cleared jumpPeak and dropped mode 1: its own peak and the
            // mode it came down in choose the landing animation.
            a = RaceStatics::landingMode == 1 ? 84 : 13;
            loop = false;
            jumpPeak = 0;
        }
    } else if (!f3 && f2) {
        a = 75;
        loop = false;
        if (!(anim == 75 && animDone)) {
            cEntity::controlPause = true;
            f4 = false;
        } else {
            f4 = true;
            cEntity::controlPause = false;
            f2 = false;
            f3 = false;
            f0 = false;
        }
    } else if (f3) {
        f0 = false;
    }

    // 4.
    if (a < 0)
        return;
    chosenAnim = a;
    animFrame = playAnim(a, loop, dt);
}
