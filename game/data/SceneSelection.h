#pragma once
// The scene of a race: which track and event were chosen, and the lighting variant and weather
// the track loader settles from them.
//
// The front end writes the choice (selectedTrack, selectedEventSlot, the career's careerMode
// (Career::careerMode), the variant of a quick race, fixedConditions); TrackEntryLoader::loadTrack reads it
// and settles the rest:
//   - fixedConditions set: variant 0, no weather, and the flag is cleared (used once);
//   - else a career race: weather by CoreMaths::randomRange(0, 2), the variant from the route
//     lighting table [track][selectedEventSlot];
//   - else a quick race: the variant and the weather keep their values;
//   - then skyVariant := the variant and skyColour := the sky table [track][variant].
//
// The sky and route lighting tables are the game's static tables (GameTables::trackSkyColours,
// GameTables::routeLightingVariants) and the weather is drawn with CoreMaths::randomRange. While
// a table is null the loader logs it once per load and keeps the header's sky colour or the
// current variant.

#include "runtime/Statics.h"

#include <cstdint>

struct SceneSelection {
    // Track index = track pack entry.
    static inline tolv::Static<int32_t> selectedTrack;
    static void selectTrack(int32_t track) { selectedTrack = track; }
    // Event within the track, 0..5, which is also the route number.
    static inline tolv::Static<int32_t> selectedEventSlot;
    static void selectEvent(int32_t event) { selectedEventSlot = event; }
    // The chosen event's number among all of them: 6 x selectedTrack + selectedEventSlot.
    static int32_t selectedEvent() { return 6 * selectedTrack + selectedEventSlot; }
    // 0 or 1.
    static inline tolv::Static<int32_t> weatherMode;
    static void chooseWeather(int32_t mode) { weatherMode = mode; }
    // 0..3.
    static inline tolv::Static<int32_t> trackVariant;
    static void chooseLighting(int32_t variant) { trackVariant = variant; }
    // The next scene is the default one, once (see above).
    static inline tolv::Static<int8_t> fixedConditions;
    // The variant for the sky painter..
    static inline tolv::Static<int32_t> skyVariant;

    // Start-up: until the front end chooses otherwise, a race rides the default scene.
    static void initDefaultScene();

    // Settles the variant, the weather and the sky colour for `track` as described above, and
    // the weather's tint colours. Leaves an exception pending when a table lacks the track or
    // the event.
    static void selectScene(int32_t track);
};
