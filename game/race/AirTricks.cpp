// The player's air control (a little steering, and tricks chosen by key combinations, each with
// a start, a hold and an end phase) and the end of the player step: the snow spray of carving,
// take-off and landing, and the slow refill of the balance.

#include "game/race/cEntity.h"

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/Util.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/base/GameState.h"
#include "game/race/Spray.h"
#include "runtime/Exceptions.h"

using namespace race_maths;

namespace {

// {key, trick}: while trick 12 is held, a recorded key switches to another trick.
constexpr int32_t kSwitchTrick = 12;
// Each row is {key, trick}. In the hold phase of trick 12, a match on the one-key pattern of row i
// switches to trick kSwitchPairs[i][1]; for example, key 3 switches to trick 0.
constexpr int32_t kSwitchPairs[6][2] = { { 3, 0 }, { 4, 2 }, { 10, 4 }, { 8, 6 }, { 9, 8 }, { 7, 10 } };

// Returns row i of a table of int rows, or null when the table or the row is null, so that callers
// can fall back instead of failing.
IntArray* rowOf(ObjectArray* table, int32_t i)
{
    if (!tolv::nullCheck(table))
        return nullptr;
    auto* row = static_cast<IntArray*>(table->get(i));
    return tolv::nullCheck(row) ? row : nullptr;
}

// Returns entry j of row i, or the fallback when the row is missing; airControl passes -1 as the
// fallback for an absent animation and 0 for an absent score.
int32_t entryOf(ObjectArray* table, int32_t i, int32_t j, int32_t fallback)
{
    IntArray* row = rowOf(table, i);
    return row ? row->get(j) : fallback;
}

// The one-key patterns of the switch pairs, made the first time they are needed.
ObjectArray* switchPatterns()
{
    // The patterns are cached in cEntity::trickSwitchPatterns and built only on the first call;
    // later calls return the cached array as it stands.
    ObjectArray* patterns = cEntity::trickSwitchPatterns;
    if (patterns)
        return patterns;
    // The array is stored before it is filled, so a row whose IntArray::create failed stays null.
    patterns = ObjectArray::create(IntArray::kClassId, 6);
    cEntity::trickSwitchPatterns = patterns;
    for (int32_t i = 0; patterns && i < 6; ++i) {
        IntArray* pattern = IntArray::create(1);
        if (!pattern)
            break;
        pattern->set(0, kSwitchPairs[i][0]);
        patterns = cEntity::trickSwitchPatterns;
        patterns->set(i, pattern);
    }
    return cEntity::trickSwitchPatterns;
}

}

// Runs one frame of air control: the trick state machine on trickPhase (-1 none, 0 start
// animation, 1 hold, 2 end animation), then returns this frame's lateral steer.
int32_t cEntity::airControl(int32_t dt)
{
    // 1, 2.
    TrickScoring::runDownComboTime(GameState::frameTick);
    // Both flags are cleared every frame; only an active trick phase sets trickPending again.
    trickPending = false;
    trickInput = false;

    // 3. Air steering, a quarter of the ground's; left wins.
    int32_t steer = 0;
    // Keys 3 or 7 steer left and keys 4 or 8 steer right; with a maxLateralSpeed of 400 the steer
    // is -100 or 100.
    if (KeyInput::held(3) || KeyInput::held(7))
        steer = -(maxLateralSpeed >> 2);
    else if (KeyInput::held(4) || KeyInput::held(8))
        steer = maxLateralSpeed >> 2;

    ObjectArray* anims = GameTables::trickAnims;
    ObjectArray* records = GameTables::trickScores;
    ObjectArray* keysRight = GameTables::trickKeysA;
    // When facing left, the patterns are read from trickKeysB, but the number of tricks still
    // comes from trickKeysA.
    ObjectArray* keys = facingLeft ? GameTables::trickKeysB.get() : keysRight;

    // The hold key of the running trick: the last entry of its pattern, >> 8 for a double press.
    auto holdKeyState = [&]() {
        IntArray* pattern = rowOf(keys, trickId);
        if (!pattern || pattern->count() < 1)
            return 0;
        int32_t k = pattern->get(pattern->count() - 1);
        if (k >= 256)
            k >>= 8;
        return KeyInput::snapshotOf(k);
    };
    // Points are awarded only while speed is positive, from entries 0 and 1 of the trick's score
    // row.
    auto award = [&](int32_t t) {
        if (speed > 0)
            TrickScoring::awardTrick(entryOf(records, t, 0, 0), entryOf(records, t, 1, 0));
    };

    switch (trickPhase) {
    // A trick can start only above height 1. The first pattern that matches the recorded keys and
    // whose axes agree with the facing wins, and the search stops there.
    case -1: {
        if (height <= 1)
            break;
        int32_t count = keysRight ? keysRight->count() : 0;
        for (int32_t i = 0; i < count; ++i) {
            IntArray* pattern = rowOf(keys, i);
            if (!pattern)
                continue;
            if (!TrickScoring::matchCombo(pattern) || !TrickScoring::trickAxesAgree(i, facingLeft))
                continue;
            trickPending = true;
            trickTime = 0;
            trickId = i;
            // Anim entry 0 is the start animation; with none (-1) the trick goes straight to the
            // hold phase. An entry 3 of 1 marks a turning trick, whose facing flips when it ends.
            if (entryOf(anims, i, 0, -1) == -1) {
                trickPhase = 1;
            } else {
                trickPhase = 0;
                trickRepeat = 0;
                if (entryOf(anims, i, 3, 0) == 1)
                    facingNext = !facingLeft;
            }
            TrickScoring::accumulateTrickAxes(i, facingLeft);
            award(i);
            break;
        }
        break;
    }
    case 0: {
        // The start animation runs on until it is done or near its end. When it is done, not near
        // the end, and the trick has a hold animation (entry 1), the trick moves to the hold
        // phase. Otherwise the held key replays the trick with another award, and releasing the
        // key ends it and applies the pending facing.
        bool near = atAnimNearEnd();
        if (!animDone && !near) {
            // The start animation goes on.
        } else if (animDone && !near && entryOf(anims, trickId, 1, -1) != -1) {
            trickPhase = 1;
        } else if (holdKeyState() > 0) {
            trickRepeat += 1;
            trickTime = 0;
            award(trickId);
            setAnim(entryOf(anims, trickId, 0, -1));
        } else {
            trickPhase = -1;
            if (!trickAltAnim && entryOf(anims, trickId, 3, 0) == 1)
                facingLeft = facingNext;
        }
        trickPending = true;
        break;
    }
    // Time accrues while the hold key is down. On release, the trick goes to the end phase if anim
    // entry 2 exists, and otherwise straight to no trick.
    case 1: {
        int32_t holdState = holdKeyState();
        bool switched = false;
        // Only trick 12 can switch. A matching switch key restarts the trick as its pair in phase
        // 0 with the facing flipped, and counts its axes and award like a fresh start.
        if (trickId == kSwitchTrick) {
            ObjectArray* patterns = switchPatterns();
            for (int32_t i = 0; patterns && i < 6 && !switched; ++i) {
                if (!TrickScoring::matchCombo(static_cast<IntArray*>(patterns->get(i))))
                    continue;
                switched = true;
                trickId = kSwitchPairs[i][1];
                trickTime = 0;
                trickPhase = 0;
                trickRepeat = 0;
                facingNext = !facingLeft;
                TrickScoring::accumulateTrickAxes(trickId, facingLeft);
                award(trickId);
            }
        }
        if (!switched) {
            if (holdState > 0)
                trickTime += dt;
            else
                trickPhase = entryOf(anims, trickId, 2, -1) != -1 ? 2 : -1;
        }
        // With a trickTime of 2048 and a record entry 2 of 100, 2048*100 >> 12 = 50 is passed on;
        // after a switch, trickTime is 0, so nothing is added.
        TrickScoring::scoreTrickWithRepeats(tolv::jshr(trickTime * entryOf(records, trickId, 2, 0), 12));
        trickPending = true;
        break;
    }
    // Phase 2 keeps the trick pending until the end animation is done, then frees the phase.
    case 2:
        if (!animDone)
            trickPending = true;
        else
            trickPhase = -1;
        break;
    default:
        break;
    }
    return steer;
}

// Spawns snow particles for carving, take-off and landing, each gated by the RaceStatics spray
// flags, then refills the balance.
void cEntity::throwSpray(int32_t dt)
{
    // 1. Ground spray of carving.
    int32_t absLean = absInt(lean);
    // Carving needs a lean above 1 either way, a height under 50 and no trick input. It gives 20
    // particles per unit of lean, so a lean of -3 gives 60.
    if (absLean > 1 && height < 50 && !trickInput) {
        int32_t n = 20 * absLean;
        bool carve = height == 0;
        // The lateral offset lies between 0 and -5*lean; particles past the first 2*|lean| reach
        // up to -10*lean. For example, a lean of -2 gives lo 0, hi 10 and farHi 20.
        int32_t lo = -5 * lean < 0 ? -5 * lean : 0;
        int32_t hi = -5 * lean > 0 ? -5 * lean : 0;
        int32_t farHi = -10 * lean > 0 ? -10 * lean : 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t a = carve ? -4 * lean : Util::randomRange(-4, 5);
            bool nearParticle = i <= 2 * absLean;
            int32_t b;
            if (nearParticle)
                b = carve ? Util::randomRange(-4, 2) : Util::randomRange(-2, 4);
            else
                b = carve ? Util::randomRange(-6, -2) : -5;
            int32_t z = nearParticle ? Util::randomRange(lo, hi) : Util::randomRange(lo, farHi);
            int32_t w = Util::randomRange(-5, -2);
            Spray::spawnSpray(screenX - 9 * lean - z, screenY + w, a, b, false);
        }
    }

    // 2. Take-off spray.
    int32_t v = tolv::jshr(verticalSpeed, 12);
    // Take-off spray needs a positive verticalSpeed >> 12. A value of 20 gives 7 particles, or 10
    // when sprayLong is set.
    if (airborne && v > 0 && !RaceStatics::sprayJump) {
        if (!RaceStatics::sprayDone) {
            int32_t n = v * 35 / 100;
            if (RaceStatics::sprayLong)
                n += v * 15 / 100;
            for (int32_t i = 0; i < n; ++i) {
                int32_t a = Util::randomRange(-4, 4);
                // Jumps whose peak is above 60 throw the particles wider.
                int32_t b = jumpPeak <= 60 ? Util::randomRange(-2, 2) : Util::randomRange(-4, 6);
                int32_t dx = Util::randomRange(-6, 6);
                int32_t dy = Util::randomRange(-14, 10);
                Spray::spawnSpray(screenX + dx, screenY + dy, a, b, true);
            }
            RaceStatics::noteTakeOffSpray();
        }
    } else if (!RaceStatics::sprayDone) {
        // Otherwise, while no spray is marked done, the long take-off spray is ended.
        RaceStatics::endLongSpray();
    }

    // 3. Landing spray.
    if (landed) {
        RaceStatics::allowTakeOffSpray();
        if (!RaceStatics::sprayDone) {
            // The landing throws 15% of |landingSpeed >> 12| particles; 40 gives 6.
            int32_t n = absInt(tolv::jshr(landingSpeed, 12)) * 15 / 100;
            java_util_Random* generator = CoreMaths::random;
            for (int32_t i = 0; i < n && generator; ++i) {
                int32_t r1 = generator->nextInt();
                int32_t r2 = generator->nextInt();
                // The absolute values mod 16 and mod 4 give a in -8..7 and b in -8..-5.
                int32_t a = tolv::jrem(r1 < 0 ? -r1 : r1, 16) - 8;
                int32_t b = tolv::jrem(r2 < 0 ? -r2 : r2, 4) - 8;
                int32_t x = screenX + Util::randomRange(-2, 2);
                // Landings from a jump peak above 300 pass true as the last argument.
                Spray::spawnSpray(x, screenY + 12, a, b, lastJumpPeak > 300);
            }
            RaceStatics::noteLandingSpray();
        }
    } else if (!airborne) {
        // When the rider is neither landing nor airborne, the spray flags are rearmed for the next
        // jump.
        RaceStatics::rearmSpray();
    }

    // 4. The balance refills a tenth of its maximum per second (not clamped).
    if (balance < balanceMax)
        balance += balanceMax * dt / 40960;
}
