/*
 * Draws a track model by running through its template's records of shorts in order. Record kinds
 * 0, 5, 6, 7, 8 and 12 only change a ModelPen (colour, palette index, lateral offset, extra
 * height, texture and mirror). These changes affect only the records after them, so the order in
 * the template matters. Drawing records place their corners with place on the quarter lines of the
 * rows from the model's row on: kind 2 is a filled triangle, kind 3 a line, kind 14 a wall and
 * kind 15 a ground quad. Each corner is given as a row offset, quarter and height. The loop stops
 * as soon as an exception is pending.
 */
#include "game/render/TrackModels.h"

#include "game/data/TrackTables.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/Rasterisers.h"
#include "game/render/LayerEntities.h"
#include "game/render/RowPainter.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;

namespace {

// place reads row rr + 1, so it rejects rows from 28 on.
constexpr int32_t kMaxRow = 28;
// Model 29 with a positive offset is drawn as one full trapezoid.
constexpr int32_t kStretchedModel = 29;

struct Point {
    // A corner in camera space, with the quarter scale of its row and quarter. usable is false
    // when that scale is 0, or when the row was out of range and nothing was filled.
    int32_t x = 0, z = 0, y = 0, scale = 0, row = 0;
    bool usable = false;
};

// A point at quarter q of row rr, `lateral` from the centre line and `height` above the surface.
Point place(int32_t rr, int32_t q, int32_t lateral, int32_t height, int32_t extraHeight)
{
    Point p;
    p.row = rr;
    if (rr < 0 || rr >= kMaxRow)
        return p;
    const int32_t x0 = RaceView::rowX->get(rr), x1 = RaceView::rowX->get(rr + 1);
    const int32_t y0 = RaceView::rowY->get(rr), y1 = RaceView::rowY->get(rr + 1);
    // Interpolates by quarters. With x0 = 100, x1 = 20 and q = 2: 100 - 20 x 2 = 60.
    p.x = x0 - ((x0 - x1) >> 2) * q + lateral;
    p.z = RaceView::rowZ->get(rr) + 64 * q;
    // The height includes the row's drop and the pen's extra height.
    p.y = height - ((y0 - y1) >> 2) * q + y0 + RaceView::rowDrop->get(rr) + extraHeight;
    p.scale = RenderStatics::rowQuarterScale->get(4 * rr + q);
    p.usable = p.scale != 0;
    return p;
}

int32_t field(ShortArray* record, int32_t i) { return record->get(i); }

// range is a percentage of 28 rows. Range 50 allows rows 0..13.
bool inRange(int32_t row, int32_t range) { return row < jdiv(range * 14 * 2, 100); }

// Moves point a along the edge toward b to the near plane.
void cutAtNearPlane(Point& a, const Point& b)
{
    const int32_t span = b.z - a.z;
    // Both ends at one depth leave nothing to cut by.
    if (span == 0)
        return;
    a.x += jdiv((b.x - a.x) * (RenderStatics::kNearPlane - a.z), span);
    a.y += jdiv((b.y - a.y) * (RenderStatics::kNearPlane - a.z), span);
    a.z = RenderStatics::kNearPlane;
}

// What a model's records set for the records after them, and where the model stands.
struct ModelPen {
    // sign is -1 when flipped, which negates laterals. offset shifts every lateral, and
    // paletteIndex picks the colour triple of a kind-5 record.
    int32_t model = 0, row = 0, sign = 1, offset = 0;
    bool flip = false, zoneMode = false;
    int32_t colour = 0, paletteIndex = 0, extraHeight = 0, texture = 0, mirror = 0;
};

// Record kind 2: a filled triangle.
void drawTriangleRecord(ShortArray* rec, const ModelPen& pen)
{
    const int32_t n = rec->count();
    // Layout: fields 1..9 are three (lateral, height, code) triples and field 10 is the range. In
    // the code, bits 2..3 are the row offset and bits 0..1 the quarter.
    if (n < 11 || !inRange(pen.row, field(rec, 10)))
        return;
    Point p[3];
    bool ok = true;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t d = field(rec, 3 + 3 * k);
        p[k] = place(pen.row + ((d >> 2) & 3), d & 3, pen.sign * (field(rec, 1 + 3 * k) + pen.offset), field(rec, 2 + 3 * k), pen.extraHeight);
        // One unusable corner drops the whole triangle.
        ok = ok && p[k].usable;
    }
    if (ok)
        Rasterisers::fillTriangle(p[0].x, p[0].z, p[0].y, p[1].x, p[1].z, p[1].y, p[2].x, p[2].z, p[2].y, pen.colour, true);
}

// Record kind 3: a line.
void drawLineRecord(ShortArray* rec, const ModelPen& pen)
{
    const int32_t n = rec->count();
    javax_microedition_lcdui_Graphics* g = render::graphics();
    if (n < 5)
        return;
    Point p[2];
    bool ok = true;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t c = field(rec, 2 + 2 * k);
        // Code layout for lines: bits 14 and up give the row offset, bits 12..13 the quarter, and
        // the low 11 bits the height.
        p[k] = place(pen.row + (c >> 14), (c >> 12) & 3, pen.sign * (field(rec, 1 + 2 * k) + pen.offset), c & 0x7FF, pen.extraHeight);
        ok = ok && p[k].usable && p[k].row <= kMaxRow;
    }
    if (!ok)
        return;
    RenderDraw::setColor(g, pen.colour);
    // Each end is projected with its own quarter scale.
    RenderDraw::drawLine(g, ((p[0].x * p[0].scale) >> 12) + RenderStatics::kCentreX, RaceView::horizonY - ((p[0].y * p[0].scale) >> 12),
                         ((p[1].x * p[1].scale) >> 12) + RenderStatics::kCentreX, RaceView::horizonY - ((p[1].y * p[1].scale) >> 12));
}

// Record kinds 14 (a wall) and 15 (a textured quad on the ground).
void drawQuadRecord(ShortArray* rec, bool wall, const ModelPen& pen)
{
    const int32_t n = rec->count();
    javax_microedition_lcdui_Graphics* g = render::graphics();
    // Fields 1..8 are four (lateral, code) pairs and field 9 is the range. The code is read
    // unsigned: bits 14..15 give the row offset, bits 12..13 the quarter, and the low 12 bits the
    // height.
    if (n < 10 || !inRange(pen.row, field(rec, 9)))
        return;
    int32_t lateral[4], code[4];
    for (int32_t k = 0; k < 4; ++k) {
        lateral[k] = field(rec, 1 + 2 * k) + pen.offset;
        code[k] = field(rec, 2 + 2 * k) & 0xFFFF;
    }
    if (pen.zoneMode) {
        // The model follows the change of the track's half-width over the zone period.
        const int32_t d = RowPainter::zoneEdgeFar - pen.offset;
        if (pen.offset < 1) {
            lateral[1] += d;
            lateral[2] += d;
        } else {
            lateral[3] += d;
            lateral[0] += d;
        }
    }
    // A flipped wall swaps corners 0 with 1 and 2 with 3, then negates the laterals below.
    if (pen.flip && wall) {
        std::swap(lateral[0], lateral[1]);
        std::swap(code[0], code[1]);
        std::swap(lateral[2], lateral[3]);
        std::swap(code[2], code[3]);
    }
    Point p[4];
    bool ok = true;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t lat = pen.flip && wall ? -lateral[k] : lateral[k];
        p[k] = place(pen.row + (code[k] >> 14), (code[k] >> 12) & 3, lat, code[k] & 0xFFF, pen.extraHeight);
        ok = ok && p[k].usable;
    }
    if (!ok)
        return;
    // Corners 0 and 3 form one pair and 1 and 2 the other. A quad is skipped only when each pair
    // has a corner in front of the near plane on neither side.
    const bool nearPairFront = p[0].z >= RenderStatics::kNearPlane && p[3].z >= RenderStatics::kNearPlane;
    const bool farPairFront = p[1].z >= RenderStatics::kNearPlane && p[2].z >= RenderStatics::kNearPlane;
    if (!nearPairFront && !farPairFront)
        return;
    int32_t tile = RenderStatics::kModelTileBase + pen.texture;
    // Wall textures 250..252 map to tiles 276 - texture, that is 26..24.
    if (wall && pen.texture >= 250 && pen.texture <= 252)
        tile = 276 - pen.texture;
    // The mirror flag is set by exactly one of flip and mirror 1.
    const int32_t mirrored = (pen.flip ? 1 : 0) ^ (pen.mirror == 1 ? 1 : 0);
    int32_t sx[4], sy[4];
    if (wall) {
        // Only one pair is cut: the one behind the plane is moved toward the other along the
        // wall's edges. Walls are then projected with the focal length, while ground quads use the
        // quarter scale.
        if (p[0].z < RenderStatics::kNearPlane) {
            cutAtNearPlane(p[0], p[1]);
            cutAtNearPlane(p[3], p[2]);
        } else if (p[1].z < RenderStatics::kNearPlane) {
            cutAtNearPlane(p[1], p[0]);
            cutAtNearPlane(p[2], p[3]);
        }
        const int32_t f = RaceView::focalLength;
        for (int32_t k = 0; k < 4; ++k) {
            sx[k] = RenderStatics::kCentreX + jdiv(f * p[k].x, p[k].z);
            sy[k] = RaceView::horizonY - jdiv(f * p[k].y, p[k].z);
        }
    } else {
        for (int32_t k = 0; k < 4; ++k) {
            sx[k] = ((p[k].x * p[k].scale) >> 12) + RenderStatics::kCentreX;
            sy[k] = RaceView::horizonY - ((p[k].y * p[k].scale) >> 12);
        }
    }
    if (pen.model == kStretchedModel && pen.offset > 0) {
        Rasterisers::rasterizeTrapezoidFull(tile, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3], mirrored);
    } else if (wall && p[0].scale == p[1].scale && p[1].scale == p[2].scale && p[2].scale == p[3].scale) {
        IntArray* texels = nullptr;
        int32_t tw = 0, th = 0;
        if (pen.row > 0 && Rasterisers::textureTile(tile, texels, tw, th))
            RenderDraw::drawScaledFrame(g, tile, jdiv(jshl(std::abs(sx[1] - sx[0]), 12), tw), jdiv(jshl(std::abs(sy[2] - sy[0]), 12), th), sx[0],
                                        sy[0], mirrored);
    } else if (wall) {
        Rasterisers::rasterizeQuad(tile, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3], mirrored);
    } else {
        // Ground quads use the full tile depth from 0 to 4096.
        Rasterisers::rasterizeTrapezoid(tile, 0, 4096, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3], mirrored);
    }
}

}

void TrackModels::drawTrackSegment(int32_t model, int32_t row, int32_t element, bool flip, int32_t fog, bool zoneMode)
{
    ObjectArray* templates = TrackTables::elementTemplates;
    if (!templates || model < 0 || model >= templates->count())
        return;
    auto* records = static_cast<ObjectArray*>(templates->get(model));
    if (!records)
        return;
    // Reads no more records than the declared size or the actual count, whichever is less.
    const int32_t count = std::min<int32_t>(valueAt(TrackTables::elementTemplateSizes.get(), model), records->count());
    ModelPen pen;
    pen.model = model;
    pen.row = row;
    pen.sign = flip ? -1 : 1;
    pen.flip = flip;
    pen.zoneMode = zoneMode;
    // A zone model starts at the zone's near edge. Any other model starts at the element's value.
    pen.offset = zoneMode ? int32_t(RowPainter::zoneEdgeNear) : valueAt(TrackTables::elementValue.get(), element);
    for (int32_t i = 0; i < count; ++i) {
        auto* rec = static_cast<ShortArray*>(records->get(i));
        if (!rec || rec->count() < 1)
            continue;
        const int32_t kind = rec->get(0);
        const int32_t n = rec->count();
        switch (kind) {
        case 0:
            if (n >= 4)
                pen.colour = (field(rec, 1) << 16) + (field(rec, 2) << 8) + field(rec, 3);
            break;
        case 5:
            // The triple starting at field 1 + 3 x paletteIndex is used only when it lies inside
            // the record. A non-zero fog mixes it with the track tint.
            if (pen.paletteIndex >= 0 && 3 + 3 * pen.paletteIndex < n) {
                pen.colour = (field(rec, 1 + 3 * pen.paletteIndex) << 16) + (field(rec, 2 + 3 * pen.paletteIndex) << 8) + field(rec, 3 + 3 * pen.paletteIndex);
                if (fog != 0)
                    pen.colour = RaceCamera::mixColour(TrackTables::trackTintColour2, pen.colour, fog);
            }
            break;
        case 6:
        case 7:
            if (n >= 7) {
                // For rows nearer than 21, a zero in field 6 writes 1 into field 5 of the template
                // record itself. The write lasts for later calls with this model.
                if (row < 21 && field(rec, 6) == 0)
                    rec->set(5, 1);
                if (kind == 6)
                    pen.offset += field(rec, 2);
                else
                    pen.extraHeight = field(rec, 2);
            }
            break;
        case 8:
            if (n >= 5) {
                // Like kinds 6 and 7: for rows nearer than 21, a zero in field 4 writes 1 into
                // field 3 of the template.
                if (row < 21 && field(rec, 4) == 0)
                    rec->set(3, 1);
                pen.paletteIndex = field(rec, 2);
            }
            break;
        case 12:
            if (n >= 2) {
                const int32_t v = field(rec, 1) & 0xFFFF;
                // The low byte is the texture and bits 12..15 the mirror mode.
                pen.texture = v & 0xFF;
                pen.mirror = (v >> 12) & 0xF;
            }
            break;
        case 2:
            drawTriangleRecord(rec, pen);
            break;
        case 3:
            drawLineRecord(rec, pen);
            break;
        case 14:
        case 15:
            drawQuadRecord(rec, kind == 14, pen);
            break;
        default:
            break;
        }
        // Stops at the first record that leaves an exception pending, so no later record is drawn.
        if (tolv::exceptionPending())
            return;
    }
}
