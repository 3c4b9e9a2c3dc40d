#pragma once
// Calls from the rider simulation into race code built in other files of the race and the
// renderer: the track position and its queries, the track interaction, the scoring and the
// key-combination buffer, the entity animation player and the spray particles. Each call goes
// through a hook; a hook that is not set does nothing, returns a neutral value (stated per
// function) and logs "race: <function> is not available yet" once. Setting the hooks to the real
// functions is one line each; tests set single hooks and clear them with resetRaceLinks.

#include "game/core/seams/Seam.h"

#include "runtime/Arrays.h"

#include <cstdint>
#include <functional>

class cEntity;

struct RaceLinks {
    struct Hooks {
        // Track position and queries.
        std::function<void(cEntity*, int32_t)> advance;
        std::function<int32_t(cEntity*, cEntity*)> trackDistance;
        std::function<int32_t(int32_t)> findSegmentTag;
        std::function<int32_t(int32_t, int32_t)> scaleBySlope;
        std::function<bool(int32_t)> segmentHasZoneMarker;
        // Track interaction.
        std::function<void(cEntity*, int32_t, int32_t)> knockSideways;
        std::function<bool(cEntity*, int32_t)> spanAhead;
        // Scoring and the key-combination buffer.
        std::function<void(cEntity*)> railStart;
        std::function<void(cEntity*)> scoreLanding;
        std::function<void(int32_t, int32_t)> awardTrick;
        std::function<void()> updateTricks;
        std::function<void()> clearComboKeys;
        std::function<bool(IntArray*)> matchCombo;
        std::function<bool(int32_t, bool)> trickAxesAgree;
        std::function<void(int32_t, bool)> accumulateTrickAxes;
        std::function<void(int32_t)> scoreTrickWithRepeats;
        std::function<void()> resetTrickState;
        std::function<void()> restartComboWithHeldKey;
        std::function<void()> startClockPhase;
        // Combo buffer's last key and its age in ms (-1 when none), for the balance taps.
        std::function<int32_t()> lastComboKey;
        std::function<int64_t()> lastComboKeyAge;
        // Animation player.
        std::function<void(cEntity*, int32_t)> setAnim;
        std::function<int32_t(cEntity*, int32_t, bool, int32_t)> playAnim;
        std::function<bool(cEntity*)> atAnimNearEnd;
        std::function<void(cEntity*, int32_t)> stepEffect;
        // Spray particles of the renderer.
        std::function<void(int32_t, int32_t, int32_t, int32_t, bool)> spawnSpray;
    };
    static Hooks& hooks();

    static void advance(cEntity* e, int32_t distance) { seam::call(hooks().advance, "race", "cEntity::advance", e, distance); }
    // 0 while unavailable.
    static int32_t trackDistance(cEntity* a, cEntity* b) { return seam::call(hooks().trackDistance, "race", "cEntity::trackDistance", int32_t { 0 }, a, b); }
    // 0 (no tag) while unavailable.
    static int32_t findSegmentTag(int32_t segment) { return seam::call(hooks().findSegmentTag, "race", "cGame::findSegmentTag", int32_t { 0 }, segment); }
    // The value unscaled while unavailable.
    static int32_t scaleBySlope(int32_t v, int32_t segment) { return seam::call(hooks().scaleBySlope, "race", "cGame::scaleBySlope", v, v, segment); }
    static bool segmentHasZoneMarker(int32_t m) { return seam::call(hooks().segmentHasZoneMarker, "race", "cGame::segmentHasZoneMarker", false, m); }
    static void knockSideways(cEntity* e, int32_t side, int32_t mode) { seam::call(hooks().knockSideways, "race", "cEntity::knockSideways", e, side, mode); }
    static bool spanAhead(cEntity* e, int32_t rows) { return seam::call(hooks().spanAhead, "race", "cEntity::spanAhead", false, e, rows); }
    static void railStart(cEntity* e) { seam::call(hooks().railStart, "race", "cEntity::railStart", e); }
    static void scoreLanding(cEntity* e) { seam::call(hooks().scoreLanding, "race", "cEntity::scoreLanding", e); }
    static void awardTrick(int32_t id, int32_t points) { seam::call(hooks().awardTrick, "race", "cGame::awardTrick", id, points); }
    static void updateTricks() { seam::call(hooks().updateTricks, "race", "cGame::updateTricks"); }
    static void clearComboKeys() { seam::call(hooks().clearComboKeys, "race", "cGame::clearComboKeys"); }
    static bool matchCombo(IntArray* pattern) { return seam::call(hooks().matchCombo, "race", "cGame::matchCombo", false, pattern); }
    static bool trickAxesAgree(int32_t trick, bool facingLeft) { return seam::call(hooks().trickAxesAgree, "race", "cGame::trickAxesAgree", true, trick, facingLeft); }
    static void accumulateTrickAxes(int32_t trick, bool facingLeft) { seam::call(hooks().accumulateTrickAxes, "race", "cGame::accumulateTrickAxes", trick, facingLeft); }
    static void scoreTrickWithRepeats(int32_t points) { seam::call(hooks().scoreTrickWithRepeats, "race", "cGame::scoreTrickWithRepeats", points); }
    static void resetTrickState() { seam::call(hooks().resetTrickState, "race", "cGame::resetTrickState"); }
    static void restartComboWithHeldKey() { seam::call(hooks().restartComboWithHeldKey, "race", "cGame::restartComboWithHeldKey"); }
    static void startClockPhase() { seam::call(hooks().startClockPhase, "race", "cGame::startClockPhase"); }
    // -1 (no key) while unavailable.
    static int32_t lastComboKey() { return seam::call(hooks().lastComboKey, "race", "combo buffer last key", int32_t { -1 }); }
    static int64_t lastComboKeyAge() { return seam::call(hooks().lastComboKeyAge, "race", "combo buffer last key time", int64_t { -1 }); }
    static void setAnim(cEntity* e, int32_t anim) { seam::call(hooks().setAnim, "race", "cEntity::setAnim", e, anim); }
    // The entity's frame unchanged (0) while unavailable.
    static int32_t playAnim(cEntity* e, int32_t anim, bool loop, int32_t dt) { return seam::call(hooks().playAnim, "race", "cEntity::playAnim", int32_t { 0 }, e, anim, loop, dt); }
    static bool atAnimNearEnd(cEntity* e) { return seam::call(hooks().atAnimNearEnd, "race", "cEntity::atAnimNearEnd", false, e); }
    static void stepEffect(cEntity* e, int32_t dt) { seam::call(hooks().stepEffect, "race", "cEntity::stepEffect", e, dt); }
    static void spawnSpray(int32_t x, int32_t y, int32_t a, int32_t b, bool big) { seam::call(hooks().spawnSpray, "render", "cGame::spawnSpray", x, y, a, b, big); }
};

// Every hook unset and the missing-call reports cleared.
void resetRaceLinks();
