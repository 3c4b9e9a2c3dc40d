/*
 * Graphics draws into the 16-bit pixel surface of its target Image. Each primitive adds the
 * translation in 64-bit arithmetic and fetches a DrawTarget: the surface plus a clip bounded by
 * that surface. Drawing then goes through fillAbsolute or lineAbsolute. These clip first, then
 * choose an RGB565 writer when the colour is opaque or a blending writer when it is not. Images
 * are placed by a region walk, clipped first to the destination and then to the source. Text is
 * rendered into a picture that is copied onto the surface row by row.
 */
#include "platform/lcdui/Graphics.h"

#include "platform/lcdui/FailedCheck.h"
#include "platform/lcdui/EllipseWalk.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/LineRaster.h"
#include "platform/lcdui/PixelFormat.h"
#include "platform/lcdui/RectFill.h"
#include "platform/lcdui/RegionBlit.h"
#include "platform/lcdui/RgbBlit.h"
#include "platform/lcdui/TextRenderer.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Graphics, 89);

namespace {

using namespace lcdui;

// Only an alpha byte of 0xFF counts as opaque. For example, 0xFF336699 is opaque and 0x80336699 is
// not.
bool isOpaque(int32_t colour)
{
    return (static_cast<uint32_t>(colour) >> 24) == 0xFF;
}

// 64-bit fields, so x - w or y - h cannot overflow for any int position.
struct TextOrigin {
    int64_t left = 0;
    int64_t top = 0;
};

// The top-left corner of a w x h text whose baseline lies b below its top, placed by anchor at
// (x, y). The bits apply in a fixed order, a later one overriding an earlier one on its axis;
// VCENTER is no text anchor, and an axis without a bit stays at 0.
TextOrigin TextAnchor(int32_t anchor, int32_t x, int32_t y, int64_t w, int64_t h, int64_t b)
{
    using G = javax_microedition_lcdui_Graphics;
    // Anchor 0 acts as TOP | LEFT. Because of the test order, RIGHT overrides LEFT, HCENTER
    // overrides both, and BASELINE overrides TOP and BOTTOM. For example, HCENTER at x 100 with
    // width 41 gives left 100 - 20 = 80.
    if (anchor == 0)
        anchor = G::TOP | G::LEFT;
    TextOrigin o;
    if (anchor & G::LEFT)
        o.left = x;
    if (anchor & G::TOP)
        o.top = y;
    if (anchor & G::RIGHT)
        o.left = int64_t(x) - w;
    if (anchor & G::BOTTOM)
        o.top = int64_t(y) - h;
    if (anchor & G::HCENTER)
        o.left = int64_t(x) - (w >> 1);
    if (anchor & G::BASELINE)
        o.top = int64_t(y) - b;
    return o;
}

}

// Returns null when allocation fails. Otherwise the clip covers the whole image.
javax_microedition_lcdui_Graphics* javax_microedition_lcdui_Graphics::create(javax_microedition_lcdui_Image* image)
{
    auto* graphics = tolv::allocObject<javax_microedition_lcdui_Graphics>();
    if (!graphics)
        return nullptr;
    graphics->construct(image);
    return graphics;
}

void javax_microedition_lcdui_Graphics::construct(javax_microedition_lcdui_Image* image)
{
    target = image;
    colour = 0;
    translateX = 0;
    translateY = 0;
    clipLeft = 0;
    clipTop = 0;
    clipRight = 0;
    clipBottom = 0;
    // A null image fails nullCheck and leaves the clip at 0 x 0 with no target, so every later
    // draw stops at drawTarget.
    if (!tolv::nullCheck(image))
        return;
    clipRight = image->getWidth();
    clipBottom = image->getHeight();
}

void javax_microedition_lcdui_Graphics::setColor(int32_t rgb)
{
    // The alpha byte is forced to 0xFF, so a colour set this way always takes the opaque path. For
    // example, 0x00336699 is stored as 0xFF336699.
    colour = static_cast<int32_t>(static_cast<uint32_t>(rgb) | 0xFF000000u);
}

void javax_microedition_lcdui_Graphics::setColor(int32_t r, int32_t g, int32_t b)
{
    if (r < 0 || r > 255)
        logFailedCheck("setColor r");
    if (g < 0 || g > 255)
        logFailedCheck("setColor g");
    // The parts are shifted into place with jshl and ORed under an opaque alpha. For example, r
    // 0x12, g 0x34, b 0x56 gives 0xFF123456. Out-of-range parts are only logged, and the composed
    // value is still stored.
    int32_t composed = static_cast<int32_t>(0xFF000000u) | tolv::jshl(r, 16) | tolv::jshl(g, 8) | b;
    if (b < 0 || b > 255)
        logFailedCheck("setColor b");
    colour = composed;
}

void javax_microedition_lcdui_Graphics::translate(int32_t dx, int32_t dy)
{
    // Translation accumulates and affects only later calls. The clip is stored in surface
    // coordinates, so a later translate does not move it.
    translateX += dx;
    translateY += dy;
}

// Clamps the rectangle to 0..width and 0..height of the target, then saturates to int. Right may
// end up below left: setClip(-50, 0, 20, 10) stores left 0 and right -30.
void javax_microedition_lcdui_Graphics::storeClip(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    int64_t width = target ? target->width : 0;
    int64_t height = target ? target->height : 0;
    clipLeft = saturate32(std::max<int64_t>(left, 0));
    clipTop = saturate32(std::max<int64_t>(top, 0));
    clipRight = saturate32(std::min<int64_t>(right, width));
    clipBottom = saturate32(std::min<int64_t>(bottom, height));
}

void javax_microedition_lcdui_Graphics::setClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The translation is added before clamping, so the stored clip is in surface coordinates.
    int64_t left = int64_t(x) + translateX;
    int64_t top = int64_t(y) + translateY;
    storeClip(left, top, left + w, top + h);
}

void javax_microedition_lcdui_Graphics::clipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int64_t left = int64_t(x) + translateX;
    int64_t top = int64_t(y) + translateY;
    // Intersects with the current clip by taking the larger left and top and the smaller right and
    // bottom. For example, with a clip of 0..100, clipRect(80, 0, 50, h) gives left 80 and right
    // min(100, 130) = 100.
    storeClip(std::max<int64_t>(clipLeft, left), std::max<int64_t>(clipTop, top), std::min<int64_t>(clipRight, left + w), std::min<int64_t>(clipBottom, top + h));
}

// Returns an empty DrawTarget when there is no target or its surface is not valid. Otherwise the
// stored clip is bounded again by the surface's own size.
javax_microedition_lcdui_Graphics::DrawTarget javax_microedition_lcdui_Graphics::drawTarget()
{
    DrawTarget t;
    if (!target)
        return t;
    t.surface = target->surface();
    if (!t.surface.isValid())
        return t;
    t.clip = ClipBox { clipLeft, clipTop, clipRight, clipBottom }.within(t.surface.width, t.surface.height);
    return t;
}

void javax_microedition_lcdui_Graphics::fillAbsolute(const DrawTarget& t, int64_t x, int64_t y, int64_t w, int64_t h)
{
    // Coordinates here are already translated. ClipRect trims the span to the clip and returns
    // false when nothing is left. After trimming, the sizes lie within the surface, so they fit 32
    // bits.
    Span64 r { x, y, w, h };
    if (!ClipRect(r, t.clip))
        return;
    uint16_t* origin = t.surface.at(r.x, r.y);
    // Opaque colours are converted once to RGB565 and written. Any other alpha is blended pixel by
    // pixel using the full 32-bit colour.
    if (isOpaque(colour))
        FillRect16(origin, t.surface.pitch, static_cast<int32_t>(r.w), static_cast<int32_t>(r.h), toRgb565(static_cast<uint32_t>(colour)));
    else
        FillRectBlend16(origin, t.surface.pitch, static_cast<int32_t>(r.w), static_cast<int32_t>(r.h), static_cast<uint32_t>(colour));
}

void javax_microedition_lcdui_Graphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    fillAbsolute(t, int64_t(x) + translateX, int64_t(y) + translateY, w, h);
}

void javax_microedition_lcdui_Graphics::lineAbsolute(const DrawTarget& t, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // ClipLine moves the endpoints into the clip. The walk then covers the clipped line from step
    // 0 to walk.major().
    if (!ClipLine(x1, y1, x2, y2, t.clip))
        return;
    LineWalk walk(x1, y1, x2, y2);
    LineRange range { 0, walk.major() };
    if (isOpaque(colour))
        DrawLine16(t.surface, walk, range, toRgb565(static_cast<uint32_t>(colour)));
    else
        DrawLineBlend16(t.surface, walk, range, static_cast<uint32_t>(colour));
}

void javax_microedition_lcdui_Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    lineAbsolute(t, int64_t(x1) + translateX, int64_t(y1) + translateY, int64_t(x2) + translateX, int64_t(y2) + translateY);
}

// Four lines through the corners, so the outline spans (w + 1) x (h + 1) pixels. For example,
// drawRect(0, 0, 10, 5) touches columns 0..10 and rows 0..5.
void javax_microedition_lcdui_Graphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    drawLine(x, y, x + w, y);
    drawLine(x, y, x, y + h);
    drawLine(x + w, y, x + w, y + h);
    drawLine(x, y + h, x + w, y + h);
}

void javax_microedition_lcdui_Graphics::roundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, bool fill)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // The corner radius comes from arcWidth: max(arcWidth - 2, 0) / 2. For example, arcWidth 12
    // gives r 5.
    int64_t r = std::max(arcWidth - 2, 0) / 2;
    // A radius above kMaxWalkRadius draws nothing at all.
    if (r > kMaxWalkRadius)
        return;
    // The filled shape covers w x h pixels, the outline (w + 1) x (h + 1), as for rectangles.
    int64_t right = int64_t(x) + w - (fill ? 1 : 0);
    int64_t bottom = int64_t(y) + h - (fill ? 1 : 0);
    int64_t left = x;
    int64_t top = y;
    // The corner circles are centred r inside each edge. For example, x 0, w 20, r 5 and fill give
    // right 19 and centre columns 5 and 14.
    int64_t cxLeft = left + r;
    int64_t cxRight = right - r;
    int64_t cyTop = top + r;
    int64_t cyBottom = bottom - r;
    int64_t tx = translateX;
    int64_t ty = translateY;
    if (fill) {
        // First the full-width band between the rows of the upper and lower corner centres.
        fillAbsolute(t, left + tx, cyTop + ty, right - left + 1, cyBottom - cyTop + 1);
        walkCircleOctant(r, [&](int64_t cx, int64_t cy) {
            // Each octant point (cx, cy) is used together with its mirror (cy, cx), which covers a
            // quarter circle. Each gives one span above cyTop and one below cyBottom, reaching dx
            // beyond both centre columns.
            for (auto [dx, dy] : { std::pair { cx, cy }, std::pair { cy, cx } }) {
                int64_t spanLeft = cxLeft - dx + tx;
                int64_t spanWidth = cxRight - cxLeft + 2 * dx + 1;
                fillAbsolute(t, spanLeft, cyTop - dy + ty, spanWidth, 1);
                fillAbsolute(t, spanLeft, cyBottom + dy + ty, spanWidth, 1);
            }
        });
        return;
    }
    // For the outline: four straight edges between the corner centres, then single pixels mirrored
    // onto the four corner arcs.
    lineAbsolute(t, cxLeft + tx, top + ty, cxRight + tx, top + ty);
    lineAbsolute(t, cxLeft + tx, bottom + ty, cxRight + tx, bottom + ty);
    lineAbsolute(t, left + tx, cyTop + ty, left + tx, cyBottom + ty);
    lineAbsolute(t, right + tx, cyTop + ty, right + tx, cyBottom + ty);
    walkCircleOctant(r, [&](int64_t cx, int64_t cy) {
        for (auto [dx, dy] : { std::pair { cx, cy }, std::pair { cy, cx } }) {
            fillAbsolute(t, cxLeft - dx + tx, cyTop - dy + ty, 1, 1);
            fillAbsolute(t, cxRight + dx + tx, cyTop - dy + ty, 1, 1);
            fillAbsolute(t, cxLeft - dx + tx, cyBottom + dy + ty, 1, 1);
            fillAbsolute(t, cxRight + dx + tx, cyBottom + dy + ty, 1, 1);
        }
    });
}

void javax_microedition_lcdui_Graphics::drawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, int32_t arcHeight)
{
    roundRect(x, y, w, h, arcWidth, false);
}

void javax_microedition_lcdui_Graphics::fillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth, int32_t arcHeight)
{
    roundRect(x, y, w, h, arcWidth, true);
}

void javax_microedition_lcdui_Graphics::DrawArc16(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle, bool fill)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // The half-axes are w / 2 and h / 2, truncated toward zero; for example, w 21 gives a = 10.
    // The centre is (x + a, y + b).
    int64_t a = w / 2;
    int64_t b = h / 2;
    // An axis beyond kMaxWalkRadius draws nothing.
    if (std::llabs(a) > kMaxWalkRadius || std::llabs(b) > kMaxWalkRadius)
        return;
    // Only whole quadrants are drawn. An arc covering none, such as start 10 with arc 60, draws
    // nothing.
    int32_t quadrants = ArcPoints(startAngle, arcAngle);
    if (quadrants == 0)
        return;
    int64_t cx = int64_t(x) + translateX + a;
    int64_t cy = int64_t(y) + translateY + b;
    // Every point lies within the half-axes of the centre.
    int64_t reachX = std::llabs(a);
    int64_t reachY = std::llabs(b);
    // Stops before walking when the ellipse's bounding box misses the clip entirely.
    if (cx + reachX < t.clip.left || cx - reachX >= t.clip.right || cy + reachY < t.clip.top || cy - reachY >= t.clip.bottom)
        return;
    walkEllipse(a, b, [&](int64_t px, int64_t py) {
        // When filling, each point gives one horizontal span of px + 1 pixels per covered
        // quadrant. The right quadrants start at cx, and the left ones end at cx.
        if (fill) {
            if (quadrants & 1)
                fillAbsolute(t, cx, cy - py, px + 1, 1);
            if (quadrants & 2)
                fillAbsolute(t, cx - px, cy - py, px + 1, 1);
            if (quadrants & 4)
                fillAbsolute(t, cx - px, cy + py, px + 1, 1);
            if (quadrants & 8)
                fillAbsolute(t, cx, cy + py, px + 1, 1);
            return;
        }
        // For an outline, each point is mirrored into every covered quadrant as a single pixel.
        if (quadrants & 1)
            fillAbsolute(t, cx + px, cy - py, 1, 1);
        if (quadrants & 2)
            fillAbsolute(t, cx - px, cy - py, 1, 1);
        if (quadrants & 4)
            fillAbsolute(t, cx - px, cy + py, 1, 1);
        if (quadrants & 8)
            fillAbsolute(t, cx + px, cy + py, 1, 1);
    });
}

void javax_microedition_lcdui_Graphics::drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle)
{
    DrawArc16(x, y, w, h, startAngle, arcAngle, false);
}

void javax_microedition_lcdui_Graphics::fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle, int32_t arcAngle)
{
    DrawArc16(x, y, w, h, startAngle, arcAngle, true);
}

void javax_microedition_lcdui_Graphics::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // Corners are sorted by y. Edges then advance in 8.8 fixed point: a position is x * 256 and a
    // slope is dx * 256 / dy per row.
    int64_t xs[3] = { x1, x2, x3 };
    int64_t ys[3] = { y1, y2, y3 };
    // Two passes of the two compare-swaps sort three entries. For example, ys 5, 3, 1 become 3, 1,
    // 5 after the first pass and 1, 3, 5 after the second.
    for (int pass = 0; pass < 2; ++pass) {
        if (ys[0] > ys[1]) {
            std::swap(xs[0], xs[1]);
            std::swap(ys[0], ys[1]);
        }
        if (ys[1] > ys[2]) {
            std::swap(xs[1], xs[2]);
            std::swap(ys[1], ys[2]);
        }
    }
    // A dy of 0 gives slope 0. The division truncates, so dx 5 over dy 2 gives 640, that is 2.5
    // pixels per row.
    auto slope = [](int64_t dx, int64_t dy) -> int64_t { return dy == 0 ? 0 : dx * 256 / dy; };
    const int64_t sAB = slope(xs[1] - xs[0], ys[1] - ys[0]);
    const int64_t sAC = slope(xs[2] - xs[0], ys[2] - ys[0]);
    const int64_t sBC = slope(xs[2] - xs[1], ys[2] - ys[1]);
    int64_t left = xs[0] * 256;
    int64_t right = left;
    // With a flat top edge, the span starts as the gap between the two top corners rather than a
    // single point.
    if (ys[0] == ys[1]) {
        left = std::min(xs[0], xs[1]) * 256;
        right = std::max(xs[0], xs[1]) * 256;
        // A triangle flat on one row is the span of all three corners, whatever their order: the
        // third one's slopes are 0 and would never widen the span to it.
        if (ys[1] == ys[2]) {
            left = std::min(left, xs[2] * 256);
            right = std::max(right, xs[2] * 256);
        }
    }
    // Only the rows inside the clip are visited; the edges are advanced to them arithmetically,
    // which gives the same spans as stepping every row.
    const int64_t tx = translateX;
    const int64_t ty = translateY;
    // Rows here are untranslated, so the clip is shifted back by the translation to find the
    // visible rows.
    const int64_t firstVisible = int64_t(t.clip.top) - ty;
    const int64_t lastVisible = int64_t(t.clip.bottom) - 1 - ty;
    auto spans = [&](int64_t fromRow, int64_t toRow, int64_t leftStart, int64_t rightStart, int64_t leftStep, int64_t rightStep) {
        for (int64_t row = std::max(fromRow, firstVisible); row <= std::min(toRow, lastVisible); ++row) {
            // The >> 8 drops the fraction. The span covers r - l pixels starting at l, so the
            // column at r itself is not filled.
            int64_t l = (leftStart + (row - fromRow) * leftStep) >> 8;
            int64_t r = (rightStart + (row - fromRow) * rightStep) >> 8;
            fillAbsolute(t, l + tx, row + ty, r - l, 1);
        }
    };
    // Upper part, rows ys[0] to ys[1] - 1, between edges AB and AC. Both edges start at A, so the
    // smaller slope is the left edge.
    spans(ys[0], ys[1] - 1, left, right, std::min(sAB, sAC), std::max(sAB, sAC));
    int64_t upperRows = ys[1] - ys[0];
    // Both edges are moved past the upper rows so the lower part starts where they ended. With a
    // flat top, upperRows is 0.
    left += upperRows * std::min(sAB, sAC);
    right += upperRows * std::max(sAB, sAC);
    // Lower part, rows ys[1] to ys[2] inclusive, between AC and BC. These edges converge on C, so
    // the larger slope is now the left edge.
    spans(ys[1], ys[2], left, right, std::max(sAC, sBC), std::min(sAC, sBC));
}

void javax_microedition_lcdui_Graphics::drawImage(javax_microedition_lcdui_Image* img, int32_t x, int32_t y, int32_t anchor)
{
    if (!tolv::nullCheck(img))
        return;
    // The whole image is drawn through drawRegion with no transform.
    int32_t w = img->getWidth();
    int32_t h = img->getHeight();
    drawRegion(img, 0, 0, w, h, 0, x, y, anchor);
}

void javax_microedition_lcdui_Graphics::drawRegion(javax_microedition_lcdui_Image* src, int32_t xs, int32_t ys, int32_t w, int32_t h, int32_t transform, int32_t xd, int32_t yd, int32_t anchor)
{
    // Transforms 4 to 7 swap the region's width and height on screen, so the anchor offsets use
    // the swapped sizes. For example, a 30 x 10 region with transform 5 and RIGHT | BOTTOM shifts
    // by -10 across and -30 down.
    const bool exchanged = transform >= 4 && transform <= 7;
    const int64_t across = exchanged ? h : w;
    const int64_t down = exchanged ? w : h;
    int64_t dx = 0;
    // HCENTER takes precedence over RIGHT, and VCENTER over BOTTOM. LEFT, TOP or 0 add no offset.
    if (anchor & HCENTER)
        dx = -(across >> 1);
    else if (anchor & RIGHT)
        dx = -across;
    int64_t dy = 0;
    if (anchor & VCENTER)
        dy = -(down >> 1);
    else if (anchor & BOTTOM)
        dy = -down;
    // The offsets above were computed before this check, so a bad transform keeps the unswapped
    // sizes and is drawn as TRANS_NONE.
    if (transform < 0 || transform > 7) {
        logFailedCheck("drawRegion transform");
        transform = TRANS_NONE;
    }
    const RegionWalk& walk = regionWalk(transform);

    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // The destination gets the translation and the anchor offset, while the source stays in image
    // coordinates.
    RegionPlacement placement { xs, ys, w, h, int64_t(xd) + translateX + dx, int64_t(yd) + translateY + dy };
    // Nothing is drawn when clipDestination reports false.
    if (!clipDestination(placement, walk, t.clip.left, t.clip.top, t.clip.right, t.clip.bottom))
        return;
    DrawRegionClipped(t, src, placement, walk);
}

void javax_microedition_lcdui_Graphics::DrawRegionClipped(const DrawTarget& t, javax_microedition_lcdui_Image* src, RegionPlacement placement, const RegionWalk& walk)
{
    if (!src) {
        logFailedCheck("drawRegion pSrc");
        return;
    }
    int64_t srcWidth = src->getWidth();
    int64_t srcHeight = src->getHeight();
    // The source checks are only logged. A region reaching past the image is still drawn, and
    // clipSource then leaves out the pixels outside it.
    if (placement.xs < 0 || placement.xs + placement.w > srcWidth)
        logFailedCheck("drawRegion x_src");
    if (placement.ys < 0 || placement.ys + placement.h > srcHeight)
        logFailedCheck("drawRegion y_src");
    int32_t type = src->pixelType;
    PixelSurface source = src->surface();
    // A pixel type outside kRgb565..kArgb4444, or an image without a valid surface, is logged and
    // not drawn.
    if (type < javax_microedition_lcdui_Image::kRgb565 || type > javax_microedition_lcdui_Image::kArgb4444 || !source.isValid()) {
        logFailedCheck("m_pixelType");
        return;
    }
    // Pixels outside the source are left out rather than read.
    if (!clipSource(placement, walk, source.width, source.height))
        return;
    // The target's body cannot have moved: nothing above allocates.
    SourcePixels pixels { source.pixels, source.width, source.height, source.pitch };
    // kRgb565 and kRgb565Keyed each have their own blit. Any other type in range goes to
    // BlitARGB4444.
    switch (type) {
    case javax_microedition_lcdui_Image::kRgb565:
        BlitCopy16(t.surface, pixels, placement, walk);
        break;
    case javax_microedition_lcdui_Image::kRgb565Keyed:
        BlitColourKey16(t.surface, pixels, placement, walk);
        break;
    default:
        BlitARGB4444(t.surface, pixels, placement, walk);
        break;
    }
}

void javax_microedition_lcdui_Graphics::copyArea(int32_t xSrc, int32_t ySrc, int32_t w, int32_t h, int32_t xDest, int32_t yDest, int32_t anchor)
{
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // Copies inside the target's own surface. Both corners take the translation, but the anchor
    // offset applies only to the destination.
    int64_t dx = 0;
    if (anchor & HCENTER)
        dx = -(int64_t(w) >> 1);
    else if (anchor & RIGHT)
        dx = -int64_t(w);
    int64_t dy = 0;
    if (anchor & VCENTER)
        dy = -(int64_t(h) >> 1);
    else if (anchor & BOTTOM)
        dy = -int64_t(h);
    const RegionWalk& walk = regionWalk(TRANS_NONE);
    RegionPlacement placement { int64_t(xSrc) + translateX, int64_t(ySrc) + translateY, w, h, int64_t(xDest) + translateX + dx, int64_t(yDest) + translateY + dy };
    if (!clipDestination(placement, walk, t.clip.left, t.clip.top, t.clip.right, t.clip.bottom))
        return;
    // The source is bounded by the surface, not by the clip.
    if (!clipSource(placement, walk, t.surface.width, t.surface.height))
        return;
    // Rows move in the order that never reads a row already overwritten.
    const PixelSurface& s = t.surface;
    const size_t bytes = static_cast<size_t>(placement.w) * sizeof(uint16_t);
    // A move downward copies rows bottom-up, otherwise top-down, and memmove handles the overlap
    // within a row. For example, moving rows 0..9 down by 3 writes row 12 from row 9 first, so
    // each source row is read before it is overwritten.
    if (placement.y > placement.ys) {
        for (int64_t j = placement.h - 1; j >= 0; --j)
            std::memmove(s.at(placement.x, placement.y + j), s.at(placement.xs, placement.ys + j), bytes);
    } else {
        for (int64_t j = 0; j < placement.h; ++j)
            std::memmove(s.at(placement.x, placement.y + j), s.at(placement.xs, placement.ys + j), bytes);
    }
}

void javax_microedition_lcdui_Graphics::drawRGB(IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha)
{
    // A null array is logged and draws nothing, with no exception raised.
    if (!rgb) {
        logFailedCheck("drawRGB rgbData");
        return;
    }
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    // The block is placed at the translated position. forEachRgbRow picks each row out of the
    // array using offset and scanlength, and it receives the element count.
    RgbBlock block { offset, scanlength, int64_t(x) + translateX, int64_t(y) + translateY, rgb->count() };
    Span64 area { block.x, block.y, w, h };
    if (!ClipRect(area, t.clip))
        return;
    const int32_t* elements = rgb->elements();
    // An ARGB4444 target is written in its own format. For other targets, processAlpha chooses
    // between blending and a plain copy to RGB565.
    if (target->pixelType == javax_microedition_lcdui_Image::kArgb4444)
        forEachRgbRow(t.surface, block, area, elements, CopyRGB4444);
    else if (processAlpha)
        forEachRgbRow(t.surface, block, area, elements, BlendRGB16);
    else
        forEachRgbRow(t.surface, block, area, elements, CopyRGB16);
}

void javax_microedition_lcdui_Graphics::drawString(String* str, int32_t x, int32_t y, int32_t anchor)
{
    // A null string draws nothing and raises nothing.
    if (!str)
        return;
    drawSubstring(str, 0, str->length(), x, y, anchor);
}

void javax_microedition_lcdui_Graphics::drawSubstring(String* str, int32_t offset, int32_t len, int32_t x, int32_t y, int32_t anchor)
{
    // A bad range draws nothing and raises nothing. For example, offset 2 with len 5 on a
    // 6-character string is refused because 7 > 6, and the 64-bit sum cannot overflow.
    if (!str || offset < 0 || len < 0 || int64_t(offset) + len > str->length())
        return;
    std::u16string text = str->toU16String();
    drawText(std::u16string_view(text).substr(static_cast<size_t>(offset), static_cast<size_t>(len)), x, y, anchor);
}

void javax_microedition_lcdui_Graphics::drawChar(char16_t c, int32_t x, int32_t y, int32_t anchor)
{
    drawText(std::u16string_view(&c, 1), x, y, anchor);
}

void javax_microedition_lcdui_Graphics::drawChars(CharArray* data, int32_t offset, int32_t length, int32_t x, int32_t y, int32_t anchor)
{
    // A null array, or a range that checkRange refuses, draws nothing.
    if (!data || !data->checkRange(offset, length))
        return;
    std::u16string text(data->elements() + offset, data->elements() + offset + length);
    drawText(text, x, y, anchor);
}

void javax_microedition_lcdui_Graphics::drawText(std::u16string_view text, int32_t x, int32_t y, int32_t anchor)
{
    if (text.empty())
        return;
    TextRenderer& renderer = TextRenderer::shared();
    // The width comes from TextWidth and the height and ascent from the shared renderer. All three
    // feed TextAnchor.
    const int64_t w = TextWidth(text);
    const int64_t h = renderer.height();
    // Baseline anchoring uses the ascent. For example, BASELINE at y 50 with ascent 12 puts the
    // top at 38.
    const TextOrigin origin = TextAnchor(anchor, x, y, w, h, renderer.ascent());
    const int64_t left = origin.left + translateX;
    const int64_t top = origin.top + translateY;

    TextPicture picture = RenderText(text, colour);
    // A picture with no pixels draws nothing.
    if (picture.pixels.empty())
        return;
    // Fetched after the picture: nothing managed is allocated in between, but the order keeps
    // the pixel pointer's life short.
    DrawTarget t = drawTarget();
    if (t.isEmpty())
        return;
    Span64 area { left, top, picture.width, picture.height };
    if (!ClipRect(area, t.clip))
        return;
    // The picture starts at offset 0, its row length is its width, and its pixel count bounds the
    // reads.
    RgbBlock block { 0, picture.width, left, top, static_cast<int64_t>(picture.pixels.size()) };
    forEachRgbRow(t.surface, block, area, picture.pixels.data(), CopyRGBColourKey16);
}
