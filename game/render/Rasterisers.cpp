/*
 * Fills flat triangles given in camera space and draws textured quads given in screen space. A
 * triangle record goes through clipProjectTriangle: when clip is set it is culled beyond the row
 * span or when wholly at the eye, clipped at the near plane (one vertex behind adds a split
 * triangle, drawn first), then projected with the race view's focal length and horizon and handed
 * to fillTriangleClipped. Screen coordinates are kept per vertex slot and reused while the next
 * record repeats a vertex, until forgetProjections clears the flag. The span rasterisers fetch a
 * tile through textureTile, fill the scratch block column by column or row by row, and blit it
 * through drawRGBUntranslated.
 */
#include "game/render/Rasterisers.h"

#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceConstants.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/render/LayerEntities.h"
#include "game/race/RaceView.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Log.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::clampLong;
using render::rounded;

namespace {

// 255 x 255 ints, the most of SpriteBlocks::scratchPixels a span rasteriser fills; a larger
// visible area is skipped, not drawn in pieces.
constexpr int32_t kScratchSize = 65025;

// The point at depth 40 on the edge from vertex p to vertex q of a record (x, z, y per vertex):
// the slope in 12-bit fixed point, truncating, multiplied in 32 bits.
void pointAtNearPlane(const int32_t* v, int32_t p, int32_t q, int32_t* out)
{
    // Example: p at x 0, z 20 and q at x 100, z 120 with the plane at 40 give dz = 100, depth = 20
    // and slope = (100 << 12) / 100 = 4096, so x = 0 + (4096 * 20 >> 12) = 20; y follows the same
    // way. The callers always pair a vertex behind the plane with one not behind it, so dz is
    // never 0.
    const int32_t zp = v[3 * p + 1], zq = v[3 * q + 1];
    const int32_t dz = zq - zp;
    const int32_t depth = RenderStatics::kNearPlane - zp;
    const int32_t xp = v[3 * p], xq = v[3 * q];
    const int32_t yp = v[3 * p + 2], yq = v[3 * q + 2];
    out[0] = xp + ((jdiv(jshl(xq - xp, 12), dz) * depth) >> 12);
    out[1] = RenderStatics::kNearPlane;
    out[2] = yp + ((jdiv(jshl(yq - yp, 12), dz) * depth) >> 12);
}

void setVertex(int32_t* v, int32_t i, const int32_t* point)
{
    v[3 * i] = point[0];
    v[3 * i + 1] = point[1];
    v[3 * i + 2] = point[2];
}

// Both vertices behind move toward the one in front.
void pullTwoToward(int32_t* v, int32_t a, int32_t b, int32_t front)
{
    int32_t pa[3], pb[3];
    // Each edge is interpolated from the front vertex, which stays where it is, so the triangle
    // shrinks to the part at or beyond the near plane.
    pointAtNearPlane(v, front, a, pa);
    pointAtNearPlane(v, front, b, pb);
    setVertex(v, a, pa);
    setVertex(v, b, pb);
}

// One vertex behind: the split triangle (Pbehind-o1, Pbehind-o2, keep) is drawn first, then the
// input continues with `replaced` taking the place of the vertex behind.
void splitOneBehind(int32_t* v, int32_t spare, int32_t behind, int32_t o1, int32_t o2, int32_t keep, int32_t replacedBy)
{
    int32_t p1[3], p2[3];
    pointAtNearPlane(v, behind, o1, p1);
    pointAtNearPlane(v, behind, o2, p2);
    // The split piece is drawn only when the shared splitTriangle buffer exists and holds 10 ints;
    // otherwise only the continuing triangle is drawn.
    IntArray* split = RenderStatics::splitTriangle;
    if (split && split->count() >= 10) {
        int32_t* s = split->elements();
        s[0] = p1[0], s[1] = p1[1], s[2] = p1[2];
        s[3] = p2[0], s[4] = p2[1], s[5] = p2[2];
        s[6] = v[3 * keep], s[7] = v[3 * keep + 1], s[8] = v[3 * keep + 2];
        s[9] = spare;
        // Both new points lie on the near plane and keep is in front, so the piece needs no
        // clipping; drawing it also makes it the projection cache's previous record.
        Rasterisers::clipProjectTriangle(split, false);
    }
    // With replacedBy 1 the vertex behind becomes its point toward o1, so the split and the
    // continuing triangle share the diagonal from that point to keep and together cover the quad
    // left after cutting off the tip.
    setVertex(v, behind, replacedBy == 1 ? p1 : p2);
}

}

bool Rasterisers::textureTile(int32_t texture, IntArray*& tile, int32_t& width, int32_t& height)
{
    ObjectArray* tiles = CachedFrames::textureTiles;
    ObjectArray* sizes = CachedFrames::textureSizes;
    if (!tiles || !sizes)
        return false;
    if (texture < 0 || texture >= tiles->count() || texture >= sizes->count()) {
        tolv::log("Texture %d is outside the tile table", texture);
        return false;
    }
    tile = static_cast<IntArray*>(tiles->get(texture));
    auto* size = static_cast<ByteArray*>(sizes->get(texture));
    if (!tile || !size || size->count() < 2)
        return false;
    // Sizes are read as unsigned bytes, so a stored byte of 200 is a side of 200, not -56.
    width = static_cast<uint8_t>(size->get(0));
    height = static_cast<uint8_t>(size->get(1));
    // The rasterisers index the tile as row * width + column, so it must hold at least width *
    // height texels.
    return width > 0 && height > 0 && tile->count() >= width * height;
}

void Rasterisers::fillTriangle(int32_t x0, int32_t z0, int32_t y0, int32_t x1, int32_t z1, int32_t y1, int32_t x2, int32_t z2, int32_t y2,
                               int32_t colour, bool clip)
{
    IntArray* t = RenderStatics::triangleVertices;
    IntArray* c = RenderStatics::triangleColour;
    if (!tolv::nullCheck(t) || !tolv::nullCheck(c))
        return;
    // Vertices go into the shared triangleVertices record in x, z, y order, the layout
    // clipProjectTriangle and pointAtNearPlane read; the colour goes to element 9 of
    // triangleColour, where clipProjectTriangle takes the fill colour from.
    const int32_t values[9] = { x0, z0, y0, x1, z1, y1, x2, z2, y2 };
    for (int32_t i = 0; i < 9; ++i)
        t->set(i, values[i]);
    c->set(9, colour);
    clipProjectTriangle(t, clip);
}

void Rasterisers::clipProjectTriangle(IntArray* triangle, bool clip)
{
    if (!tolv::nullCheck(triangle) || triangle->count() < 10)
        return;
    int32_t v[9];
    for (int32_t i = 0; i < 9; ++i)
        v[i] = triangle->get(i);
    // Element 9 is not a coordinate; it is carried unchanged into any split record.
    const int32_t spare = triangle->get(9);
    if (clip) {
        const int32_t z0 = v[1], z1 = v[4], z2 = v[7];
        const int32_t farLimit = Game::rowSpan;
        // A triangle wholly beyond the row span, or with every z at most 40, is not drawn; with
        // the near plane at 40 the second test also leaves at most two vertices behind it below.
        if (z0 > farLimit && z1 > farLimit && z2 > farLimit)
            return;
        if (z0 < 41 && z1 < 41 && z2 < 41)
            return;
        const bool b0 = z0 < RenderStatics::kNearPlane, b1 = z1 < RenderStatics::kNearPlane, b2 = z2 < RenderStatics::kNearPlane;
        // Two vertices behind slide along their edges to the front one, leaving one smaller
        // triangle; one vertex behind leaves a quad, drawn as the split triangle plus the
        // continuing one.
        if (b0 && b1)
            pullTwoToward(v, 0, 1, 2);
        else if (b1 && b2)
            pullTwoToward(v, 1, 2, 0);
        else if (b0 && b2)
            pullTwoToward(v, 0, 2, 1);
        else if (b0)
            splitOneBehind(v, spare, 0, 1, 2, 2, 1); // split (P01, P02, v2); continue (P01, v1, v2)
        else if (b1)
            splitOneBehind(v, spare, 1, 0, 2, 2, 1); // split (P10, P12, v2); continue (v0, P10, v2)
        else if (b2)
            splitOneBehind(v, spare, 2, 0, 1, 1, 1); // split (P20, P21, v1); continue (v0, v1, P20)
        // The split triangle's recursive draw may raise; the continuing triangle is then
        // abandoned.
        if (tolv::exceptionPending())
            return;
    }

    // Reuse works per vertex slot and per axis: screen x is kept when z and x match the previous
    // record at that slot, screen y when z and y match, so a strip whose next triangle repeats
    // vertices in the same slots skips those divisions.
    IntArray* previous = RenderStatics::previousTriangle;
    const bool reuse = projectionCacheValid && previous && previous->count() >= 10;
    const int32_t f = RaceView::focalLength;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = v[3 * i], z = v[3 * i + 1], y = v[3 * i + 2];
        const bool sameZ = reuse && previous->get(3 * i + 1) == z;
        if (!(sameZ && previous->get(3 * i) == x))
            projectedVertices[i] = jdiv(f * x, z) + RenderStatics::kCentreX;
        if (!(sameZ && previous->get(3 * i + 2) == y))
            projectedVertices[3 + i] = RaceView::horizonY - jdiv(f * y, z);
    }
    // The fill colour comes from triangleColour element 9, set by fillTriangle, not from the
    // record passed in.
    RenderDraw::setColor(render::graphics(), render::valueAt(RenderStatics::triangleColour.get(), 9));
    fillTriangleClipped(projectedVertices[0], projectedVertices[3], projectedVertices[1], projectedVertices[4],
                        projectedVertices[2], projectedVertices[5]);
    // This record becomes the comparison base for the next call, which considers reuse only while
    // previous holds 10 ints.
    copyInts(triangle, previous, 0, 0, 10);
    projectionCacheValid = 1;
}

void Rasterisers::fillTriangleClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Only a triangle wholly off one side of the screen is rejected here; a partly visible one
    // goes to Graphics, which clips it.
    if (x0 > RenderStatics::kScreenWidth && x1 > RenderStatics::kScreenWidth && x2 > RenderStatics::kScreenWidth)
        return;
    if (y0 > RenderStatics::kScreenHeight && y1 > RenderStatics::kScreenHeight && y2 > RenderStatics::kScreenHeight)
        return;
    if (y0 < 0 && y1 < 0 && y2 < 0)
        return;
    if (x0 < 0 && x1 < 0 && x2 < 0)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RenderDraw::fillTriangle(g, x0, y0, x1, y1, x2, y2);
    // The debug outline gets its own colour and the previous colour is put back, so the next fill
    // is unaffected.
    if (RenderStatics::debugOutlines && g) {
        const int32_t saved = g->getColor();
        RenderDraw::setColor(g, 0xFFC0);
        CachedFrames::drawTriangleOutline(g, x0, y0, x1, y1, x2, y2);
        RenderDraw::setColor(g, saved);
    }
}

void Rasterisers::fillQuadClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    // The quad is cut along the diagonal from point 0 to point 2 into (0, 1, 2) and (3, 0, 2).
    fillTriangleClipped(x0, y0, x1, y1, x2, y2);
    fillTriangleClipped(x3, y3, x0, y0, x2, y2);
}

void Rasterisers::rasterizeQuad(int32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t flags)
{
    (void)x2;
    (void)x3;
    // The sides are vertical, so only x0 and x1 are read; for a quad given right to left, swapping
    // the side x's and the ends of the top edge (y0, y1) and bottom edge (y3, y2) makes x0 the
    // left side again.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(y3, y2);
    }
    // The block spans from the higher top corner to the lower bottom corner.
    const int64_t yMin = std::min(y0, y1), yMax = std::max(y2, y3);
    const int64_t w = int64_t(x1) - x0;
    if (w <= 0 || yMax - yMin <= 0)
        return;
    IntArray* tile = nullptr;
    int32_t tw = 0, th = 0;
    if (!textureTile(texture, tile, tw, th))
        return;
    // The block is the quad's bounding box cut to the screen; cw * ch must fit both kScratchSize
    // and the scratch array, else nothing is drawn.
    const int32_t cx0 = render::clampInt(x0, 0, RenderStatics::kScreenWidth), cx1 = render::clampInt(x1, 0, RenderStatics::kScreenWidth);
    const int32_t cy0 = static_cast<int32_t>(clampLong(yMin, 0, RenderStatics::kScreenHeight));
    const int32_t cy1 = static_cast<int32_t>(clampLong(yMax, 0, RenderStatics::kScreenHeight));
    const int32_t cw = cx1 - cx0, ch = cy1 - cy0;
    IntArray* scratch = SpriteBlocks::scratchPixels;
    if (cw <= 0 || ch <= 0 || cw * ch > kScratchSize || !scratch || scratch->count() < cw * ch)
        return;

    // Edges are 12-bit fixed point relative to yMin, stepped by their slope once per column; skip
    // advances them, and u, past the columns cut off at the screen's left. Example: y0 = 10, y1 =
    // 20, w = 40 give dTop = (10 << 12) / 40 = 1024, a quarter pixel per column.
    int64_t top = (int64_t(y0) - yMin) << 12;
    int64_t bottom = (int64_t(y3) - yMin) << 12;
    const int64_t dTop = ((int64_t(y1) - y0) << 12) / w;
    const int64_t dBottom = ((int64_t(y2) - y3) << 12) / w;
    const int64_t skip = int64_t(cx0) - x0;
    top += dTop * skip;
    bottom += dBottom * skip;
    // u walks the tile's width across the whole quad: tw = 16 over w = 32 gives du = 2048, half a
    // texel per column. Mirroring starts at the quad's far end, less the skipped columns, and
    // walks back.
    int64_t du = (int64_t(tw) << 12) / w;
    int64_t u = du * skip;
    if (flags & 1) {
        u = du * (w - skip - 1);
        du = -du;
    }

    const int32_t* texels = tile->elements();
    int32_t* block = scratch->elements();
    const int64_t rowBase = int64_t(cy0) - yMin;
    // Each screen column is a vertical span between the two edges, filled with one texel column
    // stretched over its height; pixels outside the span are written as 0, which drawRGB with
    // alpha leaves transparent.
    for (int32_t c = 0; c < cw; ++c) {
        const int64_t h = rounded(bottom - top);
        if (h < 1) {
            for (int32_t k = 0; k < ch; ++k)
                block[k * cw + c] = 0;
        } else {
            const int64_t uu = clampLong(rounded(u), 0, tw - 1);
            // Example: th = 16 over h = 4 rows gives dv = 16384, four texel rows per pixel row, so
            // the rows sample texel rows 0, 4, 8 and 12.
            const int64_t dv = (int64_t(th) << 12) / h;
            const int64_t yt = rounded(top), yb = rounded(bottom);
            // When the column's top lies above the clipped block, v starts as far into the tile as
            // the rows cut off; v advances only on rows inside the span.
            int64_t v = rowBase - yt > 0 ? (rowBase - yt) * dv : 0;
            for (int32_t k = 0; k < ch; ++k) {
                const int64_t r = rowBase + k;
                if (r < yt || r >= yb) {
                    block[k * cw + c] = 0;
                } else {
                    const int64_t vv = clampLong(rounded(v), 0, th - 1);
                    block[k * cw + c] = texels[vv * tw + uu];
                    v += dv;
                }
            }
            u += du;
        }
        top += dTop;
        bottom += dBottom;
    }
    // Offset 0 and scan length cw match the block's row-major layout, and alpha processing keeps
    // the 0 pixels transparent.
    drawRGBUntranslated(render::graphics(), scratch, 0, cw, cx0, cy0, cw, ch, true);
}

void Rasterisers::rasterizeTrapezoid(int32_t texture, int32_t vStart, int32_t vExtent, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t flags)
{
    (void)y2;
    (void)y3;
    // Rows run from the top (y1) down to the bottom (y0); the left side goes from x1 at the top to
    // x0 at the bottom and the right side from x2 to x3, so y2 and y3 are not needed.
    const int64_t xMin = std::min(x0, x1), xMax = std::max(x2, x3);
    const int64_t height = int64_t(y0) - y1;
    if (xMax - xMin <= 0 || height <= 0)
        return;
    IntArray* tile = nullptr;
    int32_t tw = 0, th = 0;
    if (!textureTile(texture, tile, tw, th))
        return;
    const int32_t cx0 = static_cast<int32_t>(clampLong(xMin, 0, RenderStatics::kScreenWidth));
    const int32_t cx1 = static_cast<int32_t>(clampLong(xMax, 0, RenderStatics::kScreenWidth));
    const int32_t cy0 = render::clampInt(y1, 0, RenderStatics::kScreenHeight), cy1 = render::clampInt(y0, 0, RenderStatics::kScreenHeight);
    const int32_t cw = cx1 - cx0, ch = cy1 - cy0;
    IntArray* scratch = SpriteBlocks::scratchPixels;
    if (cw <= 0 || ch <= 0 || cw * ch > kScratchSize || !scratch || scratch->count() < cw * ch)
        return;

    // Edges are 12-bit fixed point relative to xMin, stepped once per row and advanced past the
    // rows cut off above the screen.
    int64_t left = (int64_t(x1) - xMin) << 12;
    const int64_t dLeft = ((int64_t(x0) - x1) << 12) / height;
    int64_t right = (int64_t(x2) - xMin) << 12;
    const int64_t dRight = ((int64_t(x3) - x2) << 12) / height;
    const int64_t skip = int64_t(cy0) - y1;
    left += dLeft * skip;
    right += dRight * skip;
    // v is a texel row in 12-bit fixed point: th * vStart places the band's start and dv spreads
    // vExtent of the tile over the height. Example: th = 32, vStart = 2048, vExtent = 2048, height
    // = 64 give v starting at 16 << 12 and dv = 1024, so the rows cover texel rows 16 to 31.
    const int64_t dv = (int64_t(th) * vExtent) / height;
    int64_t v = int64_t(th) * vStart + dv * skip;
    int64_t step = dv;
    // Flipping starts at the band's last row, less the rows cut off, and steps back up.
    if (flags & 2) {
        v = int64_t(th) * vStart + dv * (height - skip - 1);
        step = -dv;
    }

    const int32_t* texels = tile->elements();
    int32_t* block = scratch->elements();
    const int64_t columnBase = int64_t(cx0) - xMin;
    // Each screen row is a span between the left and right edges, filled from one texel row
    // stretched over its width; pixels outside the span are 0, and v advances only on rows that
    // are not empty.
    for (int32_t k = 0; k < ch; ++k) {
        int32_t* line = block + k * cw;
        const int64_t wRow = rounded(right - left);
        if (wRow < 1) {
            for (int32_t c = 0; c < cw; ++c)
                line[c] = 0;
        } else {
            const int64_t vv = clampLong(rounded(v), 0, th - 1);
            const int64_t du = (int64_t(tw) << 12) / wRow;
            const int64_t xl = rounded(left), xr = rounded(right);
            // When the left edge lies left of the clipped block, u starts as far into the texel
            // row as the columns cut off.
            int64_t u = columnBase - xl > 0 ? (columnBase - xl) * du : 0;
            const int32_t* texRow = texels + vv * tw;
            for (int32_t c = 0; c < cw; ++c) {
                const int64_t x = columnBase + c;
                if (x < xl || x >= xr) {
                    line[c] = 0;
                } else {
                    line[c] = texRow[clampLong(rounded(u), 0, tw - 1)];
                    u += du;
                }
            }
            v += step;
        }
        left += dLeft;
        right += dRight;
    }
    drawRGBUntranslated(render::graphics(), scratch, 0, cw, cx0, cy0, cw, ch, true);
}

void Rasterisers::rasterizeTrapezoidFull(int32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                         int32_t y3, int32_t flags)
{
    // vStart 0 and vExtent 4096 (kOne) select the whole tile height.
    rasterizeTrapezoid(texture, 0, 4096, x0, y0, x1, y1, x2, y2, x3, y3, flags);
}

void Rasterisers::drawRGBUntranslated(javax_microedition_lcdui_Graphics* g, IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x,
                                      int32_t y, int32_t w, int32_t h, bool processAlpha)
{
    // Without a Graphics the call still goes through RenderDraw::drawRGB, so an installed probe
    // records it.
    if (!tolv::nullCheck(g)) {
        RenderDraw::drawRGB(nullptr, rgb, offset, scanlength, x, y, w, h, processAlpha);
        return;
    }
    // The translation is undone with g->translate directly rather than RenderDraw::translate, so a
    // probe sees only the drawRGB at its absolute position; it is put back afterwards so later
    // painters keep their origin.
    const int32_t tx = g->getTranslateX(), ty = g->getTranslateY();
    if (tx != 0 || ty != 0) {
        x += tx;
        y += ty;
        g->translate(-tx, -ty);
    }
    RenderDraw::drawRGB(g, rgb, offset, scanlength, x, y, w, h, processAlpha);
    if (tx != 0 || ty != 0)
        g->translate(tx, ty);
}

void Rasterisers::copyInts(IntArray* src, IntArray* dst, int32_t srcPos, int32_t dstPos, int32_t n)
{
    // n below 1 copies nothing; elements are copied one at a time through get and set.
    if (n < 1 || !tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return;
    for (int32_t i = 0; i < n; ++i)
        dst->set(dstPos + i, src->get(srcPos + i));
}
