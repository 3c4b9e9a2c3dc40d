#include "game/data/TrackTables.h"

#include "game/base/ObjectTables.h"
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

void TrackTables::dropSceneParams()
{
    trackSceneParams = nullptr;
}

void TrackTables::dropRoute()
{
    segmentCurve = nullptr;
    segmentSlope = nullptr;
    segmentHalfWidth = nullptr;
    segmentWeatherFlag = nullptr;
    segmentValuePairs = nullptr;
    segmentFlags = nullptr;
    elementType = nullptr;
    elementHeight = nullptr;
    elementLeft = nullptr;
    elementRight = nullptr;
    elementProfileStart = nullptr;
    elementProfileEnd = nullptr;
    trackForks = nullptr;
    trackJoins = nullptr;
}

void TrackTables::dropElementTemplates()
{
    elementTemplateSizes = nullptr;
    modelBoxesOnly = nullptr;
    object_tables::emptyLists(elementTemplates);
    elementTemplates = nullptr;
}

void TrackTables::dropGearTables()
{
    cameraDistanceByGear = nullptr;
    focalByGear = nullptr;
    cameraLiftByGear = nullptr;
}

void TrackTables::dropSurfaceColours()
{
    surfaceColours = nullptr;
}
