#include "game/data/TrackTables.h"

#include "game/sprites/CachedFrames.h"

#include "runtime/Exceptions.h"

void TrackTables::clearTrackTables()
{
    trackSceneParams = nullptr;
    trackHeaderByte2 = 0;
    trackHeaderByte3 = 0;
    backgroundScrollBase = 0;
    headingDivisor = 0;
    backgroundScrollRange = 0;
    backgroundHeadingFactor = 0;
    skyColour = 0;
    skyColour2 = 0;
    trackTintColour = 0;
    trackTintColour2 = 0;
    trackHeaderValue = 0;
    layerColours = nullptr;
    layerFlags = nullptr;
    trackLayerPairCount = 0;
    sceneColour3 = 0;
    sceneColour4 = 0;
    sceneColour5 = 0;
    trackBorderWidth = 0;
    sceneColour6 = 0;
    sceneColour7 = 0;
    trackHeaderFlagA = false;
    trackBandCount = 0;
    trackBandMask = 0;
    trackBandSetCount = 0;
    trackHeaderFlagB = false;
    sceneColour8 = 0;
    sceneColour9 = 0;

    trackMarkerSegment = -1;
    trackRowState = nullptr;
    trackElementCursor = 0;
    trackRaceCounters = nullptr;
    trackZoneState = 0;

    surfaceTypeCount = 0;
    surfaceOffsets = nullptr;
    surfaceKinds = nullptr;
    surfaceColours = nullptr;

    sceneryCount = 0;
    scenerySprites = nullptr;
    sceneryValueA = nullptr;
    sceneryValueB = nullptr;

    elementTemplateCount = 0;
    elementTemplateSizes = nullptr;
    elementTemplates = nullptr;
    usedElementTemplates = nullptr;
    usedElementTemplateCount = 0;
    elementTemplateFlagged = nullptr;

    trackSegmentCount = 0;
    segmentCurve = nullptr;
    segmentSlope = nullptr;
    segmentHalfWidth = nullptr;
    segmentMarked = nullptr;
    segmentFirstElement = nullptr;
    segmentValuePairs = nullptr;
    segmentFlags = nullptr;
    trackForks = nullptr;
    trackJoins = nullptr;
    elementType = nullptr;
    elementValue = nullptr;
    elementLeft = nullptr;
    elementRight = nullptr;
    elementParamA = nullptr;
    elementParamB = nullptr;
    elementWord = nullptr;

    textureSlotBase = 0;
    textureSlotExtra = 0;
    CachedFrames::textureTiles = nullptr;
    CachedFrames::textureSizes = nullptr;
    cameraDistanceByGear = nullptr;
    focalByGear = nullptr;
    cameraLiftByGear = nullptr;

    placementX = nullptr;
    placementKind = nullptr;
    objectKindWidth = nullptr;
    objectKindEffect = nullptr;
    objectKindHitEffect = nullptr;
    objectKindHeight = nullptr;
    objectKindParams = nullptr;
    objectZoom = 0;
    blockTexture = nullptr;
    blockTopColour = nullptr;
    blockWallColour = nullptr;
    zoneCount = 0;
    zoneFirst = nullptr;
    zoneLast = nullptr;
    zonePeriod = nullptr;
    zoneLeftModel = nullptr;
    zoneRightModel = nullptr;
    zoneFlags = nullptr;
    fogStart = kNoFog;
    driftGripPercent = kFullGrip;
}
