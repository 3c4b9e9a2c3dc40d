// Lines: the end points are moved onto the clip box first (Cohen-Sutherland with truncating
// division), then the Bresenham walk runs between the moved end points.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/LineRaster.h"

#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

namespace {

using Point = std::pair<int64_t, int64_t>;

// The whole line, unclipped: the walk from (x1, y1), major + 1 pixels, with the decision value
// starting at 2 minor - major.
std::vector<Point> referenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    int64_t dx = x2 - x1;
    int64_t dy = y2 - y1;
    int64_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    int64_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    int64_t error = 2 * minor - major;
    int64_t x = x1;
    int64_t y = y1;
    std::vector<Point> points;
    for (int64_t i = 0; i <= major; ++i) {
        points.emplace_back(x, y);
        if (error >= 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return points;
}

// The clip of the end points, written out plainly: small coordinates only, so 64-bit products
// are exact. Box relative to (left, top), of size w x h. False when the line is rejected.
bool referenceClip(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, int64_t left, int64_t top, int64_t w, int64_t h)
{
    x1 -= left, x2 -= left, y1 -= top, y2 -= top;
    auto code = [&](int64_t x, int64_t y) {
        return (y < 0 ? 1 : 0) | (y > h - 1 ? 2 : 0) | (x > w - 1 ? 4 : 0) | (x < 0 ? 8 : 0);
    };
    for (;;) {
        int c1 = code(x1, y1);
        int c2 = code(x2, y2);
        if (c1 == 0 && c2 == 0)
            break;
        if (c1 & c2)
            return false;
        int c = c1 ? c1 : c2;
        int64_t x, y;
        if (c & 1) {
            x = x1 - (x2 - x1) * y1 / (y2 - y1);
            y = 0;
        } else if (c & 2) {
            x = x1 + (x2 - x1) * (h - y1) / (y2 - y1);
            y = h - 1;
        } else if (c & 4) {
            y = y1 + (y2 - y1) * (w - x1) / (x2 - x1);
            x = w - 1;
        } else {
            y = y1 - (y2 - y1) * x1 / (x2 - x1);
            x = 0;
        }
        (c1 ? x1 : x2) = x;
        (c1 ? y1 : y2) = y;
    }
    x1 += left, x2 += left, y1 += top, y2 += top;
    return true;
}

class LineTest : public LcduiTest { };

TEST_F(LineTest, ClippedLinesAreWalkedFromTheMovedEndPoints)
{
    constexpr int32_t W = 40;
    constexpr int32_t H = 30;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> coordinate(-70, 110);
    std::uniform_int_distribution<int32_t> clipStart(-5, 20);
    std::uniform_int_distribution<int32_t> clipSize(0, 40);
    std::uniform_int_distribution<int32_t> shift(-10, 10);
    GuardedTarget t(W, H);
    int differsFromUnclipped = 0;
    for (int n = 0; n < 3000; ++n) {
        t.fill(0);
        javax_microedition_lcdui_Graphics* g = t.graphics;
        g->translate(-g->getTranslateX(), -g->getTranslateY());
        g->setClip(0, 0, W, H);
        int32_t tx = shift(random);
        int32_t ty = shift(random);
        g->translate(tx, ty);
        int32_t cx = clipStart(random), cy = clipStart(random), cw = clipSize(random), ch = clipSize(random);
        g->setClip(cx, cy, cw, ch);
        int32_t x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        g->setColor(0xFFFFFF);
        g->drawLine(x1, y1, x2, y2);

        int64_t left = std::max(cx + tx, 0), top = std::max(cy + ty, 0);
        int64_t right = std::min(cx + tx + cw, W), bottom = std::min(cy + ty + ch, H);
        std::set<Point> expected;
        int64_t ax = int64_t(x1) + tx, ay = int64_t(y1) + ty, bx = int64_t(x2) + tx, by = int64_t(y2) + ty;
        std::set<Point> unclipped;
        for (const Point& p : referenceLine(ax, ay, bx, by)) {
            if (p.first >= left && p.first < right && p.second >= top && p.second < bottom)
                unclipped.insert(p);
        }
        if (right > left && bottom > top && referenceClip(ax, ay, bx, by, left, top, right - left, bottom - top)) {
            for (const Point& p : referenceLine(ax, ay, bx, by))
                expected.insert(p);
        }
        differsFromUnclipped += expected != unclipped;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                bool want = expected.count({ x, y }) != 0;
                ASSERT_EQ(t.at(x, y) == 0xFFFF, want) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2 << " translated " << tx << "," << ty
                                                       << " clip " << cx << "," << cy << "," << cw << "," << ch << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(t.guardsIntact());
    // The sample holds many partly clipped lines on which the two ways of clipping disagree.
    EXPECT_GT(differsFromUnclipped, 100);
}

// Pixels worked out by hand from the clip and walk rules.
TEST_F(LineTest, ClippedLinesLightTheHandComputedPixels)
{
    struct Case {
        const char* name;
        int32_t clip[4];
        int32_t x1, y1, x2, y2;
        std::vector<Point> pixels;
    };
    const Case cases[] = {
        // The second end point moves to x = 0, y = 2 - 5 * 5 / -10 = 4; walked from (5, 2) to
        // (0, 4). The unclipped line would light (4, 3), (2, 4) and (0, 5) instead.
        { "leaves the left edge", { 0, 0, 16, 16 }, 5, 2, -5, 7, { { 5, 2 }, { 4, 2 }, { 3, 3 }, { 2, 3 }, { 1, 4 }, { 0, 4 } } },
        // Clip box (4, 4)-(11, 11). Relative to it the first end point (-2, -2) moves above to
        // (-1, 0), then left to (0, 1); the second (5, 9) moves below to (35 / 8, 7) = (4, 7).
        { "crosses a clip corner", { 4, 4, 8, 8 }, 2, 2, 9, 13,
          { { 4, 5 }, { 5, 6 }, { 5, 7 }, { 6, 8 }, { 7, 9 }, { 7, 10 }, { 8, 11 } } },
        // 5 - 5 * INT_MIN / (2^32 - 1) truncates to 7, then the right end stays on row 7: the
        // whole row, where the unclipped line would be on row 8 (its exact height is 7.5 + tiny).
        { "huge coordinates", { 0, 0, 16, 16 }, INT_MIN, 5, INT_MAX, 10,
          { { 0, 7 }, { 1, 7 }, { 2, 7 }, { 3, 7 }, { 4, 7 }, { 5, 7 }, { 6, 7 }, { 7, 7 }, { 8, 7 }, { 9, 7 }, { 10, 7 },
            { 11, 7 }, { 12, 7 }, { 13, 7 }, { 14, 7 }, { 15, 7 } } },
        // Both end points to the left: rejected.
        { "misses the clip", { 4, 4, 8, 8 }, 0, 0, 3, 15, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedTarget t(16, 16);
        t.graphics->setClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        t.graphics->setColor(0xFFFFFF);
        t.graphics->drawLine(c.x1, c.y1, c.x2, c.y2);
        std::set<Point> want(c.pixels.begin(), c.pixels.end());
        std::set<Point> lit;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                if (t.at(x, y) == 0xFFFF)
                    lit.insert({ x, y });
        EXPECT_EQ(lit, want);
        EXPECT_TRUE(t.guardsIntact());
    }
}

TEST_F(LineTest, TheWalkOfTheClipperIsTheReferenceWalk)
{
    // The closed form of the walk gives the reference's pixels at every index, in all octants.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(-300, 300);
    for (int n = 0; n < 400; ++n) {
        int64_t x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        lcdui::LineWalk walk(x1, y1, x2, y2);
        std::vector<Point> points = referenceLine(x1, y1, x2, y2);
        ASSERT_EQ(walk.major() + 1, static_cast<int64_t>(points.size()));
        for (int64_t i = 0; i <= walk.major(); ++i) {
            ASSERT_EQ(walk.xAt(i), points[i].first) << i;
            ASSERT_EQ(walk.yAt(i), points[i].second) << i;
        }
    }
}

TEST_F(LineTest, ExtremeEndPointsDrawOnlyInsideTheTarget)
{
    const int32_t values[] = { INT_MIN, INT_MIN + 1, -100000, -1, 0, 5, 15, 100000, INT_MAX - 1, INT_MAX };
    GuardedTarget t(16, 16);
    t.graphics->setColor(0xFFFFFF);
    for (int32_t x1 : values)
        for (int32_t y1 : values)
            for (int32_t x2 : values)
                for (int32_t y2 : { INT_MIN, 3, INT_MAX })
                    t.graphics->drawLine(x1, y1, x2, y2);
    EXPECT_TRUE(t.guardsIntact());

    // A line across the whole int range through the target still draws its pixels there: the
    // horizontal one at y = 5 covers the row.
    t.fill(0);
    t.graphics->drawLine(INT_MIN, 5, INT_MAX, 5);
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(t.at(x, 5), 0xFFFF);
    EXPECT_EQ(t.at(0, 4), 0);
}

TEST_F(LineTest, TheEndPointsOfADrawnLineAreItsFirstAndLastPixels)
{
    GuardedTarget t(16, 16);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->drawLine(2, 3, 2, 3);
    EXPECT_EQ(t.at(2, 3), 0xFFFF);
    t.graphics->drawLine(13, 1, 1, 9);
    EXPECT_EQ(t.at(13, 1), 0xFFFF);
    EXPECT_EQ(t.at(1, 9), 0xFFFF);
}

}
