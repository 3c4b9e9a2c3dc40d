#pragma once
// How far the career has opened its 24 events (four tracks of six, event = 6 x track + slot),
// shared by the track map and the event selection screen. An event opens when the completed
// objectives reach its unlock threshold; its state byte (Career::eventStates) tells whether the
// player has seen it open:
//   0 open (seen), 1 new (just unlocked), 2 locked, 3 new, already announced by the map.
// Every track gets a status derived from its six states (GameTables::groupStatus): 0 all locked, 1 all new, 2 mixed, 3 open.

#include "game/frontend/ScreenFurniture.h"

#include "runtime/Statics.h"

#include <cstdint>

struct EventProgress {
    static constexpr int32_t kTrackCount = 4;
    static constexpr int32_t kEventsPerTrack = 6;
    static constexpr int8_t kEventAnnounced = 3;
    enum : int32_t { kTrackLocked = 0, kTrackAllNew = 1, kTrackMixed = 2, kTrackOpen = 3 };

    // 6 x selectedTrack + selectedEventSlot of the event shown or chosen.
    static inline tolv::Static<int32_t> currentEvent;
    // The event of slot `slot` in track `track` is the one shown or chosen.
    static void showEvent(int32_t track, int32_t slot) { currentEvent = slot + track * kEventsPerTrack; }
    // Frames since the map or the selection screen was entered, counted up to the length of the
    // unlock animation (animation 4 of sprite 13).
    static inline tolv::Static<int32_t> screenFrames;
    // A screen entered counts its frames from 0, one more each frame.
    static void restartScreenFrames() { screenFrames = 0; }
    static void countScreenFrame() { screenFrames += 1; }

    // unlockThresholds[event] <= completedObjectives.
    static bool isThresholdReached(int32_t event);
    // The threshold is reached and the state is 0.
    static bool isEventOpen(int32_t event);
    // State 1 or 3.
    static bool isEventStateNew(int32_t event);
    static bool groupHasNewEvent(int32_t track);
    // Every event of the track in state `from` gets state `to`.
    static void replaceEventStateInGroup(int32_t track, int32_t from, int32_t to);
    // Recomputes the track's status from its six states.
    static void updateGroupStatus(int32_t track);

    // The state byte of an event (2, locked, for an event outside the table) and its setter.
    static int32_t eventState(int32_t event);
    static void setEventState(int32_t event, int32_t state);
    // The track's status (0 for a track outside the table).
    static int32_t trackStatus(int32_t track);
    // The kind of an event (element 3 of its descriptor; 0 when missing): its icon pair and name.
    static int32_t eventKind(int32_t event);
    // The frames the unlock animation lasts.
    static int32_t unlockAnimLength();
    // Sound 8 on the music channel, in place of the music, when the music is on.
    static void playUnlockJingle();
    // The arrow click: sound 11, unless the effects channel is still busy.
    static void playClick();
};
