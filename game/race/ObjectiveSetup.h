#pragma once
// The objectives of an event: building the twelve from the objective tables when the event is
// set up, storing their results when a race ends, and the text helpers of their descriptions.
//
// The tables are the game tables' objectiveKinds (descriptors {mode, kind, op, condition,
// text}), eventGoals (two tiered rows per event), eventObjectives (six bonus rows per event) and
// objectiveGroups (item lists). The Objective[12] of the event being played is the career's
// objectives, its per-race flags objectiveNewFlags and the saved results objectiveRecords.

#include "runtime/Arrays.h"

#include <cstdint>

class String;

struct ObjectiveSetup {
    static void createObjectives(int32_t event);
    // Every race frame until the finish: each objective not yet achieved is updated and its
    // result stored in the per-race flags.
    static void checkRaceObjectives();
    // Every race frame after the check: unless a banner is still showing, the first objective
    // achieved in this race and not yet announced springs the objective pop-up open over the
    // HUD with its text, and is not announced again in this race. One a frame.
    static void announceAchievedObjective();
    // At the end of a race: the score breakdown, the end check of every objective not yet
    // achieved, the saved results of the current event and this race's record.
    static void updateObjectives();
    // Makes the Objective[12] when missing, builds the event's objectives, fresh per-race flags,
    // and reloads the save data (its result).
    static bool setupEventObjectives(int32_t event);

    // The template up to its first '~', the value, then the rest of the template; a template
    // without '~' is returned as it stands, a missing one as an empty text.
    static CharArray* insertAtTilde(CharArray* templateChars, CharArray* value);
    static CharArray* charsOf(String* text);
    // The names (text 191 + id) of the listed tricks, joined by string constant 24.
    static String* trickNameList(IntArray* params);
    // 6 x selectedTrack + selectedEventSlot.
    static int32_t currentEventIndex();
};
