#pragma once
// Tricks and scoring: the key-combination buffer the trick keys are matched in, the axis latch
// that decides whether tricks chain, a trick's points with the penalty for repeating it, the
// combination of tricks before a landing and its end (score, statistics, popup), and the jump
// and landing records.
//
// The trick tables and the working arrays are the game tables' (game/core/GameTables.h), under
// these names there: trickScores (the trick records {id, style value, hold points}), trickAnims,
// trickAxes, comboTricks (the combination's {id, repeat count} entries), comboPointsList
// (points per entry), trickUses and trickUsesBefore (uses per trick record in this and in the
// previous combination), comboKeys. The race's trick score is Career::score, and the
// jump count, summed jump length and summed air time are the career's jumpCount,
// totalJumpLength and totalAirTime. The jump take-off records are the rider simulation's
// (RaceStatics.h).

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class String;

struct TrickScoring {
    static constexpr int32_t kComboKeyCount = 10;
    static constexpr int32_t kComboEntries = 30;
    static constexpr int32_t kComboTimeoutReset = 3000;
    static constexpr int32_t kDoublePressMs = 1000;
    static constexpr int32_t kTrickLines = 4;
    static constexpr int32_t kGrabTrick = 78;
    // The per-race statistics record: [0] score, [1] best combination, [2] tricks chained,
    // [3] grab and slide tricks, [4] ramps, [7] finishing position.
    static constexpr int32_t kRaceRecordLength = 8;

    // ---- The key-combination buffer -----------------------------------------------------------
    static inline tolv::Static<int32_t> comboCount;
    // Keys are recorded only while set (the key handler sets it at every press).
    static inline tolv::Static<int8_t> comboRecording;
    static void recordCombosFromNow(bool on) { comboRecording = on ? 1 : 0; }
    // Counts down by the frame step in the air; at 0 the air control clears the buffer, and
    // every clear sets it to kComboTimeoutReset again.
    static inline tolv::Static<int32_t> comboTimeout;
    // A frame of dt in the air: the time runs down, and at 0 the buffer is cleared.
    static void runDownComboTime(int32_t dt);

    // ---- The combination ----------------------------------------------------------------------
    static inline tolv::Static<int8_t> trickInProgress;
    static inline tolv::Static<int32_t> trickIndex;
    static inline tolv::Static<int32_t> trickTimer;
    static inline tolv::Static<int32_t> trickTime;
    static inline tolv::Static<int32_t> trickBlinkTimer;
    // The current trick's points after the repeat penalty, and the points the combination
    // gathered before it.
    static inline tolv::Static<int32_t> trickBasePoints;
    static inline tolv::Static<int32_t> comboPoints;
    // A grind or an object ride starts: the trick before it joins the combination's points.
    static void addTrickToCombo() { comboPoints += trickBasePoints; }
    // The number of tricks in the combination, shown beside its points ("x n") while they fly.
    static inline tolv::Static<int32_t> lastComboLength;
    // The third combination counter (cleared with the combination).
    static inline tolv::Static<int32_t> comboCounter;
    // String[4]: the lines the HUD shows.
    static inline tolv::Static<ObjectArray*> trickNames;
    static inline tolv::Static<int32_t> trickNameTime;
    static inline tolv::Static<int32_t> trickNamePalette;
    // One more frame of the trick names on the screen.
    static void countTrickNameFrame() { trickNameTime = trickNameTime + 1; }
    // The names' time is over: their lines are emptied.
    static void expireTrickNames();
    static inline tolv::Static<int32_t> trickAxis1;
    static inline tolv::Static<int32_t> trickAxis2;
    // On the ground the axis latch is open again: the next trick sets it.
    static void clearTrickAxes();
    static inline tolv::Static<int32_t> grabPoints;
    static inline tolv::Static<int32_t> grabPointsTotal;
    static inline tolv::Static<int32_t> specialPoints;

    // ---- Results ------------------------------------------------------------------------------
    static inline tolv::Static<int32_t> displayedScore;
    static inline tolv::Static<int32_t> trickPoints;
    // The combination's points are on screen, flying to the score for trickFlyTime steps.
    static inline tolv::Static<bool> trickPointsShown;
    static inline tolv::Static<int32_t> trickFlyTime;
    // One step of the points' flight; after flySteps the score shows them and they leave.
    static void stepPointsFlight(int32_t flySteps);
    // While a combination runs, the last one's points and the trick names are off the screen.
    static void hideLastCombination();
    // A fall takes the combination's points and its length off the screen.
    static void hideComboPoints();
    // int[8], this race's statistics record (see kRaceRecordLength).
    static inline tolv::Static<IntArray*> raceEventRecord;

    // ---- Jump records -------------------------------------------------------------------------
    static inline tolv::Static<int32_t> landingScore;
    static inline tolv::Static<int32_t> lastLandingBonus;
    // A landing's points (a bonus, or the fall's penalty) join the landing score.
    static void addLandingPoints(int32_t points);
    static inline tolv::Static<int8_t> trickAnimSeen;
    static inline tolv::Static<int32_t> trickAnimEnd;
    // The player's trick animation starts, and ends at a frame (GameState::frameCount).
    static void noteTrickAnimStart() { trickAnimSeen = 1; }
    static void noteTrickAnimEnd(int32_t frame) { trickAnimEnd = frame; }
    // The landing has judged the trick animation's timing: no animation seen, no end noted.
    static void clearTrickTiming();

    // ---- The key-combination buffer -----------------------------------------------------------
    static void clearComboKeys();
    static void recordComboKey(int32_t key);
    // The newest key of the buffer, or -1 when it is empty; and the time in ms since the last
    // key press while it holds one (-1 when empty), for the balance taps on a rail.
    static int32_t lastComboKey();
    static int64_t lastComboKeyAge();
    // Looks for the pattern at the start positions 0 .. 9 - n; a match zeroes the buffer.
    static bool matchCombo(IntArray* pattern);
    // Clears the buffer and records again the newest key (other than 5) that is still held.
    static void restartComboWithHeldKey();

    // ---- Axis latch ---------------------------------------------------------------------------
    static bool trickAxesAgree(int32_t trick, bool invert);
    static void accumulateTrickAxes(int32_t trick, bool invert);

    // ---- Scoring ------------------------------------------------------------------------------
    // The record index of a trick id, or -1 when no record has it.
    static int32_t trickRecordOf(int32_t trickId);
    // Points after the repetition penalty for record k.
    static int32_t applyRepeatPenalty(int32_t k, int32_t points);
    static void scoreTrickWithRepeats(int32_t points);
    static void awardTrick(int32_t trickId, int32_t points);
    static void updateTricks();
    static void tickTrickTimers(int32_t dt);
    static void resetTrickState();
    // A new race: the trick state reset (a combination the restart cut short is not counted as
    // lost), and no score shown or flying, no combination nor grab points, no landing scored nor
    // trick animation timed for one, no keys recorded nor being recorded, the axis latch open,
    // the race's record zeroed and no trick used yet for the repetition penalty.
    static void startRace();
    // The four lines of trick names all become the empty text (nothing shown).
    static void clearTrickNames();
    // The line the HUD shows for a trick with its repeat count.
    static String* trickLine(int32_t trickId, int32_t repeats);

    // The landing bonus by frames between the end of the trick animation and the landing.
    static int32_t landingBonusFor(int32_t frames);

    // Creates the working arrays of this share (the trick lines, the race record).
    static void initTrickScoring();
};
