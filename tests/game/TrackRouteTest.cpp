// Routes: the wanted route found by skipping whole routes of other shapes, shape words, elements
// of every kind, the surface rule, value pairs, forks and joins.

#include "game/data/TrackRoutes.h"
#include "game/data/TrackTables.h"
#include "tests/game/TrackFixture.h"
#include "tools/builder/DemoArchive.h"

#include <fstream>
#include <iterator>

namespace {

// A route whose every part differs from the others: n segments, pairs, elements of all three
// layouts, and (when forked) one fork and one join.
tools::TrackRoute shapedRoute(size_t n, int32_t curve, bool forked)
{
    tools::TrackRoute route;
    for (size_t i = 0; i < n; ++i)
        route.segments.push_back(tools::TrackSegment::shaped(curve, -3, 10 + static_cast<int32_t>(i % 7)));
    route.valuePairs = { { static_cast<uint16_t>(n), 7 }, { 1, 0xFFFF } };
    route.segments[1].elements = { tools::TrackElement::ramp(0, 3, -200, 200, 10, 30, 1, 2),
                                   tools::TrackElement::rail(0, 0x0A05, 300, 340), tools::TrackElement::model(0, -500) };
    route.segments[n - 1].elements = { tools::TrackElement {} };
    if (forked) {
        route.forks = { { 5, 5, 6, 16 } };
        route.joins = { { 15, 25, 26, 26 } };
    }
    return route;
}

}

TEST_F(TrackTest, RouteTwoIsReadAfterSkippingTwoRoutesOfOtherShapes)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 1;
    entry.templates = { { 0, { { 9, { 1 } } } } };
    entry.surfaces = { {}, { 1, 1, 0, 0xFFFFFF, 0xFFFFFF }, { -2, -2, 1, 0x808080, 0x404040 } };
    entry.routes = { shapedRoute(50, 3, true), shapedRoute(41, -5, false) };
    tools::TrackRoute wanted;
    const int32_t shapes[][3] = { { -1, -1, 1 }, { 15, 0, 63 }, { -16, 15, 2 }, { 0, -16, 20 }, { 4, -4, 0 } };
    for (const auto& s : shapes)
        wanted.segments.push_back(tools::TrackSegment::shaped(s[0], s[1], s[2]));
    wanted.segments.resize(40, tools::TrackSegment::shaped(0, -2, 20));
    wanted.segments[0].flag = 1;
    wanted.segments[1].flag = 2; // only a flag byte of 1 marks a segment
    // Surface 2 is of kind 1: its segments keep only their surface type and become 0x4000.
    wanted.segments[2].flags = 0x3F02;
    wanted.segments[3].flags = 0x2101;
    wanted.segments[4].flags = 0x8002;
    wanted.segments[2].elements = { tools::TrackElement::ramp(0, -7, -250, 260, 12, 34, 0xAB, 0xCD),
                                    tools::TrackElement::rail(0, 0x0102, -400, -360) };
    wanted.segments[4].elements = { tools::TrackElement::model(0, 640, true), tools::TrackElement {} };
    wanted.valuePairs = { { 12, 40000 } };
    wanted.forks = { { 9, 9, 10, 20 }, { 30, 30, 31, 32 } };
    wanted.joins = { { 19, 29, 30, 30 }, { 31, 32, 33, 33 } };
    entry.routes.push_back(wanted);
    entry.routes.push_back(shapedRoute(60, 7, true));
    entry.routeCountByte = 1; // ignored: the route argument alone finds the route
    writeTrackPack(std::vector<tools::TrackEntry> { entry });
    ASSERT_EQ(load(0, 2), 0);

    EXPECT_EQ(TrackTables::trackSegmentCount, 40);
    auto head = [](std::vector<int32_t> v) { return std::vector<int32_t>(v.begin(), v.begin() + 5); };
    // (curve << 11) / 360 toward zero; slope twice that of its steps; half-width x 40.
    EXPECT_EQ(head(ints(TrackTables::segmentCurve)), (std::vector<int32_t> { -5, 85, -91, 0, 22 }));
    EXPECT_EQ(head(ints(TrackTables::segmentSlope)), (std::vector<int32_t> { -10, 0, 170, -182, -44 }));
    EXPECT_EQ(head(shorts(TrackTables::segmentHalfWidth)), (std::vector<int32_t> { 40, 2520, 80, 800, 0 }));
    EXPECT_EQ(head(bools(TrackTables::segmentMarked)), (std::vector<int32_t> { 1, 0, 0, 0, 0 }));
    EXPECT_EQ(head(ints(TrackTables::segmentFlags)), (std::vector<int32_t> { 0, 0, 0x4002, 0x2101, 0x4002 }));
    std::vector<int32_t> first = shorts(TrackTables::segmentFirstElement);
    ASSERT_EQ(first.size(), 41u);
    EXPECT_EQ(std::vector<int32_t>(first.begin(), first.begin() + 6), (std::vector<int32_t> { 0, 0, 0, 2, 2, 4 }));
    EXPECT_EQ(first[40], 4);

    EXPECT_EQ(shorts(TrackTables::elementType),
              (std::vector<int32_t> { static_cast<int16_t>(0xA000), static_cast<int16_t>(0xB000), 0x3800, -1 }));
    EXPECT_EQ(shorts(TrackTables::elementValue), (std::vector<int32_t> { -7, 0x0102, 640, 0 }));
    EXPECT_EQ(shorts(TrackTables::elementLeft), (std::vector<int32_t> { -250, -400, 0, 0 }));
    EXPECT_EQ(shorts(TrackTables::elementRight), (std::vector<int32_t> { 260, -360, 0, 0 }));
    EXPECT_EQ(shorts(TrackTables::elementParamA), (std::vector<int32_t> { 12, 0, 0, 0 }));
    EXPECT_EQ(shorts(TrackTables::elementParamB), (std::vector<int32_t> { 34, 0, 0, 0 }));
    EXPECT_EQ(ints(TrackTables::elementWord), (std::vector<int32_t> { 0xABCD, 0, 0, 0 }));

    ASSERT_NE(TrackTables::segmentValuePairs.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentValuePairs->count(), 1);
    EXPECT_EQ(ints(TrackTables::segmentValuePairs->get(0)), (std::vector<int32_t> { 12, 40000 }));
    EXPECT_EQ(ints(TrackTables::trackForks), (std::vector<int32_t> { 9, 9, 10, 20, 30, 30, 31, 32 }));
    EXPECT_EQ(ints(TrackTables::trackJoins), (std::vector<int32_t> { 19, 29, 30, 30, 31, 32, 33, 33 }));

    // Route 1 has no forks, joins or pairs worth keeping: the fork tables are absent, not stale.
    ASSERT_EQ(load(0, 1), 0);
    EXPECT_EQ(TrackTables::trackSegmentCount, 41);
    EXPECT_EQ(TrackTables::trackForks.get(), nullptr);
    EXPECT_EQ(TrackTables::trackJoins.get(), nullptr);
    // Route 0 is read right after the route count byte.
    ASSERT_EQ(load(0, 0), 0);
    EXPECT_EQ(TrackTables::trackSegmentCount, 50);
    EXPECT_EQ(ints(TrackTables::trackForks), (std::vector<int32_t> { 5, 5, 6, 16 }));
    EXPECT_EQ(ints(TrackTables::segmentCurve)[0], 17); // 3 degrees
}

TEST(TrackShapeWord, FieldsAndUnits)
{
    struct Case {
        uint16_t word;
        int32_t curve, slope, halfWidth; // fields
        int32_t curveUnits, slopeUnits;
    };
    const Case cases[] = {
        { 0xFFC0, -1, -1, 0, -5, -10 },  // curve -1, slope -1: (-1 << 11) / 360 toward zero
        { 0x0714, 0, -4, 20, 0, -44 },   // straight, slope -4, half-width 20
        { 0xE794, -4, -2, 20, -22, -22 },
        { 0x783F, 15, 0, 63, 85, 0 },    // the largest curve and half-width
        { 0x8400, -16, -16, 0, -91, -182 },
        { 0x03C1, 0, 15, 1, 0, 170 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(TrackRoutes::shapeCurve(c.word), c.curve);
        EXPECT_EQ(TrackRoutes::shapeSlope(c.word), c.slope);
        EXPECT_EQ(TrackRoutes::shapeHalfWidth(c.word), c.halfWidth);
        EXPECT_EQ(TrackRoutes::curveUnits(c.curve), c.curveUnits);
        EXPECT_EQ(TrackRoutes::slopeUnits(c.slope), c.slopeUnits);
        EXPECT_EQ(tools::shapeWord(c.curve, c.slope, c.halfWidth), c.word) << "the writer packs the same word";
    }
}

TEST_F(TrackTest, EveryDemoRouteLoads)
{
    // The archive bargen built from the content: this program links the game's Vorbis decoder, so
    // it cannot build the Ogg music itself.
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
    writeArchiveBytes(archive);
    for (int32_t track = 0; track < 4; ++track) {
        for (int32_t route = 0; route < 6; ++route) {
            SCOPED_TRACE("track " + std::to_string(track) + " route " + std::to_string(route));
            ASSERT_EQ(load(track, route), 0);
            const int32_t n = TrackTables::trackSegmentCount;
            EXPECT_GE(n, 40);
            // Routes 1 and 4 of every track fork; so do routes 0 and 3 of the fourth, whose first
            // event a fresh record opens.
            EXPECT_EQ(TrackTables::trackForks.get() != nullptr, route % 3 == 1 || (track == 3 && route % 3 == 0));
            EXPECT_EQ(TrackTables::segmentFirstElement->get(n), TrackTables::elementType->count());
            EXPECT_GT(TrackTables::usedElementTemplateCount, 3);
        }
    }
    // Route 4 is route 1 mirrored: the same length, curves negated.
    ASSERT_EQ(load(2, 1), 0);
    std::vector<int32_t> curves = ints(TrackTables::segmentCurve);
    ASSERT_EQ(load(2, 4), 0);
    std::vector<int32_t> mirrored = ints(TrackTables::segmentCurve);
    ASSERT_EQ(mirrored.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        EXPECT_EQ(mirrored[i], -curves[i]) << "segment " << i;
    // Route 3 is route 0 mirrored with a run-out put in before its last 30 segments, which hold
    // the lap line: longer, and mirrored before and after the run-out.
    ASSERT_EQ(load(2, 0), 0);
    curves = ints(TrackTables::segmentCurve);
    ASSERT_EQ(load(2, 3), 0);
    mirrored = ints(TrackTables::segmentCurve);
    constexpr size_t kEnd = 30;
    ASSERT_GT(mirrored.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        const size_t at = i < curves.size() - kEnd ? i : mirrored.size() - (curves.size() - i);
        EXPECT_EQ(mirrored[at], -curves[i]) << "segment " << i << " of route 0";
    }
}
