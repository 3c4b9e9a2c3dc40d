/*
 * Sets up and tears down the race renderer's shared tables. The static initialiser fills in the
 * camera constants and the four 10-int triangle records. A race allocates the visible-row tables
 * with makeRaceRows and frees them with dropRaceRows. A track load builds the texture sources, the
 * image and the width table together with makeTrackTexture, and dropTrackTexture releases only the
 * image and the widths. easeGearEffect moves the gear lift a step toward a target.
 */
#include "game/render/RenderStatics.h"

#include "game/base/ObjectTables.h"
#include "game/data/TrackTables.h"
#include "game/render/ForkProjection.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

#include <algorithm>

void RenderStatics::initRenderStatics()
{
    curveLookAhead = 5;
    steerDelay = 0;
    steerHistory = IntArray::create(1);
    pullBackStartSpeed = 150;
    pullBackAccel = -90;
    speedPullBack = 1;
    terrainEnabled = 1;
    // Clears any join recorded by a previous race, so the fork projection starts with no join row.
    ForkProjection::forgetJoin();
    triangleVertices = IntArray::create(10);
    splitTriangle = IntArray::create(10);
    triangleColour = IntArray::create(10);
    previousTriangle = IntArray::create(10);
}

void RenderStatics::makeRaceRows()
{
    // With kVisibleRows = 14, the per-row tables get 30 entries and the ones indexed up to the
    // second pass's far-end row get 31.
    const int32_t even = 2 * kVisibleRows + 2;
    const int32_t odd = 2 * kVisibleRows + 3;
    rowSegment = IntArray::create(even);
    rowHeading = IntArray::create(even);
    rowScale = IntArray::create(odd);
    // Four quarter scales per row: 8 * 14 + 12 = 124 entries.
    rowQuarterScale = IntArray::create(8 * kVisibleRows + 12);
    rowClipLimit = IntArray::create(even);
    rowClipLeft = IntArray::create(odd);
    rowClipWidth = IntArray::create(odd);
    rowEntityCount = ShortArray::create(even);
    // Each row's draw list holds up to kRowListLength entities; the count lives in rowEntityCount.
    rowEntities = object_tables::newLists(even, kRowListLength);
    rowScreenX = IntArray::create(odd);
    rowScreenY = IntArray::create(odd);
    rowScreenWidth = IntArray::create(odd);
    rowDropScreen = IntArray::create(even);
    rowDropScreenNext = IntArray::create(even);
    rowLeftSide = IntArray::create(even);
    rowRightSide = IntArray::create(even);
}

void RenderStatics::dropRaceRows()
{
    rowSegment = nullptr;
    rowHeading = nullptr;
    rowScale = nullptr;
    rowQuarterScale = nullptr;
    rowClipLimit = nullptr;
    rowClipLeft = nullptr;
    rowClipWidth = nullptr;
    rowEntityCount = nullptr;
    // The lists are emptied before the table is released, so no entity stays referenced from a
    // dropped draw list.
    object_tables::emptyLists(rowEntities);
    rowEntities = nullptr;
    rowScreenX = nullptr;
    rowScreenY = nullptr;
    rowScreenWidth = nullptr;
    rowDropScreen = nullptr;
    rowDropScreenNext = nullptr;
    rowLeftSide = nullptr;
    rowRightSide = nullptr;
}

void RenderStatics::makeTrackTexture()
{
    // A negative pair count is clamped to 0, giving an empty outer array rather than a negative
    // dimension.
    const int32_t pairs = std::max<int32_t>(TrackTables::trackLayerPairCount, 0);
    ObjectArray* sources = tolv::newMultiArray("[[[I", { pairs, kTextureLayers, kTextureSourceWidth * kTextureSourceRows });
    // Each allocation is checked before the next. Nothing is stored until all three succeed, so a
    // failure leaves the previous texture statics in place.
    if (tolv::exceptionPending())
        return;
    auto* image = javax_microedition_lcdui_Image::createImage(kTrackTextureWidth, kTrackTextureHeight);
    if (tolv::exceptionPending())
        return;
    IntArray* widths = IntArray::create(kTrackTextureHeight);
    if (tolv::exceptionPending())
        return;
    textureSources = sources;
    trackTextureImage = image;
    trackTextureWidths = widths;
}

void RenderStatics::dropTrackTexture()
{
    // textureSources is kept until the next makeTrackTexture replaces it.
    trackTextureImage = nullptr;
    trackTextureWidths = nullptr;
}

void RenderStatics::easeGearEffect(int32_t lift, int32_t left, int32_t span)
{
    // Linear ease: with gearEffect 100, lift 40, left 3 and span 4, the result is 40 + 60 * 3 / 4
    // = 85. When left reaches 0, the result lands on lift.
    gearEffect = lift + tolv::jdiv((gearEffect - lift) * left, span);
}
