// Lines: the clipped line is the unclipped Bresenham line with the pixels outside the clip left
// out, for any end points.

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

class LineTest : public LcduiTest { };

TEST_F(LineTest, ClippedLinesMatchTheUnclippedReference)
{
    constexpr int32_t W = 40;
    constexpr int32_t H = 30;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> coordinate(-70, 110);
    std::uniform_int_distribution<int32_t> clipStart(-5, 20);
    std::uniform_int_distribution<int32_t> clipSize(0, 40);
    std::uniform_int_distribution<int32_t> shift(-10, 10);
    GuardedTarget t(W, H);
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
        for (const Point& p : referenceLine(int64_t(x1) + tx, int64_t(y1) + ty, int64_t(x2) + tx, int64_t(y2) + ty)) {
            if (p.first >= left && p.first < right && p.second >= top && p.second < bottom)
                expected.insert(p);
        }
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                bool want = expected.count({ x, y }) != 0;
                ASSERT_EQ(t.at(x, y) == 0xFFFF, want) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2 << " translated " << tx << "," << ty
                                                       << " clip " << cx << "," << cy << "," << cw << "," << ch << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(t.guardsIntact());
}

TEST_F(LineTest, TheWalkOfTheClipperIsTheReferenceWalk)
{
    // The closed form that lets the clipper start inside the clip gives the reference's pixels
    // and decision values at every index, in all octants.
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
