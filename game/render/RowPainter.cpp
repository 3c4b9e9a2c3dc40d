/*
 * Paints everything standing on the track, one visible row at a time from far to near, so nearer
 * rows overdraw farther ones. For each row it sets a clip from the row tables, then draws the
 * edge-zone models, the elements of the row's segment (track models, slope strips, blocks,
 * placements) and the row's entity draw list. It reads the per-row screen tables and the RaceView
 * positions that the segment projection filled for the same frame, so projectSegments must run
 * first. An exception pending after any element or entity stops the pass.
 */
#include "game/render/RowPainter.h"

#include "game/data/TrackTables.h"
#include "game/data/SceneSelection.h"
#include "game/render/EntityPainting.h"
#include "game/render/ForkProjection.h"
#include "game/render/RaceCamera.h"
#include "game/render/LayerEntities.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceConstants.h"
#include "game/render/Rasterisers.h"
#include "game/render/SlopeStrips.h"
#include "game/render/TrackModels.h"
#include "game/race/cEntity.h"
#include "game/race/RaceView.h"
#include "game/base/GameTables.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Exceptions.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;

namespace {

// Zone side-model value meaning no model on that side.
constexpr int32_t kNoModel = 255;

void clipToRow(int32_t r)
{
    javax_microedition_lcdui_Graphics* g = render::graphics();
    // The full-screen clip is set first, so each row starts from the whole screen before its own
    // rectangle is applied.
    RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
    // The row rectangle is in screen coordinates; subtracting the camera offsets converts it into
    // the translated back-buffer Graphics.
    RenderDraw::clipRect(g, RenderStatics::rowClipLeft->get(r) - RenderStatics::cameraOffsetX, -RenderStatics::cameraOffsetY, RenderStatics::rowClipWidth->get(r), RenderStatics::rowClipLimit->get(r));
}

// The fog factor 0..256 at depth z.
int32_t fogAt(int32_t z)
{
    const int32_t start = TrackTables::fogStart;
    const int32_t span = Game::rowSpan - start;
    // Depths up to fogStart get no fog. A non-positive span also disables fog rather than dividing
    // by it.
    if (start >= z || span <= 0)
        return 0;
    // Example: fogStart 1000, rowSpan 3000, z 2000 gives 1000 * 256 / 2000 = 128.
    return jdiv((z - start) * 256, span);
}

void paintZoneModels(int32_t r, int32_t s, int32_t fog)
{
    const int32_t n = TrackTables::trackSegmentCount;
    const int32_t zones = TrackTables::zoneCount;
    // Only the first zone whose first..last range contains s is considered; the loop returns after
    // it either way.
    for (int32_t k = 0; k < zones; ++k) {
        if (valueAt(TrackTables::zoneFirst.get(), k) > s || s > valueAt(TrackTables::zoneLast.get(), k))
            continue;
        const int32_t period = valueAt(TrackTables::zonePeriod.get(), k);
        // Models repeat every period segments, where (zoneFirst + s) is a multiple of the period.
        // Off those segments, or with a non-positive period, nothing is drawn for this row.
        if (period <= 0 || jrem(valueAt(TrackTables::zoneFirst.get(), k) + s, period) != 0)
            return;
        // The model spans from s to the segment one period ahead, wrapped once past the track end.
        int32_t far = s + period;
        if (far >= n)
            far -= n;
        const int32_t flags = valueAt(TrackTables::zoneFlags.get(), k);
        const int32_t leftModel = valueAt(TrackTables::zoneLeftModel.get(), k), rightModel = valueAt(TrackTables::zoneRightModel.get(), k);
        if (leftModel != kNoModel) {
            // The left model sits on the negated half widths at both ends. The right model uses
            // the positive half widths, and each model reads its edge from zoneEdgeNear and
            // zoneEdgeFar while it is drawn.
            RowPainter::zoneEdgeNear = -valueAt(TrackTables::segmentHalfWidth.get(), s);
            RowPainter::zoneEdgeFar = -valueAt(TrackTables::segmentHalfWidth.get(), far);
            TrackModels::drawTrackSegment(leftModel, r, s, flags & 1, fog, true);
        }
        if (rightModel != kNoModel) {
            RowPainter::zoneEdgeNear = valueAt(TrackTables::segmentHalfWidth.get(), s);
            RowPainter::zoneEdgeFar = valueAt(TrackTables::segmentHalfWidth.get(), far);
            TrackModels::drawTrackSegment(rightModel, r, s, (flags & 2) != 0, fog, true);
        }
        // Reset so later drawTrackSegment calls for ordinary elements see no zone edge.
        RowPainter::zoneEdgeNear = 0;
        RowPainter::zoneEdgeFar = 0;
        return;
    }
}

void paintPlacement(int32_t r, int32_t type)
{
    // Low 11 bits index the placement tables; a clear 0x800 bit means the frame is drawn mirrored.
    const int32_t id = type & 0x7FF;
    IntArray* placementX = TrackTables::placementX;
    IntArray* placementKind = TrackTables::placementKind;
    // Out-of-range ids or missing tables draw nothing.
    if (!placementX || !placementKind || id >= placementX->count() || id >= placementKind->count())
        return;
    int32_t px = placementX->get(id);
    const int32_t kind = placementKind->get(id);
    const int32_t w = valueAt(TrackTables::objectKindWidth.get(), kind);
    const bool mirrored = (type & 0x800) == 0;
    const int32_t effect = valueAt(TrackTables::objectKindEffect.get(), kind);
    const int32_t scale = RenderStatics::rowScale->get(r);
    // Effect 0 draws an upright sprite frame. Effects 1..3 lay a flat textured patch on the track
    // surface.
    if (effect == 0) {
        const int32_t z = RaceView::rowZ->get(r);
        // Only in front of the near plane: a row starting behind the eye has no upright scale.
        if (z < RenderStatics::kNearPlane)
            return;
        // The kind's frame at the placed-object scale of the depth; its own offsets place it
        // about the point on the track.
        const int32_t sc = (jdiv((TrackTables::objectZoom + Game::scaleNumerator) * 4096 * 100, z)) >> 5;
        RenderDraw::drawScaledFrame(render::graphics(), RenderStatics::kObjectTileBase + kind, sc, sc,
                                    (((px + RaceView::rowX->get(r)) * scale) >> 12) + RenderStatics::kCentreX,
                                    RaceView::horizonY - (((valueAt(TrackTables::objectKindHeight.get(), kind) + RaceView::rowY->get(r)) * scale) >> 12),
                                    mirrored ? 1 : 0);
    } else if (effect >= 1 && effect <= 3) {
        // The patch reaches two rows farther and must stay within the main pass's projected rows
        // 0..13; zero-width kinds are skipped.
        if (w == 0 || r + 2 > 13)
            return;
        // The patch lies over what a rider meets: w wide, centred on the placement.
        px -= w / 2;
        const int32_t farScale = RenderStatics::rowScale->get(r + 2);
        const int32_t nearY = RaceView::horizonY - ((RaceView::rowY->get(r) * scale) >> 12);
        const int32_t farY = RaceView::horizonY - ((RaceView::rowY->get(r + 2) * farScale) >> 12);
        const int32_t nearL = (((RaceView::rowX->get(r) + px) * scale) >> 12) + RenderStatics::kCentreX;
        const int32_t nearR = (((RaceView::rowX->get(r) + px + w) * scale) >> 12) + RenderStatics::kCentreX;
        const int32_t farL = (((RaceView::rowX->get(r + 2) + px) * farScale) >> 12) + RenderStatics::kCentreX;
        const int32_t farR = (((RaceView::rowX->get(r + 2) + px + w) * farScale) >> 12) + RenderStatics::kCentreX;
        // The four corners go near-left, far-left, far-right, near-right. The mirror flag becomes
        // 2 here, not 1 as for the upright frame.
        Rasterisers::rasterizeTrapezoidFull(RenderStatics::kObjectTileBase + kind, nearL, nearY, farL, farY, farR, farY, nearR, nearY, mirrored ? 2 : 0);
    }
}

void paintElements(int32_t r, int32_t s, int32_t fog)
{
    ShortArray* starts = TrackTables::segmentFirstElement;
    if (s >= TrackTables::trackSegmentCount || !starts)
        return;
    // Segment s owns elements starts[s] up to but not including starts[s + 1], so the table needs
    // an entry past the last segment.
    const int32_t end = valueAt(starts, s + 1);
    for (int32_t e = valueAt(starts, s); e < end; ++e) {
        const int32_t t = valueAt(TrackTables::elementType.get(), e) & 0xFFFF;
        if (t == 0)
            continue;
        // The top four bits of the 16-bit type select the element kind; its low bits carry the
        // model, texture or block index.
        switch (t >> 12) {
        case 3:
            // Track model: low 11 bits are the model, 0x800 flips it; element e is passed where
            // zone models pass the segment.
            TrackModels::drawTrackSegment(t & 0x7FF, r, e, (t & 0x800) != 0, fog, false);
            break;
        case 10:
            // Slope strip textured with t & 0xFF and coloured by the current track variant's entry
            // in the colour list.
            SlopeStrips::paintSlopeStrip(e, r, valueAt(TrackTables::elementLeft.get(), e), valueAt(TrackTables::elementRight.get(), e), t & 0xFF,
                                         valueAt(GameTables::colourList.get(), SceneSelection::trackVariant), true);
            break;
        case 11: {
            const int32_t k = t & 0xFF;
            if (k == 255)
                break;
            // A block with no top colour is painted with its own texture and wall colour.
            // Otherwise texture -1 is passed, with the block index instead of a colour.
            if (valueAt(TrackTables::blockTopColour.get(), k) == 0)
                SlopeStrips::paintSlopeStrip(e, r, valueAt(TrackTables::elementLeft.get(), e), valueAt(TrackTables::elementRight.get(), e), valueAt(TrackTables::blockTexture.get(), k),
                                             valueAt(TrackTables::blockWallColour.get(), k), false);
            else
                SlopeStrips::paintSlopeStrip(e, r, valueAt(TrackTables::elementLeft.get(), e), valueAt(TrackTables::elementRight.get(), e), -1, k, false);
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
    if (!RenderStatics::rowSegment || !RenderStatics::rowClipLimit)
        return;
    // The drift is a tenth of the sideways shift between row 0 and row 3.
    trackDriftX = jdiv(RaceView::rowX->get(3) - RaceView::rowX->get(0), 10);
    const int32_t first = secondPass ? RenderStatics::kSecondPassFirstRow : 0;
    // Far to near: the main pass covers rows 11..0. The second pass starts at row 26 and carries
    // on down through the main rows to 0.
    for (int32_t r = first + 11; r >= 0; --r) {
        if (r > RenderStatics::kVisibleRows) {
            // A second-pass row is skipped when it shows the same segment as the main-pass row 15
            // places nearer, or while a join row is recorded.
            if (RenderStatics::rowSegment->get(r) == RenderStatics::rowSegment->get(r - RenderStatics::kSecondPassFirstRow) || ForkProjection::joinRow != -1)
                continue;
        }
        clipToRow(r);
        const int32_t s = RenderStatics::rowSegment->get(r);
        const int32_t fog = fogAt(RaceView::rowZ->get(r));
        // Zone models only on real segments; paintElements checks the range itself.
        if (s < TrackTables::trackSegmentCount)
            paintZoneModels(r, s, fog);
        paintElements(r, s, fog);
        if (tolv::exceptionPending())
            return;
        // Entities are drawn only up to first + 10, so the farthest painted row of a pass shows
        // elements without its draw list.
        if (r <= first + 10) {
            auto* list = static_cast<ObjectArray*>(RenderStatics::rowEntities->get(r));
            const int32_t count = RenderStatics::rowEntityCount->get(r);
            for (int32_t i = 0; i < count && list; ++i) {
                cEntity* entity = render::asEntity(list->get(i));
                const bool isPlayer = entity && entity->kind == cEntity::kPlayer;
                // The player is drawn with the full-screen clip so it is not cut by the row's
                // clip; the row clip is restored for the rest of the list.
                if (isPlayer)
                    RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
                if (entity)
                    EntityPainting::paint(entity);
                if (isPlayer)
                    clipToRow(r);
                if (tolv::exceptionPending())
                    return;
            }
        }
    }
    // Leaves the full-screen clip for whatever draws after the rows.
    RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
}
