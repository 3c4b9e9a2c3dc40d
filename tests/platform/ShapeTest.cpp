// Arcs, triangles and rounded rectangles.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/EllipseWalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace {

using IntPoint = std::pair<int32_t, int32_t>;

// Adds nothing to LcduiTest; it only gathers the shape tests under one name.
class ShapeTest : public LcduiTest { };

// Scans every pixel row by row and keeps those equal to ink. The default 0xFFFF is the white that
// the tests below compare against after setColor(0xFFFFFF).
std::set<IntPoint> drawnPixels(GuardedTarget& t, uint16_t ink = 0xFFFF)
{
    // A set makes comparisons ignore scan order, and lets later tests merge the pixels of several
    // draws without counting shared ones twice.
    std::set<IntPoint> points;
    for (int32_t y = 0; y < t.image->height; ++y)
        for (int32_t x = 0; x < t.image->width; ++x)
            if (t.at(x, y) == ink)
                points.insert({ x, y });
    return points;
}

// ArcPoints gives one bit per quadrant that the arc covers completely: 1 for 0..90, 2 for 90..180,
// 4 for 180..270 and 8 for 270..360. An arc that only touches part of a quadrant sets no bit for
// it.
TEST_F(ShapeTest, ArcQuadrantsCoverOnlyWholeQuadrants)
{
    struct Case {
        int32_t start, arc, mask;
    };
    // Worked examples: { 0, 180 } covers the first two quadrants, so 1 + 2 = 3; { 10, 350 } misses
    // the first quadrant by ten degrees and covers the other three, so 2 + 4 + 8 = 14.
    const Case cases[] = {
        { 0, 45, 0 },
        { 0, 89, 0 },
        { 0, 90, 1 },
        { 0, 180, 3 },
        { 0, 360, 15 },
        { 90, 90, 2 },
        { 90, 270, 14 },
        { 180, 90, 4 },
        { 270, 90, 8 },
        { 10, 350, 14 },
        { 720, 360, 0 },        // 720 falls to 360, and so does the end: no quadrant starts there
        { 630, 90, 8 },         // 630 falls to 270
        { 360 + 90, 90, 2 },    // 450 falls to 90
        { -90, 180, 0 },        // negative angles are not brought into range
        { 0, INT_MAX, 1 },      // the end 2147483647 falls to 2147483646 % 360 + 1 = 127
        { 90, INT_MAX, 2 },     // 90 + INT_MAX does not wrap: it falls to 217
    };
    for (const Case& c : cases) {
        int32_t mask = lcdui::ArcPoints(c.start, c.arc);
        EXPECT_EQ(mask, c.mask) << c.start << " + " << c.arc;
    }
}

// The 45-degree arc covers no whole quadrant (mask 0 above), so it draws nothing. A full circle
// must be exactly the union of its four quarter arcs.
TEST_F(ShapeTest, AnArcBelowAQuadrantDrawsNothingAndAFullOneTheWholeEllipse)
{
    GuardedTarget t(24, 24);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->drawArc(0, 0, 20, 20, 0, 45);
    EXPECT_TRUE(drawnPixels(t).empty());

    // The target is not cleared here; the 45-degree draw before it left it blank.
    t.graphics->drawArc(0, 0, 20, 20, 0, 360);
    std::set<IntPoint> full = drawnPixels(t);
    std::set<IntPoint> quarters;
    for (int32_t start : { 0, 90, 180, 270 }) {
        // Clearing before each quarter measures that quarter alone, while quarters collects all
        // four.
        t.fill(0);
        t.graphics->drawArc(0, 0, 20, 20, start, 90);
        std::set<IntPoint> quarter = drawnPixels(t);
        EXPECT_FALSE(quarter.empty()) << start;
        quarters.insert(quarter.begin(), quarter.end());
    }
    // Set equality checks both directions: no quarter leaves a gap at the axes, and none adds a
    // pixel that the full outline lacks.
    EXPECT_EQ(full, quarters);
    // The outline passes through the four extreme points of the ellipse centred at (10, 10).
    for (IntPoint p : { IntPoint { 10, 0 }, IntPoint { 10, 20 }, IntPoint { 0, 10 }, IntPoint { 20, 10 } })
        EXPECT_TRUE(full.count(p)) << p.first << "," << p.second;
}

// walkEllipse reports the points of one quadrant for half-axes a and b, starting at (0, b). Each
// point must lie near the true ellipse and touch the point before it.
TEST_F(ShapeTest, EllipsePointsLieOnTheEllipseAndAreConnected)
{
    // The cases include a circle (25, 25), a very flat ellipse (40, 1) and the smallest one (1,
    // 1), where the tolerance 1 / min(a, b) + 0.05 is widest.
    for (auto [a, b] : { std::pair { 10, 6 }, std::pair { 3, 17 }, std::pair { 25, 25 }, std::pair { 40, 1 }, std::pair { 1, 1 } }) {
        std::vector<std::pair<int64_t, int64_t>> points;
        lcdui::walkEllipse(a, b, [&](int64_t x, int64_t y) { points.emplace_back(x, y); });
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front().first, 0);
        EXPECT_EQ(points.front().second, b);
        // The walk ends when Y reaches 0; only a very flat ellipse stops short of X = a there.
        EXPECT_EQ(points.back().second, 0);
        EXPECT_LE(points.back().first, a);
        // With b == 1 the walk may reach Y = 0 before X = a, so for that case only the upper bound
        // above is checked.
        if (b > 1) {
            EXPECT_EQ(points.back().first, a) << a << "x" << b;
        }
        for (size_t i = 0; i < points.size(); ++i) {
            double x = static_cast<double>(points[i].first);
            double y = static_cast<double>(points[i].second);
            // radial is 1 exactly on the ellipse. For 10x6 at (10, 0) it is sqrt(100 / 100) = 1,
            // and the allowed error is 1/6 + 0.05, about 0.22.
            double radial = std::sqrt(x * x / (a * a) + y * y / (b * b));
            // Within about a pixel of the ellipse, along its normal.
            EXPECT_NEAR(radial, 1.0, 1.0 / std::min(a, b) + 0.05) << a << "x" << b << " at " << x << "," << y;
            // Neighbouring points differ by at most one in each axis, so the walk is 8-connected
            // and leaves no holes in the outline.
            if (i > 0) {
                EXPECT_LE(std::llabs(points[i].first - points[i - 1].first), 1);
                EXPECT_LE(std::llabs(points[i].second - points[i - 1].second), 1);
            }
        }
    }
}

// The box (2, 3, 30, 20) is drawn once as an outline and once filled, so the two results can be
// compared pixel for pixel.
TEST_F(ShapeTest, FillArcCoversTheOutlineWithSpansFromTheCentre)
{
    GuardedTarget t(40, 30);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->drawArc(2, 3, 30, 20, 0, 360);
    std::set<IntPoint> outline = drawnPixels(t);
    t.fill(0);
    t.graphics->fillArc(2, 3, 30, 20, 0, 360);
    std::set<IntPoint> filled = drawnPixels(t);
    // Each outline pixel must also be filled, so fill and draw agree at the edge.
    for (IntPoint p : outline)
        EXPECT_TRUE(filled.count(p)) << p.first << "," << p.second;
    // Each row of the filled ellipse is one run through the centre column 17.
    for (int32_t y = 0; y < 30; ++y) {
        // first and last are the extreme inked columns of the row. count == last - first + 1 then
        // proves that the row has no gap.
        int32_t first = -1, last = -1, count = 0;
        for (int32_t x = 0; x < 40; ++x) {
            if (filled.count({ x, y })) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        // Rows the ellipse does not reach have no run to check.
        if (count == 0)
            continue;
        EXPECT_EQ(count, last - first + 1) << y;
        EXPECT_LE(first, 17);
        EXPECT_GE(last, 17);
    }
}

// The sizes are the int32 extremes, negative values and sizes far beyond the 16x16 target. Each
// call must return (a runaway loop would hang the test) and must not write past the target.
TEST_F(ShapeTest, HugeArcsEndPromptlyAndStayInside)
{
    GuardedTarget t(16, 16);
    t.graphics->setColor(0xFFFFFF);
    for (int32_t size : { INT_MAX, INT_MIN, 1 << 20, -(1 << 20), 70000 }) {
        // An x of -size / 2 + 8 centres the box on column 8. For 70000 that gives x = -34992, so
        // only the top of the circle comes near (8, 0).
        t.graphics->drawArc(-size / 2 + 8, 0, size, size, 0, 360);
        t.graphics->fillArc(0, -size / 2, size, size, 0, 360);
        t.graphics->fillArc(0, 0, size, 10, 90, 180);
    }
    // guardsIntact catches any write outside the 16x16 image.
    EXPECT_TRUE(t.guardsIntact());
}

TEST_F(ShapeTest, TriangleSpansFollowTheEdgeSlopes)
{
    // (0,0), (4,0), (0,4): A and B share the top row, so the spans start as [0, 4); the left
    // edge AC is vertical (slope 0) and the right edge BC moves one column left per row
    // (slope -256 in 8.8): rows 0..3 hold 4, 3, 2 and 1 pixels, row 4 none.
    GuardedTarget t(8, 8);
    t.graphics->setColor(0xFFFFFF);
    // The corners are passed bottom-left first, not top-first. The result must still be the
    // triangle described above.
    t.graphics->fillTriangle(0, 4, 4, 0, 0, 0);
    // The right end of each span is excluded, so row 0 covers columns 0..3, not 0..4.
    std::set<IntPoint> expected;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4 - y; ++x)
            expected.insert({ x, y });
    EXPECT_EQ(drawnPixels(t), expected);
}

TEST_F(ShapeTest, ATriangleOnOneRowIsOneSpanFromItsLeftmostToItsRightmostCorner)
{
    // With every y equal nothing is reordered, so each corner takes each place in turn; the span
    // always runs from the smallest x to the largest, right end excluded.
    const int32_t orders[][3] = { { 2, 12, 7 }, { 2, 7, 12 }, { 12, 7, 2 }, { 7, 7, 2 } };
    // The orders include one running right to left ({ 12, 7, 2 }) and one with two equal corners
    // ({ 7, 7, 2 }).
    for (const auto& x : orders) {
        // A fresh target for each order keeps one span from leaking into the next comparison.
        GuardedTarget t(16, 4);
        t.graphics->setColor(0xFFFFFF);
        t.graphics->fillTriangle(x[0], 1, x[1], 1, x[2], 1);
        std::set<IntPoint> expected;
        // For { 2, 12, 7 } the expected span is columns 2..11 on row 1.
        for (int32_t column = std::min({ x[0], x[1], x[2] }); column < std::max({ x[0], x[1], x[2] }); ++column)
            expected.insert({ column, 1 });
        EXPECT_EQ(drawnPixels(t), expected) << x[0] << "," << x[1] << "," << x[2];
    }
}

// Random triangles reach off the 40x40 target (coordinates -20..60) and get random clips. A
// translated, clipped draw must match the plain draw inside the clip and leave every other pixel
// 0. The fixed seed 99 makes any failure repeat.
TEST_F(ShapeTest, ClippedTrianglesAreTheUnclippedOnesCut)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int32_t> coordinate(-20, 60);
    std::uniform_int_distribution<int32_t> clip(0, 40);
    GuardedTarget whole(40, 40);
    GuardedTarget cut(40, 40);
    whole.graphics->setColor(0xFFFFFF);
    cut.graphics->setColor(0xFFFFFF);
    for (int n = 0; n < 500; ++n) {
        whole.fill(0);
        cut.fill(0);
        int32_t v[6];
        for (int32_t& c : v)
            c = coordinate(random);
        // cw or ch may come out 0. That is an empty clip, after which the cut target must stay all
        // 0.
        int32_t cx = clip(random), cy = clip(random), cw = clip(random), ch = clip(random);
        whole.graphics->fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5]);
        // The same triangle, translated and clipped.
        cut.graphics->translate(-cut.graphics->getTranslateX() + 3, -cut.graphics->getTranslateY() - 2);
        // The clip is given in translated coordinates: cx - 3 plus the translation of 3 lands on
        // column cx.
        cut.graphics->setClip(cx - 3, cy + 2, cw, ch);
        // Shifting the vertices by (-3, +2) cancels the translation, so the triangle lands on the
        // same pixels as the one drawn on whole.
        cut.graphics->fillTriangle(v[0] - 3, v[1] + 2, v[2] - 3, v[3] + 2, v[4] - 3, v[5] + 2);
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                bool inClip = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
                // ASSERT stops at the first mismatch, so one bad triangle does not report up to
                // 1600 failures.
                ASSERT_EQ(cut.at(x, y), inClip ? whole.at(x, y) : 0) << n << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(cut.guardsIntact());
}

// These triangles span about 2^32 rows. Filling them must only step through rows inside the
// target, finish, stay in bounds, and still ink some pixels.
TEST_F(ShapeTest, TallTrianglesOnlyVisitTheirVisibleRows)
{
    GuardedTarget t(16, 16);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->fillTriangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, INT_MAX);
    t.graphics->fillTriangle(8, INT_MIN, 8, INT_MAX, INT_MIN, 0);
    t.graphics->fillTriangle(0, INT_MIN, 15, INT_MIN, 8, INT_MAX);
    EXPECT_TRUE(t.guardsIntact());
    EXPECT_FALSE(drawnPixels(t).empty());
}

TEST_F(ShapeTest, RoundedRectanglesWithoutArcsAreRectangles)
{
    GuardedTarget a(20, 20);
    GuardedTarget b(20, 20);
    a.graphics->setColor(0xFFFFFF);
    b.graphics->setColor(0xFFFFFF);
    // Arcs of 0, 1 and 2 must leave the corners square. Both the outline form and the filled form
    // are compared with their plain rectangle counterparts.
    for (int32_t arc : { 0, 1, 2 }) {
        a.fill(0);
        b.fill(0);
        a.graphics->drawRoundRect(2, 3, 10, 7, arc, arc);
        b.graphics->drawRect(2, 3, 10, 7);
        // snapshot compares every pixel, not just the inked ones.
        EXPECT_EQ(a.snapshot(), b.snapshot()) << arc;
        a.fill(0);
        b.fill(0);
        a.graphics->fillRoundRect(2, 3, 10, 7, arc, arc);
        b.graphics->fillRect(2, 3, 10, 7);
        EXPECT_EQ(a.snapshot(), b.snapshot()) << arc;
    }
}

TEST_F(ShapeTest, RoundedCornersAreMirrorImages)
{
    GuardedTarget t(21, 15);
    t.graphics->setColor(0xFFFFFF);
    for (bool fill : { false, true }) {
        t.fill(0);
        if (fill)
            t.graphics->fillRoundRect(0, 0, 21, 15, 10, 10);
        else
            t.graphics->drawRoundRect(0, 0, 20, 14, 10, 10);
        std::set<IntPoint> points = drawnPixels(t);
        // With an arc of 10 the corner pixel (0, 0) lies outside the rounded corner.
        EXPECT_FALSE(points.count({ 0, 0 })) << fill;
        // Each inked pixel needs its left-right and top-bottom mirror images, so all four corners
        // must match.
        for (IntPoint p : points) {
            EXPECT_TRUE(points.count({ 20 - p.first, p.second })) << fill << " " << p.first << "," << p.second;
            EXPECT_TRUE(points.count({ p.first, 14 - p.second })) << fill << " " << p.first << "," << p.second;
        }
    }
}

}
