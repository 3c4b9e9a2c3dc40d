/*
 * Paints the two back layers of the race scene from the row tables the projection has already
 * filled for this frame. paintSkyBand fills the sky colour, draws the wrapped panorama inside a
 * clip that ends at the top of the track, and then fills the ground colour below it. drawTerrain
 * walks the visible rows from far to near, so nearer strips cover farther ones. Each strip pairs a
 * near row i with a far row i + 1, and its two ends are read into Row values. paintLeft and
 * paintRight shape the ground beside the track from each row's side profile; the fork clip and the
 * shoulders are added around them.
 */
#include "game/render/SkyTerrain.h"

#include "game/base/GameTables.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceUpdate.h"
#include "game/race/TrackModel.h"
#include "game/render/ForkProjection.h"
#include "game/render/Particles.h"
#include "game/render/RaceOverlays.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/LayerEntities.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceView.h"
#include "platform/lcdui/Graphics.h"

using render::valueAt;
using render::jdiv;
using render::jrem;
using Graphics = javax_microedition_lcdui_Graphics;

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
// The lateral distance of a side profile's outer point from the row centre, scaled like any camera
// x. With scale 2048 it lies 2500 pixels from kCentreX, usually far off screen.
constexpr int32_t kProfileHalfSpan = 5000;
// The value of flag bits 12..14 (mask 0x7000) that marks a row as zone mode.
constexpr int32_t kZoneMode = 0x4000;
// Flag bit set on a zone row that ends a run. The painter reports that row's segment as safe.
constexpr int32_t kZoneRunEnd = 0x8000;

// The cached frames' clipped fill, through the renderer's draw calls so that a probe sees it.
void fillRectClipped(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Graphics* g = render::graphics();
    // cutToClip returns the rectangle cut to the current clip and whether anything is left. Only a
    // rectangle that touches the clip reaches RenderDraw.
    const CachedFrames::ClipCut cut = CachedFrames::cutToClip(g, x, y, w, h);
    if (cut.touches)
        RenderDraw::fillRect(g, cut.x, cut.y, cut.w, cut.h);
}

void triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Rasterisers::fillTriangleClipped(x0, y0, x1, y1, x2, y2); }

void colour(int32_t rgb) { RenderDraw::setColor(render::graphics(), rgb); }

// Entry k of the int[2] side colours of surface s.
int32_t surfaceColour(int32_t s, int32_t k)
{
    ObjectArray* table = TrackTables::surfaceColours;
    // A missing table or a surface outside it gives colour 0 instead of a lookup.
    if (!table || s < 0 || s >= table->count())
        return 0;
    return valueAt(static_cast<IntArray*>(table->get(s)), k);
}

// One end of a terrain strip: x and w are the track's screen left edge and width, and y is the
// screen row with the drop taken off. scale is 12-bit fixed point, height and rx are the row's
// camera-space y and centre x, margin is the scaled border width, and left and right are the side
// profile values.
struct Row {
    int32_t x, w, y, scale, height, rx, margin, left, right;
};

Row nearRow(int32_t i)
{
    Row r;
    r.x = RenderStatics::rowScreenX->get(i);
    r.w = RenderStatics::rowScreenWidth->get(i);
    r.y = RenderStatics::rowScreenY->get(i) - RenderStatics::rowDropScreen->get(i);
    r.scale = RenderStatics::rowScale->get(i);
    r.height = RaceView::rowY->get(i);
    r.rx = RaceView::rowX->get(i);
    // Border width in pixels. For example, width 400 at scale 1024 gives (400 x 1024) >> 12 = 100.
    r.margin = (TrackTables::trackBorderWidth * r.scale) >> 12;
    r.left = RenderStatics::rowLeftSide->get(i);
    r.right = RenderStatics::rowRightSide->get(i);
    return r;
}

Row farRow(int32_t i, int32_t j)
{
    Row r = nearRow(j);
    // Keeps row j's other values, but takes off row i's next-row drop instead of row j's own. The
    // far end of strip i therefore sits at the height the near row's drop reaches.
    r.y = RenderStatics::rowScreenY->get(j) - RenderStatics::rowDropScreenNext->get(i);
    return r;
}

// The right edge of the main branch where the second branch's rows start; 0 without a second
// branch or when every row of the second branch lies right of the main one.
int32_t branchBoundary()
{
    if (!ForkProjection::secondPassPending)
        return 0;
    // Row k of the second branch is stored kVisibleRows + 1 places after row k of the main branch.
    // The scan runs from the far row toward the near one and stops at the first k whose
    // second-branch row starts at or left of the main branch's right edge.
    int32_t k = RenderStatics::kVisibleRows;
    while (k >= 0 && RenderStatics::rowScreenX->get(RenderStatics::kVisibleRows + k + 1) > RenderStatics::rowScreenX->get(k) + RenderStatics::rowScreenWidth->get(k))
        --k;
    if (k < 0)
        return 0;
    return RenderStatics::rowScreenX->get(k) + RenderStatics::rowScreenWidth->get(k);
}

struct SideColours {
    int32_t farC, nearC, fogged, dark;
};

void paintLeft(const Row& f, const Row& n, int32_t i, int32_t k, bool zone, const SideColours& c)
{
    const int32_t horizon = RaceView::horizonY;
    // Screen x of the left edge in drawing coordinates, which are shifted by the camera offset.
    const int32_t e = -RenderStatics::cameraOffsetX;
    // The far row's outer profile point: px is the row centre minus kProfileHalfSpan, and py is
    // the profile value plus the row height, both projected with the far row's scale.
    const int32_t px = RenderStatics::kCentreX + (((f.rx - kProfileHalfSpan) * f.scale) >> 12);
    const int32_t py = horizon - (((f.left + f.height) * f.scale) >> 12);
    // Taken from a colour, i x 0x10000 lowers the red byte by i. Row 3 subtracts 0x30000.
    const int32_t shade = i * 0x10000;
    // n.left 0 means the near row is flat. A flat or dropping far row then gives a fogged
    // rectangle out to the track edge. A bank at the far row gives two triangles that run down
    // from the profile point to the near row.
    if (n.left == 0) {
        if (f.left < 1) {
            colour(c.fogged);
            fillRectClipped(e, f.y, f.x, n.y - f.y);
        } else {
            colour(c.farC);
            triangle(px, py, f.x - f.margin, f.y, n.x - n.margin + k, n.y + k);
            triangle(e, n.y + k, px, py, n.x - n.margin + k, n.y + k);
        }
    } else if (n.left < 0) {
        const int32_t a = horizon - ((f.left * f.scale) >> 12);
        const int32_t b = horizon - ((n.left * n.scale) >> 12);
        if (f.left < 0) {
            colour(c.fogged - shade);
            // In zone mode the floor runs across to kCentreX. Otherwise it stops at the track
            // edge, and the dark wall under the border is drawn as two triangles between one and
            // two margins out.
            if (zone) {
                fillRectClipped(e, a, RenderStatics::kCentreX, b - a);
            } else {
                fillRectClipped(e, a, f.x, b - a);
                colour(c.dark - shade);
                triangle(f.x - f.margin, f.y, n.x - n.margin, n.y, n.x - 2 * n.margin, b);
                triangle(f.x - 2 * f.margin, a, f.x - f.margin, f.y, n.x - 2 * n.margin, b);
            }
        } else {
            // The far row is flat or banked while the near row drops: the slope from the far row's
            // profile point down to the floor is drawn brightened toward white.
            colour(Particles::blendColour(c.farC, kWhite, 5));
            triangle(px, py, f.x - f.margin, f.y, n.x - n.margin, b);
            triangle(e, b, px, py, n.x - n.margin, b);
            if (zone) {
                fillRectClipped(e, f.y, RenderStatics::kCentreX, b - f.y);
            } else {
                colour(c.dark - shade);
                triangle(f.x - f.margin, f.y, n.x - n.margin, n.y, n.x - 2 * n.margin, b);
            }
        }
    } else {
        // n.left positive is a bank, lightened more the farther the row is. qx and qy are the near
        // row's profile point, pushed by k like the near row's other vertices.
        colour(SkyTerrain::lightenForRow(c.fogged, i));
        const int32_t qx = RenderStatics::kCentreX + (((n.rx - kProfileHalfSpan) * n.scale) >> 12) + k;
        const int32_t qy = horizon - (((n.left + n.height) * n.scale) >> 12) + k;
        triangle(px, py, f.x - f.margin, f.y, n.x - n.margin + k, n.y + k);
        triangle(qx, qy, px, py, n.x - n.margin + k, n.y + k);
    }
}

void paintRight(const Row& f, const Row& n, int32_t i, int32_t k, bool zone, const SideColours& c)
{
    const int32_t horizon = RaceView::horizonY;
    // Screen x of the right edge in drawing coordinates. edge - f.w - f.x is the width from the
    // far track edge fx to it.
    const int32_t edge = RenderStatics::kScreenWidth - RenderStatics::cameraOffsetX;
    const int32_t fx = f.x + f.w, nx = n.x + n.w;
    const int32_t px = RenderStatics::kCentreX + (((f.rx + kProfileHalfSpan) * f.scale) >> 12);
    const int32_t py = horizon - (((f.right + f.height) * f.scale) >> 12);
    // Width of the zone fill, which starts at kCentreX.
    const int32_t zoneWidth = RenderStatics::kCentreX - RenderStatics::cameraOffsetX;
    // Mirror of paintLeft with fx and nx as the track's right edges. The profile point lies
    // kProfileHalfSpan right of the row centre and the margins grow outward. Drop fills use fogged
    // and dark without the per-row red shading.
    if (n.right == 0) {
        if (f.right < 1) {
            colour(c.fogged);
            fillRectClipped(fx, f.y, edge - f.w - f.x, n.y - f.y);
        } else {
            colour(c.farC);
            triangle(fx + f.margin, f.y, px, py, edge, n.y + k);
            triangle(nx + n.margin - k, n.y + k, fx + f.margin, f.y, edge, n.y + k);
        }
    } else if (n.right < 0) {
        const int32_t a = horizon - ((f.right * f.scale) >> 12);
        const int32_t b = horizon - ((n.right * n.scale) >> 12);
        if (f.right < 0) {
            colour(c.fogged);
            if (zone) {
                fillRectClipped(RenderStatics::kCentreX, a, zoneWidth, b - a);
            } else {
                fillRectClipped(fx, a, edge - f.w - f.x, b - a);
                colour(c.dark);
                triangle(fx + f.margin, f.y, nx + n.margin, n.y, nx + 2 * n.margin, b);
                triangle(fx + 2 * f.margin, a, fx + f.margin, f.y, nx + 2 * n.margin, b);
            }
        } else {
            colour(Particles::blendColour(c.farC, kWhite, 5));
            triangle(fx + f.margin, f.y, px, py, edge, b);
            triangle(nx + n.margin, b, fx + f.margin, f.y, edge, b);
            if (zone) {
                fillRectClipped(RenderStatics::kCentreX, f.y, zoneWidth, b - f.y);
            } else {
                colour(c.dark);
                triangle(fx + f.margin, f.y, nx + n.margin, n.y, nx + 2 * n.margin, b);
            }
        }
    } else {
        colour(SkyTerrain::lightenForRow(c.fogged, i));
        const int32_t qx = RenderStatics::kCentreX + (((n.rx + kProfileHalfSpan) * n.scale) >> 12) + k;
        const int32_t qy = horizon - (((n.right + n.height) * n.scale) >> 12) + k;
        triangle(fx + f.margin, f.y, px, py, qx, qy);
        triangle(nx + n.margin - k, n.y + k, fx + f.margin, f.y, qx, qy);
    }
}

}

int32_t SkyTerrain::lightenForRow(int32_t rgb, int32_t i)
{
    int32_t out = 0;
    // Shifts 16, 8 and 0 give red, green and blue. For c = 64 and i = 5: 64 + (191 x 5) / 15 = 64
    // + 63 = 127.
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c = (rgb >> shift) & 0xFF;
        out |= render::clampInt(c + jdiv((255 - c) * i, 15), 0, 255) << shift;
    }
    return out;
}

void SkyTerrain::initSkyBand()
{
    SceneLayerStatics::measureSky();
}

void SkyTerrain::updateHorizon(int32_t dt) { RaceUpdate::updateBackdrop(dt); }

void SkyTerrain::paintSkyBand()
{
    // Nothing is drawn when the sky is off, the clip-width table is missing, or the clip width of
    // row kVisibleRows is not positive.
    if (!SceneLayerStatics::skyEnabled || !RenderStatics::rowClipWidth || RenderStatics::rowClipWidth->get(RenderStatics::kVisibleRows) <= 0)
        return;
    Graphics* g = render::graphics();
    const int32_t farBandY = RaceTiming::farBandY, farBandTop = RaceTiming::skyModuleHeight;
    // Clips to the lines above the track, so the colour and panorama stop at trackTopY.
    RenderDraw::setClip(g, 0, 0, RenderStatics::kScreenWidth, RaceView::trackTopY);
    // The sky colour reaches 80 lines below farBandY and is skipped once the band is 80 or more
    // lines above the screen top. For example, farBandY -30 fills 50 lines.
    if (farBandY > -80) {
        RenderDraw::setColor(g, TrackTables::skyColour);
        RenderDraw::fillRect(g, -RenderStatics::cameraOffsetX, 0, RenderStatics::kScreenWidth, farBandY + 80);
    }
    const int32_t width = SceneLayerStatics::skyWidth;
    ASprite* sky = SceneLayerStatics::skySprite;
    // A missing or empty panorama has no width to wrap by: only the colours are drawn.
    if (width > 0 && sky && farBandTop > 0) {
        // jrem keeps the sign of the dividend, so a negative remainder gets one width added. With
        // width 200 and scroll minus offset equal to -50, x becomes 150, and copies are drawn at
        // -50 and 150.
        int32_t x = jrem(SceneLayerStatics::skyScroll - RenderStatics::cameraOffsetX, width);
        if (x < 0)
            x += width;
        sky->setPalette(SceneSelection::skyVariant);
        // The copy ending at x is drawn only when x > 0. The copy starting at x is drawn only
        // while x is on screen.
        if (x > 0 && tolv::nullCheck(g))
            sky->paintFrame(g, 0, x - width, farBandY + 10, 0, 0, 0);
        if (x < RenderStatics::kScreenWidth && tolv::nullCheck(g))
            sky->paintFrame(g, 0, x, farBandY + 10, 0, 0, 0);
    }
    RenderDraw::setClip(g, 0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
    RenderDraw::setColor(g, TrackTables::skyColour2);
    // The ground from under the panorama down, and never lower than the line the panorama was
    // cut at: the band keeps its place at least its height above the top of the track, so a
    // ground starting under the panorama's full height left the lines between the cut and the
    // ground with the last frame's picture wherever the terrain does not reach.
    const int32_t groundTop = std::min(farBandY + farBandTop + 10, static_cast<int32_t>(RaceView::trackTopY));
    RenderDraw::fillRect(g, 0, groundTop, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight + 10 - groundTop);
    // Leaves white as the colour for the painters after this one.
    RenderDraw::setColor(g, kWhite);
}

void SkyTerrain::drawTerrain(bool mainPass)
{
    // Without the row tables there is nothing to project from.
    if (!RenderStatics::rowScreenX || !RenderStatics::rowSegment)
        return;
    Graphics* g = render::graphics();
    RenderDraw::setClip(g, 0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
    // Computed once per call, because every row uses the same boundary.
    const int32_t boundary = branchBoundary();
    const int32_t variant = SceneSelection::trackVariant;
    // Starts three rows short of kVisibleRows. Each step pairs row i with row i + 1 and paints
    // over the farther strips already drawn.
    for (int32_t i = RenderStatics::kVisibleRows - 3; i >= 0; --i) {
        const int32_t j = i + 1;
        const Row n = nearRow(i);
        const Row f = farRow(i, j);
        // The near row's vertices are pushed k pixels down and sideways past the near row's line:
        // by 15 for rows 0..9 and by 8 for farther rows.
        const int32_t k = i < 10 ? 15 : 8;
        const int32_t segment = RenderStatics::rowSegment->get(i);
        const int32_t flags = valueAt(TrackTables::segmentFlags.get(), segment);
        // The low byte of the flags is the surface. s belongs to the near row and sf to the far
        // row.
        const int32_t s = flags & 0xFF, sf = valueAt(TrackTables::segmentFlags.get(), RenderStatics::rowSegment->get(j)) & 0xFF;
        const bool zone = (flags & 0x7000) == kZoneMode;
        // The painter walks the visible rows' zone flags, so it is the one that meets a run's end.
        if (zone && (flags & kZoneRunEnd) != 0)
            RaceStatics::noteSafeSegment(segment);

        int32_t cL, cR, fL, fR;
        // Track variant 0 colours each side by surface. The far colours (cL, cR) come from the far
        // row's surface and the near colours (fL, fR) from the near row's. Any other variant uses
        // a single terrain colour for all four.
        if (variant == 0) {
            cL = surfaceColour(sf, 0);
            cR = surfaceColour(sf, 1);
            fL = surfaceColour(s, 0);
            fR = surfaceColour(s, 1);
        } else {
            cL = cR = fL = fR = valueAt(GameTables::terrainColours.get(), variant);
        }
        // Fog is 2 percent toward white per row: row 10 is mixed 20 percent.
        const int32_t fog = 2 * i;
        cL = Particles::blendColourPercent(cL, kWhite, fog);
        cR = Particles::blendColourPercent(cR, kWhite, fog);
        fL = Particles::blendColourPercent(fL, kWhite, fog);
        fR = Particles::blendColourPercent(fR, kWhite, fog);
        // The dark wall colour is the fogged near colour blended fog percent toward black.
        const SideColours left { cL, fL, fL, Particles::blendColourPercent(fL, 0, fog) };
        const SideColours right { cR, fR, fR, Particles::blendColourPercent(fR, 0, fog) };

        // Resets the clip for each row, because the fork clip below applies only to rows between
        // the fork and the join.
        RaceOverlays::resetClip();
        // In the main pass, rows whose segment lies strictly between fork entry 0 and join entry 2
        // are clipped to end at the boundary. Their terrain then stays left of where the second
        // branch's rows start.
        if (mainPass && boundary > 0) {
            const int32_t fork = valueAt(TrackTables::trackForks.get(), 0), join = valueAt(TrackTables::trackJoins.get(), 2);
            if (fork < segment && segment < join)
                RenderDraw::setClip(g, -RenderStatics::cameraOffsetX, -RenderStatics::cameraOffsetY, boundary, RenderStatics::kScreenHeight);
        }
        // A row with zero track width has no edges to paint from.
        if (f.w != 0 && n.w != 0) {
            paintLeft(f, n, i, k, zone, left);
            paintRight(f, n, i, k, zone, right);
            if (zone && segment == RaceStatics::lastSafeSegment) {
                // The banner is 8000 units wide and 1000 units tall, hanging down from the far
                // row's height. At scale 1024 it is 2000 pixels wide and 250 tall.
                const int32_t half = (4000 * f.scale) >> 12;
                const int32_t top = RaceView::horizonY - ((f.height * f.scale) >> 12);
                const int32_t bottom = RaceView::horizonY - (((f.height - 1000) * f.scale) >> 12);
                Rasterisers::rasterizeQuad(kZoneBannerTile, RenderStatics::kCentreX - half, top, RenderStatics::kCentreX + half, top, RenderStatics::kCentreX + half, bottom,
                                           RenderStatics::kCentreX - half, bottom, 0);
            }
        }
        // Shoulders: a strip in the near row's colour runs from 5 pixels inside each track edge
        // out to one margin beyond it. It is skipped on zone rows and where n.y is 0.
        if (n.y != 0 && !zone && f.w != 0 && n.w != 0) {
            colour(fL);
            triangle(f.x + 5, f.y, f.x - f.margin, f.y, n.x - n.margin, n.y);
            triangle(n.x + 5, n.y, f.x + 5, f.y, n.x - n.margin, n.y);
            colour(fR);
            triangle(f.x + f.w - 5, f.y, f.x + f.w + f.margin, f.y, n.x + n.w + n.margin, n.y);
            triangle(n.x + n.w - 5, n.y, f.x + f.w - 5, f.y, n.x + n.w + n.margin, n.y);
        }
    }
}
