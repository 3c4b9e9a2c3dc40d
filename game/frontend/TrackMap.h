#pragma once
// The track map (game state 35): the mountain with its four tracks, each an animated marker with
// a shadow, a padlock while all its events are locked, a badge while it holds new events, and an
// unlock animation with a jingle the first time its events all become new. A tap selects a track
// (the map then "moves" to it for up to five frames); a second tap on the selected track enters
// it: in the career the event selection screen (state 59) opens on its first event, in a quick
// race an open event of the track is drawn at random and the race load (state 48) starts at once.
// The quick race also varies the banner overlay and the highlight with the track's weather flag
// and the lighting variant.
//
// Steps (GameState::subState): 0 enter, 4 intro, 2 moving, 1 and 3 waiting for a tap. The step's
// frame counter is GameState::stateTicks. The intro waits 26 frames the first time; afterwards the
// map takes taps from its second frame on.
//
// Tables of other owners: the marker points are read into FrontEndStatics::mainMenuPoints (the main menu
// reads its own into the same array), the per-track statuses are GameTables::groupStatus, the
// quick race's look is GameTables::mapLayoutA and mapLayoutB and the tracks' weather flags
// GameTables::trackFlags.

#include "game/frontend/SelectionScreen.h"

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct TrackMap {
    enum : int32_t { kStepEnter = 0, kStepInput = 1, kStepMoving = 2, kStepWaiting = 3, kStepIntro = 4 };
    static constexpr int32_t kIntroFrames = 26;
    static constexpr int32_t kMoveFrames = 5;

    static inline tolv::Static<int32_t> mapScrollX;
    static inline tolv::Static<int32_t> mapScrollY;
    static inline tolv::Static<int32_t> mapTargetX;
    static inline tolv::Static<int32_t> mapTargetY;
    // While the two differ the intro wait runs, then the key is recorded as seen. The key starts
    // at 1, so the first map of a session waits.
    static inline tolv::Static<int8_t> mapIntroKey;
    static inline tolv::Static<int8_t> mapIntroSeen;
    static inline tolv::Static<int8_t> mapMoving;
    static inline tolv::Static<int8_t> trackChosen;
    static inline tolv::Static<int32_t> chosenTrack;
    // Marker points of frame 31 of sprite 13: where each track's badge goes.
    static inline tolv::Static<IntArray*> mapBadgePoints;

    static void updateTrackMap();
    static void paintTrackMap();
    // The quick race's highlight animation (mapLayoutA) and banner overlay (mapLayoutB).
    static void chooseScreenLayout();
    // The slot of a quick race on `track`: from a random start among 0..3 the next slot of 0..4
    // whose threshold is reached, trying each of the five once; -1 when none is.
    static int32_t pickQuickRaceSlot(int32_t track);
    // The map's start values (the intro key); part of the game's static initialiser.
    static void initTrackMap();

private:
    static void readMarkers();
    static void takeInput();
    static bool enterTrack(int32_t track);
    static void paintTrack(int32_t t, IntArray* points, IntArray* badges);
};
