/*
 * Draws one ramp or raised block between visible row r and row r + 1. It works out the element's
 * height, builds its box in camera space and cuts the near corners at the near plane. After
 * projecting the box with the focal length, it paints in this order: far face, the two side walls
 * with the one nearer the player drawn last, top, and front face. A curved ramp's top is built
 * from five profile lines, one on each quarter step, each held both on screen (Line) and in camera
 * space (Edge). cutAtNearPlane redraws a band whose near line lies behind the near plane.
 */
#include "game/race/cEntity.h"
#include "platform/lcdui/Graphics.h"
#include "game/render/SlopeStrips.h"

#include "game/data/TrackTables.h"
#include "game/render/RaceCamera.h"
#include "game/render/LayerEntities.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/Rasterisers.h"
#include "game/race/RaceView.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;

namespace {

// A screen line across the ramp: its left and right x and its y.
struct Line {
    int32_t left;
    int32_t right;
    int32_t y;
};

// A profile line of a ramp in camera space: its two ends across the track, its height and depth.
struct Edge {
    int32_t left;
    int32_t right;
    int32_t height;
    int32_t z;
};

// The screen line where the ramp's band from `nearEdge` to `farEdge` meets the near plane, and
// the part of the band's quarter of the tile that stays in front of it (of 1024).
Line cutAtNearPlane(const Edge& nearEdge, const Edge& farEdge, int32_t& extent)
{
    // cut is the depth from the near edge to the near plane, and span is the band's depth. along
    // moves each value that fraction of the way toward the far edge.
    const int32_t cut = RenderStatics::kNearPlane - nearEdge.z, span = farEdge.z - nearEdge.z;
    auto along = [&](int32_t a, int32_t b) { return a + jdiv((b - a) * cut, span); };
    // The scale of a point on the near plane, focalLength / kNearPlane in 12-bit fixed point.
    const int32_t scale = jdiv(jshl(RaceView::focalLength, 12), RenderStatics::kNearPlane);
    // The part of the band's 1024 tile units left in front of the plane. A plane a quarter of the
    // way in gives 1024 - 256 = 768.
    extent = 1024 - jdiv(1024 * cut, span);
    // Adding 2048 before the shift rounds to the nearest pixel.
    return { ((along(nearEdge.left, farEdge.left) * scale + 2048) >> 12) + RenderStatics::kCentreX,
             ((along(nearEdge.right, farEdge.right) * scale + 2048) >> 12) + RenderStatics::kCentreX,
             RaceView::horizonY - ((along(nearEdge.height, farEdge.height) * scale + 2048) >> 12) - 1 };
}

// s(a) of the ramp profile: the rise over a quarter segment at a slope of a degrees.
int32_t rise(int32_t degrees) { return (render::sinFixed(jdiv(degrees * 2048, 360)) * 256 + 2048) >> 12; }

}

void SlopeStrips::paintSlopeStrip(int32_t e, int32_t r, int32_t left, int32_t right, int32_t texture, int32_t colour, bool curved)
{
    // Gives up when r + 1 is past row 27, the next row is closer than depth 41, or either row has
    // no scale.
    if (r < 0 || r + 1 >= 28 || RaceView::rowZ->get(r + 1) < 41 || RenderStatics::rowScale->get(r) == 0 || RenderStatics::rowScale->get(r + 1) == 0)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    const int32_t value = valueAt(TrackTables::elementHeight.get(), e);
    int32_t base, top;
    if (curved) {
        // A curved ramp's height value is its base, in units of 4. Its top is rebuilt from the
        // profile below.
        base = value * 4;
        top = base;
    } else {
        // A straight block packs its base in the high byte and a signed rise in the low byte. For
        // example, 0x0305 gives base 12 and top 32, and 0x03FB gives top 12 - 20 = -8.
        base = (value >> 8) * 4;
        top = base + static_cast<int8_t>(value & 0xFF) * 4;
    }
    const int32_t nearScale = RenderStatics::rowScale->get(r), farScale = RenderStatics::rowScale->get(r + 1);
    const int32_t rowX0 = RaceView::rowX->get(r), rowX1 = RaceView::rowX->get(r + 1);
    const int32_t rowY0 = RaceView::rowY->get(r), rowY1 = RaceView::rowY->get(r + 1);
    const int32_t drop = RaceView::rowDrop->get(r);

    Line lines[5];
    Edge edges[5];
    if (curved) {
        // Steps of one quarter of the row's change in x and in y.
        const int32_t dx = (rowX1 - rowX0) >> 2, dy = (rowY1 - rowY0) >> 2;
        const int32_t a0 = valueAt(TrackTables::elementProfileStart.get(), e), a1 = valueAt(TrackTables::elementProfileEnd.get(), e);
        int32_t h[4];
        h[0] = base;
        // Each quarter line climbs by the rise at an angle stepping evenly from a0 to a1. With a0
        // = 0 and a1 = 30, the angles are 0, 10, 20 and 30.
        h[1] = base + rise(a0);
        h[2] = h[1] + rise(a0 + jdiv(a1 - a0, 3));
        h[3] = h[2] + rise(a0 + jdiv(2 * (a1 - a0), 3));
        top = h[3] + rise(a1);
        lines[0] = { ((rowX0 + left) * nearScale >> 12) + RenderStatics::kCentreX, ((rowX0 + right) * nearScale >> 12) + RenderStatics::kCentreX,
                     RaceView::horizonY - ((rowY0 + base) * nearScale >> 12) - RenderStatics::rowDropScreen->get(r) + 1 };
        for (int32_t k = 1; k <= 3; ++k) {
            // The inner quarter lines use the per-quarter scale table at index 4r + k.
            const int32_t q = RenderStatics::rowQuarterScale->get(4 * r + k);
            lines[k] = { (((rowX0 + k * dx + left) * q + 2048) >> 12) + RenderStatics::kCentreX, (((rowX0 + k * dx + right) * q + 2048) >> 12) + RenderStatics::kCentreX,
                         RaceView::horizonY - (((drop + h[k] + rowY0 + k * dy) * q + 2048) >> 12) - 1 };
        }
        lines[4] = { ((rowX1 + left) * farScale >> 12) + RenderStatics::kCentreX, ((rowX1 + right) * farScale >> 12) + RenderStatics::kCentreX,
                     RaceView::horizonY - (((drop + rowY1 + top) * farScale + 2048) >> 12) - 1 };
        // The same lines in camera space, for the bands that start behind the near plane.
        const int32_t z0 = RaceView::rowZ->get(r);
        edges[0] = { rowX0 + left, rowX0 + right, rowY0 + base + drop, z0 };
        for (int32_t k = 1; k <= 3; ++k)
            edges[k] = { rowX0 + k * dx + left, rowX0 + k * dx + right, drop + h[k] + rowY0 + k * dy, z0 + 64 * k };
        edges[4] = { rowX1 + left, rowX1 + right, drop + rowY1 + top, RaceView::rowZ->get(r + 1) };
    }

    // The box: near corners cut at the near plane, far corners at the next row.
    int32_t xl = rowX0 + left, xr = rowX0 + right, ground = rowY0 + drop, zn = RaceView::rowZ->get(r);
    const int32_t xlf = rowX1 + left, xrf = rowX1 + right, zf = RaceView::rowZ->get(r + 1);
    // A near corner behind the near plane is moved along the box toward the far row by cut / span.
    // The base moves toward the top at the same rate.
    if (zn < RenderStatics::kNearPlane) {
        const int32_t cut = RenderStatics::kNearPlane - zn, span = zf - zn;
        xl += jdiv((xlf - xl) * cut, span);
        xr += jdiv((xrf - xr) * cut, span);
        base += jdiv((top - base) * cut, span);
        ground += jdiv((rowY1 + drop - ground) * cut, span);
        zn = RenderStatics::kNearPlane;
    }
    const int32_t f = RaceView::focalLength;
    // Perspective projection: screen x is focalLength x camera x / depth plus kCentreX.
    const int32_t nlx = jdiv(f * xl, zn) + RenderStatics::kCentreX, nrx = jdiv(f * xr, zn) + RenderStatics::kCentreX;
    const int32_t flx = jdiv(f * xlf, zf) + RenderStatics::kCentreX, frx = jdiv(f * xrf, zf) + RenderStatics::kCentreX;
    // yg is the near face's foot, yt its top, yf the far top, and yb the far row's screen line.
    const int32_t yg = RaceView::horizonY - jdiv(f * ground, zn);
    const int32_t yt = RaceView::horizonY - jdiv(f * (ground + base), zn);
    const int32_t yf = RaceView::horizonY - jdiv(f * (rowY1 + drop + top), zf);
    const int32_t yb = RenderStatics::rowScreenY->get(r + 1) - RenderStatics::rowDropScreenNext->get(r);
    // A curved ramp's walls flare outward by a third of its projected height at each end.
    const int32_t wn = curved ? jdiv(f * base, 3 * zn) : 0;
    const int32_t wf = curved ? jdiv(f * top, 3 * zf) : 0;
    // Walls are drawn only when the element style's low byte is 0.
    const bool walls = (valueAt(TrackTables::elementStyle.get(), e) & 0xFF) == 0;
    // For a flat top (texture -1), colour is a style index into the wall colour table. Otherwise
    // it is the colour itself.
    const int32_t wallColour = texture == -1 ? valueAt(TrackTables::blockWallColour.get(), colour) : colour;

    // The far face is drawn only when the far top is above the far row's line.
    if (curved && walls && yf < yb) {
        RenderDraw::setColor(g, wallColour);
        RenderDraw::fillRect(g, flx, yf, frx - flx, yb - yf);
        Rasterisers::fillTriangleClipped(flx, yf, flx, yb, flx - wf, yb);
        Rasterisers::fillTriangleClipped(frx, yf, frx, yb, frx + wf, yb);
    }
    if (walls) {
        RenderDraw::setColor(g, wallColour);
        cEntity* p = render::playerEntity();
        // A missing player entity counts as not left of the block.
        const bool playerLeft = p && p->lateral < left;
        for (int32_t i = 0; i < 2; ++i) {
            // With the player left of the block, the right wall is drawn first and the left wall,
            // facing the player, goes over it.
            const bool rightWall = playerLeft ? i == 0 : i == 1;
            if (rightWall) {
                Rasterisers::fillTriangleClipped(nrx, yt, frx, yf, frx + wf, yb);
                Rasterisers::fillTriangleClipped(nrx + wn, yg, nrx, yt, frx + wf, yb);
            } else {
                Rasterisers::fillTriangleClipped(nlx, yt, flx, yf, flx - wf, yb);
                Rasterisers::fillTriangleClipped(nlx - wn, yg, nlx, yt, flx - wf, yb);
            }
        }
    }
    if (curved) {
        for (int32_t k = 0; k < 4; ++k) {
            // A band reaching behind the eye starts where it meets the near plane: a line behind
            // it has no depth to scale by, and drawn at the near plane's scale it would flatten the
            // band over the bottom of the picture.
            if (edges[k + 1].z <= RenderStatics::kNearPlane)
                continue;
            int32_t extent = 1024;
            // A band whose near line is behind the plane starts at the cut, with its tile extent
            // shortened to match.
            const Line n = edges[k].z < RenderStatics::kNearPlane ? cutAtNearPlane(edges[k], edges[k + 1], extent) : lines[k];
            const Line& fl = lines[k + 1];
            // Band k takes the tile quarter starting at 3072 - 1024k, so band 0 uses 3072 and band
            // 3 uses 0.
            Rasterisers::rasterizeTrapezoid(RenderStatics::kModelTileBase + texture, 3072 - 1024 * k, extent, n.left, n.y, fl.left, fl.y, fl.right, fl.y, n.right,
                                            n.y, 0);
        }
    } else if (texture >= 0) {
        Rasterisers::rasterizeTrapezoidFull(RenderStatics::kModelTileBase + texture, nlx, yt, flx, yf, frx, yf, nrx, yt, 0);
    } else {
        // A flat top uses the style's top colour as two triangles.
        RenderDraw::setColor(g, valueAt(TrackTables::blockTopColour.get(), colour));
        Rasterisers::fillTriangleClipped(nlx, yt, flx, yf, frx, yf);
        Rasterisers::fillTriangleClipped(nrx, yt, nlx, yt, frx, yf);
    }
    // The front face is drawn, in the wall colour brightened by 25, only when the top lies above
    // the foot.
    if (walls && yt < yg) {
        RenderDraw::setColor(g, RaceCamera::brightenColour(wallColour, 25));
        RenderDraw::fillRect(g, nlx, yt, nrx - nlx, yg - yt);
    }
}
