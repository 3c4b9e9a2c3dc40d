/*
 * Fills the rider simulation's hook table (RaceLinks::hooks) with lambdas that forward to cEntity
 * members, cGame statics and EntityAnimation, so the rider code reaches track position,
 * interaction, scoring and animation only through these hooks. Hooks that take a cEntity do
 * nothing, or give 0 or false, when the entity is null. wire() runs once during static
 * initialisation through s_wired, and may run again to put the whole table back. The two combo-key
 * hooks share lastComboKey, which reads the last filled entry of the combo key table.
 */
#include "game/race/RaceProgressLinks.h"

#include "game/core/GameTables.h"
#include "game/core/cGame.h"
#include "game/race/EntityAnimation.h"
#include "game/race/RaceLinks.h"
#include "game/race/cEntity.h"

namespace {

// The comma expression makes wire() run while this namespace constant is initialised, so the hooks
// are set before any race code asks for them.
const bool s_wired = (RaceProgressLinks::wire(), true);

// Gives the key at index comboCount - 1, or -1 when the table is missing or comboCount lies
// outside 1..table length; e.g. comboCount 3 with five keys gives keys[2].
int32_t lastComboKey()
{
    IntArray* keys = GameTables::comboKeys;
    int32_t n = cGame::comboCount;
    if (!keys || n < 1 || n > keys->count())
        return -1;
    return keys->get(n - 1);
}

}

void RaceProgressLinks::wire()
{
    RaceLinks::Hooks& h = RaceLinks::hooks();
    h.advance = [](cEntity* e, int32_t d) {
        if (e)
            e->advance(d);
    };
    h.trackDistance = [](cEntity* a, cEntity* b) { return cEntity::trackDistance(a, b); };
    h.findSegmentTag = [](int32_t s) { return cGame::findSegmentTag(s); };
    h.scaleBySlope = [](int32_t v, int32_t s) { return cGame::scaleBySlope(v, s); };
    h.segmentHasZoneMarker = [](int32_t m) { return cGame::segmentHasZoneMarker(m); };
    h.knockSideways = [](cEntity* e, int32_t side, int32_t mode) {
        if (e)
            e->knockSideways(side, mode);
    };
    // A null entity counts as having no span ahead.
    h.spanAhead = [](cEntity* e, int32_t rows) { return e && e->spanAhead(rows); };
    h.railStart = [](cEntity* e) {
        if (e)
            e->railStart();
    };
    h.scoreLanding = [](cEntity* e) {
        if (e)
            e->scoreLanding();
    };
    h.awardTrick = [](int32_t id, int32_t points) { cGame::awardTrick(id, points); };
    h.updateTricks = [] { cGame::updateTricks(); };
    h.clearComboKeys = [] { cGame::clearComboKeys(); };
    h.matchCombo = [](IntArray* pattern) { return cGame::matchCombo(pattern); };
    h.trickAxesAgree = [](int32_t t, bool invert) { return cGame::trickAxesAgree(t, invert); };
    h.accumulateTrickAxes = [](int32_t t, bool invert) { cGame::accumulateTrickAxes(t, invert); };
    h.scoreTrickWithRepeats = [](int32_t points) { cGame::scoreTrickWithRepeats(points); };
    h.resetTrickState = [] { cGame::resetTrickState(); };
    h.restartComboWithHeldKey = [] { cGame::restartComboWithHeldKey(); };
    h.startClockPhase = [] { cGame::startClockPhase(); };
    h.lastComboKey = [] { return lastComboKey(); };
    // The age is frameTime less lastKeyPressTime, given only while a combo key is stored; with
    // none it is -1, the same marker lastComboKey uses.
    h.lastComboKeyAge = []() -> int64_t {
        if (lastComboKey() < 0)
            return -1;
        return cGame::frameTime - cGame::lastKeyPressTime;
    };
    h.setAnim = [](cEntity* e, int32_t anim) { EntityAnimation::setAnim(e, anim); };
    // A null entity gives 0, as no animation step was played.
    h.playAnim = [](cEntity* e, int32_t anim, bool loop, int32_t dt) { return e ? e->playAnim(anim, loop, dt) : 0; };
    h.atAnimNearEnd = [](cEntity* e) { return e && e->atAnimNearEnd(); };
    h.stepEffect = [](cEntity* e, int32_t dt) {
        if (e)
            e->stepEffect(dt);
    };
}
