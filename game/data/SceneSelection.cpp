/*
 * Reads a race's lighting variant and sky colour out of per-track tables. tableValue does a
 * checked two-level lookup, and selectScene chooses which case sets the variant and weather before
 * replacing the sky and tint colours.
 */
#include "game/data/SceneSelection.h"

#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/data/TrackTables.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"

namespace {

// Both tint colours with the weather on: light grey, no alpha byte.
constexpr int32_t kWeatherTint = 0x00EBEBEB;

// table[track][column], with the array checks raising when either index is outside.
int32_t tableValue(ObjectArray* table, int32_t track, int32_t column)
{
    // An index outside the table, or a null row, leaves an exception pending and returns 0, so
    // callers must check before using the value.
    Object* row = table->get(track);
    if (tolv::exceptionPending())
        return 0;
    if (!tolv::nullCheck(row))
        return 0;
    return static_cast<IntArray*>(row)->get(column);
}

}

void SceneSelection::initDefaultScene()
{
    fixedConditions = 1;
}

void SceneSelection::selectScene(int32_t track)
{
    if (fixedConditions != 0) {
        trackVariant = 0;
        weatherMode = 0;
        fixedConditions = 0;
    } else if (Career::careerMode != 0) {
        weatherMode = CoreMaths::randomRange(0, 2);
        if (ObjectArray* variants = GameTables::routeLightingVariants) {
            // The column is the selected event slot, not an argument: for track 2 and slot 3,
            // variants[2][3] becomes the variant.
            const int32_t variant = tableValue(variants, track, selectedEventSlot);
            if (tolv::exceptionPending())
                return;
            trackVariant = variant;
        } else {
            tolv::log("track %d: no route lighting table; the lighting variant stays %d", track, trackVariant.get());
        }
    }

    // The sky column uses the variant just settled, so a career race's lighting choice also picks
    // its sky.
    skyVariant = trackVariant;
    if (ObjectArray* skies = GameTables::trackSkyColours) {
        const int32_t sky = tableValue(skies, track, trackVariant);
        if (tolv::exceptionPending())
            return;
        TrackTables::replaceSkyColour(sky);
    } else {
        tolv::log("track %d: no sky colour table; the header's sky colour stays", track);
    }
    if (weatherMode == 1) {
        TrackTables::replaceTintColours(kWeatherTint);
    }
}
