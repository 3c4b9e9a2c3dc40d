#include "game/render/RowPainter.h"

#include "game/data/TrackTables.h"
#include "game/data/SceneSelection.h"
#include "game/render/RaceCamera.h"
#include "game/render/LayerEntities.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/Rasterisers.h"
#include "game/render/SlopeStrips.h"
#include "game/render/TrackModels.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Exceptions.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using R = RenderStatics;
using T = TrackTables;
using render::at;

namespace {

constexpr int32_t kNoModel = 255;

void clipToRow(int32_t r)
{
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RaceCamera::setClipInCamera(0, 0, R::kScreenWidth, R::kScreenHeight);
    RenderDraw::clipRect(g, R::rowClipLeft->get(r) - R::cameraOffsetX, -R::cameraOffsetY, R::rowClipWidth->get(r), R::rowClipLimit->get(r));
}

// The fog factor 0..256 at depth z.
int32_t fogAt(int32_t z)
{
    const int32_t start = T::fogStart;
    const int32_t span = R::kRowSpan - start;
    if (start >= z || span <= 0)
        return 0;
    return jdiv((z - start) * 256, span);
}

void paintZoneModels(int32_t r, int32_t s, int32_t fog)
{
    const int32_t n = T::trackSegmentCount;
    const int32_t zones = T::zoneCount;
    for (int32_t k = 0; k < zones; ++k) {
        if (at(T::zoneFirst.get(), k) > s || s > at(T::zoneLast.get(), k))
            continue;
        const int32_t period = at(T::zonePeriod.get(), k);
        if (period <= 0 || jrem(at(T::zoneFirst.get(), k) + s, period) != 0)
            return;
        int32_t far = s + period;
        if (far >= n)
            far -= n;
        const int32_t flags = at(T::zoneFlags.get(), k);
        const int32_t leftModel = at(T::zoneLeftModel.get(), k), rightModel = at(T::zoneRightModel.get(), k);
        if (leftModel != kNoModel) {
            R::zoneEdgeNear = -at(T::segmentHalfWidth.get(), s);
            R::zoneEdgeFar = -at(T::segmentHalfWidth.get(), far);
            TrackModels::drawTrackSegment(leftModel, r, s, flags & 1, fog, true);
        }
        if (rightModel != kNoModel) {
            R::zoneEdgeNear = at(T::segmentHalfWidth.get(), s);
            R::zoneEdgeFar = at(T::segmentHalfWidth.get(), far);
            TrackModels::drawTrackSegment(rightModel, r, s, (flags & 2) != 0, fog, true);
        }
        R::zoneEdgeNear = 0;
        R::zoneEdgeFar = 0;
        return;
    }
}

void paintPlacement(int32_t r, int32_t type)
{
    const int32_t id = type & 0x7FF;
    IntArray* placementX = T::placementX;
    IntArray* placementKind = T::placementKind;
    if (!placementX || !placementKind || id >= placementX->count() || id >= placementKind->count())
        return;
    const int32_t px = placementX->get(id), kind = placementKind->get(id);
    const int32_t w = at(T::objectKindWidth.get(), kind);
    const bool mirrored = (type & 0x800) == 0;
    const int32_t effect = at(T::objectKindEffect.get(), kind);
    const int32_t scale = R::rowScale->get(r);
    if (effect == 0) {
        const int32_t z = R::rowZ->get(r);
        // Only in front of the near plane: a row starting behind the eye has no upright scale.
        if (z < R::kNearPlane)
            return;
        const int32_t sc = (jdiv((T::objectZoom + R::kScaleNumerator) * 4096 * 100, z)) >> 5;
        RenderDraw::drawScaledFrame(render::graphics(), R::kObjectTileBase + kind, sc, sc, (((px + R::rowX->get(r)) * scale) >> 12) + R::kCentreX,
                                    R::horizonY - (((at(T::objectKindHeight.get(), kind) + R::rowY->get(r)) * scale) >> 12), mirrored ? 1 : 0);
    } else if (effect >= 1 && effect <= 3) {
        if (w == 0 || r + 2 > 13)
            return;
        const int32_t farScale = R::rowScale->get(r + 2);
        const int32_t nearY = R::horizonY - ((R::rowY->get(r) * scale) >> 12);
        const int32_t farY = R::horizonY - ((R::rowY->get(r + 2) * farScale) >> 12);
        const int32_t nearL = (((R::rowX->get(r) + px) * scale) >> 12) + R::kCentreX;
        const int32_t nearR = (((R::rowX->get(r) + px + w) * scale) >> 12) + R::kCentreX;
        const int32_t farL = (((R::rowX->get(r + 2) + px) * farScale) >> 12) + R::kCentreX;
        const int32_t farR = (((R::rowX->get(r + 2) + px + w) * farScale) >> 12) + R::kCentreX;
        Rasterisers::rasterizeTrapezoidFull(R::kObjectTileBase + kind, nearL, nearY, farL, farY, farR, farY, nearR, nearY, mirrored ? 2 : 0);
    }
}

void paintElements(int32_t r, int32_t s, int32_t fog)
{
    ShortArray* starts = T::segmentFirstElement;
    if (s >= T::trackSegmentCount || !starts)
        return;
    const int32_t end = at(starts, s + 1);
    for (int32_t e = at(starts, s); e < end; ++e) {
        const int32_t t = at(T::elementType.get(), e) & 0xFFFF;
        if (t == 0)
            continue;
        switch (t >> 12) {
        case 3:
            TrackModels::drawTrackSegment(t & 0x7FF, r, e, (t & 0x800) != 0, fog, false);
            break;
        case 10:
            SlopeStrips::paintSlopeStrip(e, r, at(T::elementLeft.get(), e), at(T::elementRight.get(), e), t & 0xFF,
                                         at(T::rampColours.get(), SceneSelection::lightingVariant), true);
            break;
        case 11: {
            const int32_t k = t & 0xFF;
            if (k == 255)
                break;
            if (at(T::blockTopColour.get(), k) == 0)
                SlopeStrips::paintSlopeStrip(e, r, at(T::elementLeft.get(), e), at(T::elementRight.get(), e), at(T::blockTexture.get(), k),
                                             at(T::blockWallColour.get(), k), false);
            else
                SlopeStrips::paintSlopeStrip(e, r, at(T::elementLeft.get(), e), at(T::elementRight.get(), e), -1, k, false);
            break;
        }
        case 1:
            paintPlacement(r, t);
            break;
        default:
            break;
        }
        if (tolv::exceptionPending())
            return;
    }
}

}

void RowPainter::paintSegments(bool secondPass)
{
    if (!R::rowSegment || !R::rowClipLimit)
        return;
    R::trackDriftX = jdiv(R::rowX->get(3) - R::rowX->get(0), 10);
    const int32_t first = secondPass ? R::kSecondPassFirstRow : 0;
    for (int32_t r = first + 11; r >= 0; --r) {
        if (r > R::kVisibleRows) {
            if (R::rowSegment->get(r) == R::rowSegment->get(r - R::kSecondPassFirstRow) || R::joinRow != -1)
                continue;
        }
        clipToRow(r);
        const int32_t s = R::rowSegment->get(r);
        const int32_t fog = fogAt(R::rowZ->get(r));
        if (s < T::trackSegmentCount)
            paintZoneModels(r, s, fog);
        paintElements(r, s, fog);
        if (tolv::exceptionPending())
            return;
        if (r <= first + 10) {
            auto* list = static_cast<ObjectArray*>(R::rowEntities->get(r));
            const int32_t count = R::rowEntityCount->get(r);
            for (int32_t i = 0; i < count && list; ++i) {
                cEntity* entity = render::asEntity(list->get(i));
                const bool isPlayer = entity && entity->kind == cEntity::kPlayer;
                if (isPlayer)
                    RaceCamera::setClipInCamera(0, 0, R::kScreenWidth, R::kScreenHeight);
                if (entity)
                    entity->paint();
                if (isPlayer)
                    clipToRow(r);
                if (tolv::exceptionPending())
                    return;
            }
        }
    }
    RaceCamera::setClipInCamera(0, 0, R::kScreenWidth, R::kScreenHeight);
}
