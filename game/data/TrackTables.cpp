#include "game/data/TrackTables.h"

#include "game/sprites/CachedFrames.h"

#include "runtime/Exceptions.h"

void TrackTables::clearTrackTables()
{
    tolv::resetStatics<TrackTables>();
    // The tables whose empty value is not zero.
    trackMarkerSegment = -1;
    fogStart = kNoFog;
    driftGripPercent = kFullGrip;
    // The cached track texture goes with them.
    CachedFrames::textureTiles = nullptr;
    CachedFrames::textureSizes = nullptr;
}
