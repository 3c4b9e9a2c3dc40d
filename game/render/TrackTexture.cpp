/*
 * Resamples the two track textures into one shared image at level load and paints the track
 * surface from that image every frame. prerenderTrackTexture picks a source texture and hands it
 * to buildScaledStrips. That method calls scaleTextureRow once per width class, copies the
 * resulting two-pixel line into the image and records the class width in trackTextureWidths.
 * paintTrackRows reads those widths and the per-row screen tables, interpolates each row between
 * its near and far edge, and copies matching lines out of the image through
 * drawImageRegionClipped. It also writes rowClipLimit, rowClipLeft and rowClipWidth for every row
 * it visits, so it needs the projected row tables of the current frame.
 */
#include "game/render/TrackTexture.h"

#include "game/data/TrackTables.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/render/LayerEntities.h"
#include "game/race/RaceView.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;

namespace {

constexpr int32_t kAnchorTopLeft = 20;
// Transform used for the right half of a line: the same left-half pixels, flipped horizontally.
constexpr int32_t kTransformMirror = 2;
// Segments 2, 4, 6 and 7 of every 8 use texture 1.
constexpr int32_t kTexturePattern = 0xD4;

// Blends the blue, green and red bytes linearly, f/256 toward c1, and forces alpha to opaque. For
// example, a channel of 0x00 blended with 0xFF at f = 128 gives (0 + 255 * 128) >> 8 = 127.
int32_t blendChannels(int32_t c0, int32_t c1, int32_t f)
{
    int32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
        out |= ((((c0 >> shift) & 0xFF) * (256 - f) + ((c1 >> shift) & 0xFF) * f) >> 8) << shift;
    return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(out));
}

}

void TrackTexture::prerenderTrackTexture(int32_t index)
{
    ObjectArray* sources = RenderStatics::textureSources;
    if (!tolv::nullCheck(sources))
        return;
    // Element 0 of textureSources holds the per-index source pixel arrays. Element 8 of
    // trackSceneParams is the divisor that sets each class's starting source row.
    auto* pair = static_cast<ObjectArray*>(sources->get(0));
    if (!tolv::nullCheck(pair))
        return;
    buildScaledStrips(static_cast<IntArray*>(pair->get(index)), RenderStatics::kMinRowWidth, RenderStatics::kMaxRowWidth, valueAt(TrackTables::trackSceneParams.get(), 8), index);
}

void TrackTexture::buildScaledStrips(IntArray* source, int32_t fromWidth, int32_t toWidth, int32_t divisor, int32_t index)
{
    javax_microedition_lcdui_Image* image = RenderStatics::trackTextureImage;
    IntArray* widths = RenderStatics::trackTextureWidths;
    IntArray* scratch = SpriteBlocks::scratchPixels;
    if (!tolv::nullCheck(image) || !tolv::nullCheck(widths) || !tolv::nullCheck(scratch) || !tolv::nullCheck(source))
        return;
    // The divisor feeds the row computation below, so a zero value stops before any division.
    if (divisor == 0) {
        tolv::log("Track texture depth divisor is 0: texture %d not pre-scaled", index);
        return;
    }
    // scaleTextureRow reads whole rows of kTextureSourceWidth pixels, so a shorter array would be
    // read out of range.
    if (source->count() < RenderStatics::kTextureSourceWidth * RenderStatics::kTextureSourceRows) {
        tolv::log("Track texture %d is too small", index);
        return;
    }
    javax_microedition_lcdui_Graphics* g = image->getGraphics();
    if (!tolv::nullCheck(g))
        return;
    // Width classes run fromWidth, fromWidth + 16, … and stop at toWidth or at kWidthClasses
    // entries, whichever comes first.
    for (int32_t k = 0;; ++k) {
        const int32_t w = fromWidth + 16 * k;
        if (w > toWidth || k >= RenderStatics::kWidthClasses)
            break;
        // The starting source row shrinks as the width grows (256000 / w), is scaled by 21 and the
        // divisor, and is wrapped into the source rows. jrem keeps the sign of its dividend, so a
        // negative divisor yields a negative row that the next line moves back into range.
        const int32_t row = jrem(jdiv(jdiv(256000, w) * 21, divisor), RenderStatics::kTextureSourceRows);
        scaleTextureRow(source, scratch, w, row < 0 ? row + RenderStatics::kTextureSourceRows : row, 2, 0, 0);
        // The image's graphics may carry a translation; it is removed for the copy so the
        // coordinates below are absolute image positions, then restored.
        const int32_t tx = g->getTranslateX(), ty = g->getTranslateY();
        g->translate(-tx, -ty);
        // Only the left half (w / 2 pixels, two lines) is stored. Texture 0 fills from the
        // top-left in rows 2k, texture 1 is right-aligned and fills upward from row 250.
        if (index == 0)
            g->drawRGB(scratch, 0, w, 0, 2 * k, w / 2, 2, false);
        else
            g->drawRGB(scratch, 0, w, RenderStatics::kTrackTextureWidth - w / 2, 250 - 2 * k, w / 2, 2, false);
        g->translate(tx, ty);
        // paintTrackRows looks up the real width of class k here, so this entry must match the
        // line just drawn.
        widths->set(k, w);
    }
}

void TrackTexture::scaleTextureRow(IntArray* source, IntArray* target, int32_t width, int32_t row, int32_t rows, int32_t tint, int32_t tintAlpha)
{
    if (!tolv::nullCheck(source) || !tolv::nullCheck(target) || width < 1)
        return;
    // Step in 8.8 fixed point, chosen so that width / 2 output pixels advance exactly one source
    // row (step * width / 2 = sourceWidth * 256). The whole source row is therefore squeezed into
    // the left half, and the right half is its mirror.
    const int32_t step = jdiv(RenderStatics::kTextureSourceWidth * 512, width);
    for (int32_t line = 0; line < rows; ++line) {
        int32_t s = row + line;
        // Rows past the last source row wrap to the top, so a start row near the end still yields
        // `rows` lines.
        if (s > RenderStatics::kTextureSourceRows - 1)
            s = jrem(s, RenderStatics::kTextureSourceRows);
        int32_t u = s * RenderStatics::kTextureSourceWidth * 256;
        const int32_t base = line * width;
        for (int32_t i = 0; i < width / 2; ++i) {
            const int32_t p = u >> 8, f = u & 255;
            int32_t pixel = source->get(p);
            // The last pixel of a source row is not blended with the first pixel of the next row.
            if (jrem(p + 1, RenderStatics::kTextureSourceWidth) != 0 && f > 0)
                pixel = blendChannels(pixel, source->get(p + 1), f);
            // A tintAlpha of 256 or more replaces the pixel, 1..255 blends toward the tint, and 0
            // leaves it untouched.
            if (tintAlpha >= 256)
                pixel = tint;
            else if (tintAlpha > 0)
                pixel = blendChannels(pixel, tint, tintAlpha);
            target->set(base + i, pixel);
            target->set(base + width - 1 - i, pixel);
            u += step;
        }
        // A pending exception from the array accesses stops the remaining lines.
        if (tolv::exceptionPending())
            return;
    }
}

void TrackTexture::paintTrackRows(bool mainPass)
{
    javax_microedition_lcdui_Image* image = RenderStatics::trackTextureImage;
    IntArray* widths = RenderStatics::trackTextureWidths;
    if (!RenderStatics::rowSegment || !RenderStatics::rowClipLimit)
        return;
    // The second pass walks kVisibleRows rows starting at kSecondPassFirstRow, and compares each
    // with the main-pass row at the same offset.
    const int32_t first = mainPass ? 0 : RenderStatics::kSecondPassFirstRow;
    // The running limit starts at the screen bottom; each painted row lowers it to its topmost
    // line.
    RaceView::markTrackTop(RenderStatics::kScreenHeight);
    int32_t limit = RenderStatics::kScreenHeight;
    const int32_t clipLeft = -RenderStatics::cameraOffsetX;
    // The texture of a row and the half-width that centres its lines follow a segment counter
    // that starts at the camera's segment and advances with every row painted, whatever segment
    // the row shows.
    const int32_t segments = TrackTables::trackSegmentCount;
    int32_t counter = RaceView::cameraSegment;
    for (int32_t r = first; r < first + RenderStatics::kVisibleRows; ++r) {
        const int32_t segment = RenderStatics::rowSegment->get(r);
        if (!mainPass && segment == RenderStatics::rowSegment->get(r - first)) {
            // The main pass painted this segment already.
            limit = RenderStatics::rowScreenY->get(r + 1) - RenderStatics::rowDropScreenNext->get(r);
            RaceView::markTrackTop(limit);
            continue;
        }
        const int32_t c = counter;
        // The counter wraps to 0 at trackSegmentCount. With no segments it just keeps counting.
        counter = segments > 0 && counter + 1 >= segments ? 0 : counter + 1;
        RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
        // Every row gets a clip, so a row the projection left empty never keeps an earlier
        // frame's.
        RenderStatics::rowClipLimit->set(r, limit);
        RenderStatics::rowClipLeft->set(r, clipLeft);
        RenderStatics::rowClipWidth->set(r, RenderStatics::kScreenWidth);
        const int32_t wn = RenderStatics::rowScreenWidth->get(r), wf = RenderStatics::rowScreenWidth->get(r + 1);
        // A row whose near or far edge has no width is skipped, though its clip is already written
        // and the counter has advanced.
        if (wn == 0 || wf == 0)
            continue;
        const int32_t xn = RenderStatics::rowScreenX->get(r), yn = RenderStatics::rowScreenY->get(r) - RenderStatics::rowDropScreen->get(r);
        const int32_t xf = RenderStatics::rowScreenX->get(r + 1), yf = RenderStatics::rowScreenY->get(r + 1) - RenderStatics::rowDropScreenNext->get(r);
        if (yn < 0 || yf > RenderStatics::kScreenHeight)
            continue;
        if (yn < yf) {
            // Seen from below, as at a crest: nothing to paint, but the row still covers yn.
            if (yn < limit) {
                limit = yn + 1;
                RenderStatics::rowClipLimit->set(r, limit);
            }
            continue;
        }
        int32_t y0;
        // Painting starts at the row's near edge unless a nearer row already covers it, in which
        // case it starts two lines above the covered top. A near edge at or below the screen
        // bottom starts at kScreenHeight - 2.
        if (yn < RaceView::trackTopY)
            y0 = yn >= RenderStatics::kScreenHeight ? RenderStatics::kScreenHeight - 2 : yn;
        else
            y0 = RaceView::trackTopY - 2;
        if (yf > y0)
            continue;
        // These are per-line slopes in 16.16 fixed point. yf <= y0 <= yn here, so the divisor is
        // at most -1 and never zero. X and W reach the far edge's values one line above yf.
        const int32_t dx = jdiv(jshl(xf - xn, 16), yf - yn - 1);
        const int32_t dw = jdiv(jshl(wf - wn, 16), yf - yn - 1);
        int32_t X = (y0 - yn) * dx + jshl(xn, 16);
        int32_t W = (y0 - yn) * dw + jshl(wn, 16);
        if (TrackTables::trackBandCount == 0) {
            RaceView::markTrackTop(yf);
            limit = yf;
            continue;
        }
        // The half-width is looked up by the counter, not by the row's segment.
        const int32_t halfWidth = valueAt(TrackTables::segmentHalfWidth.get(), c);
        const bool untextured = (valueAt(TrackTables::segmentFlags.get(), segment) & 0x7000) == 0x4000;
        const int32_t textureIndex = (kTexturePattern >> (c & 7)) & 1;
        const int32_t clipRight = RenderStatics::rowClipLeft->get(r) + RenderStatics::rowClipWidth->get(r);
        int32_t lastLine = y0;
        for (int32_t y = y0; y >= yf; y -= 2) {
            lastLine = y;
            const int32_t lineWidth = W >> 16;
            // The last lines of a row can step just outside the classes: they take the nearest.
            const int32_t k = render::clampInt((lineWidth - 4) >> 4, 0, RenderStatics::kWidthClasses - 1);
            const int32_t tw = valueAt(widths, k);
            const int32_t e = tw - lineWidth;
            // Shifts the narrower or wider pre-scaled line sideways in proportion to cameraX over
            // the segment's half-width; a zero half-width gives no shift.
            const int32_t centring = halfWidth != 0 ? jdiv(RaceCamera::cameraX * e, 2 * halfWidth) : 0;
            int32_t x = (X >> 16) - centring - (e >> 1);
            int32_t width = tw;
            int32_t s0 = 0;
            // Clipping on the left skips s0 source pixels; clipping on the right only shortens the
            // copy.
            if (x < clipLeft) {
                s0 = clipLeft - x;
                width -= s0;
                x = clipLeft;
            }
            if (x + width > clipRight)
                width = clipRight - x;
            if (width > 0 && !untextured) {
                const int32_t h = tw >> 1;
                const int32_t lw = h - s0;
                // The mirrored copy takes the rw pixels next to the line's centre, so a right clip
                // cuts the outer edge. If s0 exceeds h, lw is negative and drawImageRegionClipped
                // drops the left copy.
                const int32_t rw = std::min(width - lw, h);
                // Texture 1's class k lies 2k rows up from row 2 * (kWidthClasses - 1), counting
                // down from the bottom of the packed image.
                const int32_t band = 2 * k, mirroredBand = 2 * (RenderStatics::kWidthClasses - 1 - k);
                if (textureIndex == 0) {
                    drawImageRegionClipped(image, s0, band, lw, 2, 0, x, y, kAnchorTopLeft);
                    drawImageRegionClipped(image, h - rw, band, rw, 2, kTransformMirror, x + lw, y, kAnchorTopLeft);
                } else {
                    drawImageRegionClipped(image, RenderStatics::kTrackTextureWidth - h + s0, mirroredBand, lw, 2, 0, x, y, kAnchorTopLeft);
                    drawImageRegionClipped(image, RenderStatics::kTrackTextureWidth - rw, mirroredBand, rw, 2, kTransformMirror, x + lw, y, kAnchorTopLeft);
                }
            }
            X -= 2 * dx;
            W -= 2 * dw;
        }
        // The topmost painted line becomes the limit, so the next, farther row paints only above
        // it.
        RaceView::markTrackTop(lastLine);
        limit = lastLine;
    }
    // The clip arrays carry one entry past the last visible row, which is reset to the full screen
    // width each pass.
    RenderStatics::rowClipLeft->set(RenderStatics::kVisibleRows, clipLeft);
    RenderStatics::rowClipWidth->set(RenderStatics::kVisibleRows, RenderStatics::kScreenWidth);
    RaceCamera::setClipInCamera(0, 0, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight);
}

void TrackTexture::drawImageRegionClipped(javax_microedition_lcdui_Image* image, int32_t xSrc, int32_t ySrc, int32_t w, int32_t h,
                                          int32_t transform, int32_t x, int32_t y, int32_t anchor)
{
    // The source is cut to the image, but the destination is not moved: a negative xSrc shortens
    // the copy while it still starts at x.
    if (xSrc < 0) {
        w += xSrc;
        xSrc = 0;
    }
    if (xSrc + w > RenderStatics::kTrackTextureWidth)
        w = RenderStatics::kTrackTextureWidth - xSrc;
    if (ySrc < 0) {
        h += ySrc;
        ySrc = 0;
    }
    if (ySrc + h > RenderStatics::kTrackTextureHeight)
        h = RenderStatics::kTrackTextureHeight - ySrc;
    // Only destinations starting at or beyond the right or bottom screen edge are dropped here;
    // the drawing call clips the rest.
    if (w <= 0 || h <= 0 || x >= RenderStatics::kScreenWidth || y >= RenderStatics::kScreenHeight)
        return;
    RenderDraw::drawRegion(render::graphics(), image, xSrc, ySrc, w, h, transform, x, y, anchor);
}
