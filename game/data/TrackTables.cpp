/*
 * Stores the track of the current race in the TrackTables statics and lets it go again. The loader
 * hands each table over through a keep or set method, which only records the pointer or value; the
 * replace methods overwrite header colours afterwards. The drop methods null single groups of
 * tables when the race unloads, and clearTrackTables returns every static to its state before a
 * load.
 */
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
    // The cached track texture goes with them (its tables are let go, not emptied).
    CachedFrames::holdTextures(nullptr, nullptr);
}

void TrackTables::keepSceneHeader(const SceneHeader& header)
{
    trackSceneParams = header.sceneParams;
    trackHeaderByte2 = header.headerByte2;
    trackHeaderByte3 = header.headerByte3;
    backgroundScrollBase = header.backgroundScrollBase;
    headingDivisor = header.headingDivisor;
    backgroundScrollRange = header.backgroundScrollRange;
    backgroundHeadingFactor = header.backgroundHeadingFactor;
    skyColour = header.skyColour;
    skyColour2 = header.skyColour2;
    trackTintColour = header.trackTintColour;
    trackTintColour2 = header.trackTintColour2;
    trackHeaderValue = header.headerValue;
    layerColours = header.layerColours;
    layerFlags = header.layerFlags;
    trackLayerPairCount = header.layerPairCount;
    sceneColour3 = header.sceneColour3;
    sceneColour4 = header.sceneColour4;
    sceneColour5 = header.sceneColour5;
    trackBorderWidth = header.borderWidth;
    sceneColour6 = header.sceneColour6;
    sceneColour7 = header.sceneColour7;
    sceneColour8 = header.sceneColour8;
    sceneColour9 = header.sceneColour9;
    trackHeaderFlagA = header.headerFlagA;
    trackBandCount = header.bandCount;
    trackBandMask = header.bandMask;
    trackHeaderFlagB = header.headerFlagB;
    // Each header load forgets any marker left from an earlier track, just as clearTrackTables
    // does.
    trackMarkerSegment = -1;
    // Counts only the mask bits below bandCount. For example, bandCount 3 and bandMask 0b1101 test
    // bits 0, 1 and 2 (1, 0, 1), giving 2, and bit 3 is ignored. A bandCount of 0 gives 0.
    int32_t bands = 0;
    for (int32_t p = 0; p < header.bandCount; ++p) {
        if ((header.bandMask >> p) & 1)
            ++bands;
    }
    trackBandSetCount = bands;
}

void TrackTables::replaceSkyColour(int32_t colour)
{
    // Overwrites the value keepSceneHeader stored, so this must follow that call or the header's
    // colour wins.
    skyColour = colour;
}

void TrackTables::replaceTintColours(int32_t colour)
{
    // The same order rule as replaceSkyColour applies: if called before keepSceneHeader, both
    // colours would be overwritten by the header's.
    trackTintColour = colour;
    trackTintColour2 = colour;
}

void TrackTables::keepRowState(IntArray* rowState)
{
    trackRowState = rowState;
}

void TrackTables::keepRaceCounters(IntArray* counters)
{
    trackRaceCounters = counters;
}

void TrackTables::keepSurfaceTypes(int32_t count, ObjectArray* offsets, ObjectArray* colours, IntArray* kinds)
{
    surfaceTypeCount = count;
    surfaceOffsets = offsets;
    surfaceColours = colours;
    surfaceKinds = kinds;
}

void TrackTables::keepScenery(int8_t count, ShortArray* sprites, IntArray* valuesA, IntArray* valuesB)
{
    sceneryCount = count;
    scenerySprites = sprites;
    sceneryValueA = valuesA;
    sceneryValueB = valuesB;
}

void TrackTables::keepElementTemplates(int32_t count, ShortArray* sizes, ObjectArray* templates, BoolArray* boxesOnly, IntArray* used)
{
    elementTemplateCount = count;
    elementTemplateSizes = sizes;
    elementTemplates = templates;
    elementTemplateFlagged = boxesOnly;
    usedElementTemplates = used;
    // Starts the append position at 0, so noteUsedTemplate fills usedElementTemplates from its
    // first slot, which the template reader has set to -1 before handing the list over.
    usedElementTemplateCount = 0;
}

void TrackTables::noteUsedTemplate(int32_t id)
{
    // There is no bounds check here. TrackTemplates::recordElementTemplate calls this only for an
    // id below the slot count that is not listed yet, and only on finding a -1 entry. Because ids
    // are appended in order, that entry sits at this count, so at most S appends happen.
    const int32_t at = usedElementTemplateCount;
    usedElementTemplates->set(at, id);
    usedElementTemplateCount = at + 1;
}

void TrackTables::keepSegments(int32_t count, ObjectArray* valuePairs, IntArray* curves, IntArray* slopes, ShortArray* halfWidths,
                               BoolArray* weatherFlags, ShortArray* firstElement)
{
    trackSegmentCount = count;
    segmentValuePairs = valuePairs;
    segmentCurve = curves;
    segmentSlope = slopes;
    segmentHalfWidth = halfWidths;
    segmentMarked = weatherFlags;
    segmentFirstElement = firstElement;
}

void TrackTables::keepSegmentFlags(IntArray* flags)
{
    segmentFlags = flags;
}

void TrackTables::keepForksAndJoins(IntArray* forks, IntArray* joins)
{
    trackForks = forks;
    trackJoins = joins;
}

void TrackTables::keepElements(ShortArray* types, ShortArray* heights, ShortArray* lefts, ShortArray* rights, ShortArray* profileStarts,
                               ShortArray* profileEnds, IntArray* styles)
{
    elementType = types;
    elementValue = heights;
    elementLeft = lefts;
    elementRight = rights;
    elementParamA = profileStarts;
    elementParamB = profileEnds;
    elementWord = styles;
}

void TrackTables::setTextureSlots(int32_t base, int32_t extra)
{
    textureSlotBase = base;
    textureSlotExtra = extra;
}

void TrackTables::keepGearCameras(IntArray* distance, IntArray* focal, IntArray* lift)
{
    cameraDistanceByGear = distance;
    focalByGear = focal;
    cameraLiftByGear = lift;
}

void TrackTables::keepPlacements(IntArray* xs, IntArray* kinds)
{
    placementX = xs;
    placementKind = kinds;
}

void TrackTables::keepObjectKinds(IntArray* widths, IntArray* effects, IntArray* heights, IntArray* sprites, IntArray* hitEffects,
                                  ObjectArray* params)
{
    objectKindWidth = widths;
    objectKindEffect = effects;
    objectKindHeight = heights;
    objectKindSprite = sprites;
    objectKindHitEffect = hitEffects;
    objectKindParams = params;
}

void TrackTables::keepBlockStyles(ShortArray* textures, IntArray* tops, IntArray* walls)
{
    blockTexture = textures;
    blockTopColour = tops;
    blockWallColour = walls;
}

void TrackTables::keepZones(int8_t count, IntArray* first, IntArray* last, IntArray* period, IntArray* leftModel, IntArray* rightModel,
                            IntArray* flags)
{
    zoneFirst = first;
    zoneLast = last;
    zonePeriod = period;
    zoneLeftModel = leftModel;
    zoneRightModel = rightModel;
    zoneFlags = flags;
    zoneCount = count;
}

void TrackTables::keepZoomFogAndGrip(int32_t zoom, int32_t fog, int32_t grip)
{
    objectZoom = zoom;
    // These replace the kNoFog and kFullGrip defaults that clearTrackTables sets.
    fogStart = fog;
    driftGripPercent = grip;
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
    segmentMarked = nullptr;
    segmentValuePairs = nullptr;
    segmentFlags = nullptr;
    elementType = nullptr;
    elementValue = nullptr;
    elementLeft = nullptr;
    elementRight = nullptr;
    elementParamA = nullptr;
    elementParamB = nullptr;
    trackForks = nullptr;
    trackJoins = nullptr;
}

void TrackTables::dropElementTemplates()
{
    elementTemplateSizes = nullptr;
    elementTemplateFlagged = nullptr;
    // This must run while elementTemplates still points at the table, because it needs that
    // pointer to reach the per-slot record lists, and the next line clears it.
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
