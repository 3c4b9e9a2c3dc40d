// The race statistics pages: the bar chart's geometry, colours and growth (with flat bars where
// there is nothing to scale by), the rows' slide-in, count-up and jiggle, and turning the page.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/Career.h"
#include "game/frontend/StatsPages.h"

namespace {

class StatsPagesTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        StaticClass::pool()->set(tolv::sc::kSubPackSeparator, tolv::newString(std::u16string_view(u".")));
        StaticClass::pool()->set(tolv::sc::kGroupSpace, tolv::newString(std::u16string_view(u" ")));
        StaticClass::pool()->set(tolv::sc::kMinusSign, tolv::newString(std::u16string_view(u"-")));
        Career::initCareerTables();
        StatsPages::statsPage = 0;
        Career::pageAnimCounter = 0;
    }
    static void chartValues(std::initializer_list<int32_t> values)
    {
        auto* rows = static_cast<ObjectArray*>(Career::statsTable->get(0));
        int32_t r = 1;
        for (int32_t v : values)
            static_cast<IntArray*>(rows->get(r++))->set(1, v);
    }
    static void rowValue(int32_t page, int32_t row, int32_t value)
    {
        auto* rows = static_cast<ObjectArray*>(Career::statsTable->get(page));
        static_cast<IntArray*>(rows->get(row))->set(1, value);
    }
    void clear() { blankScreen(); }
    // The height of the bar whose left edge is x: its colour counted up from the chart's bottom.
    int32_t barHeight(int32_t x)
    {
        int32_t colour = pixel(x, 299);
        int32_t h = 0;
        while (h < 300 && pixel(x, 299 - h) == colour)
            ++h;
        return h;
    }
    static constexpr int32_t kBarLeft[4] = { 161, 247, 333, 419 };
};

}

TEST_F(StatsPagesTest, ChartBarsStandAtTheirPlacesWithMinimumAndMaximumColours)
{
    struct Case {
        std::initializer_list<int32_t> values;
        int32_t t;
        std::vector<int32_t> heights;
        std::vector<uint32_t> colours;
        const char* why;
    };
    const uint32_t mn = 0xFFFF009A, mx = 0xFFFFA200, mid = 0xFF8553C7;
    const Case cases[] = {
        { { 40, 10, 25, 40 }, 40, { 135, 45, 90, 135 }, { mx, mn, mid, mx }, "grown to value x 120 / max + 15" },
        { { 40, 10, 25, 40 }, 2, { 27, 27, 27, 27 }, { mx, mn, mid, mx }, "growing 6 pixels a frame" },
        { { 7, 7, 7, 7 }, 40, { 135, 135, 135, 135 }, { mn, mn, mn, mn }, "all equal: the minimum's colour" },
        { { 0, 0, 0, 0 }, 40, { 15, 15, 15, 15 }, { mn, mn, mn, mn }, "a maximum of 0: the minimum height" },
        { { -5, -10, -3, -8 }, 40, { 15, 15, 15, 15 }, { mid, mn, mx, mid }, "no value above 0: flat bars, none upside down" },
        { { 30, -30, 15, 0 }, 40, { 135, 15, 75, 15 }, { mx, mn, mid, mid }, "a negative value against a positive maximum" },
    };
    for (const Case& c : cases) {
        chartValues(c.values);
        Career::pageAnimCounter = c.t;
        clear();
        StatsPages::paintStatsChart();
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pixel(kBarLeft[i], 299), screen(c.colours[size_t(i)])) << c.why << ", bar " << i;
            EXPECT_EQ(pixel(kBarLeft[i] - 1, 299), screen(0xFF000000)) << c.why << ", left of bar " << i;
            EXPECT_EQ(barHeight(kBarLeft[i]), c.heights[size_t(i)]) << c.why << ", bar " << i;
            EXPECT_EQ(pixel(kBarLeft[i] + 62, 299), screen(0xFFFFFFFF)) << "the lit side face";
        }
    }
    // The base line: from x 153, 334 wide, 4 high.
    EXPECT_EQ(pixel(153, 301), screen(0xFF3F3F3F));
    EXPECT_EQ(pixel(486, 303), screen(0xFF3F3F3F));
    EXPECT_EQ(pixel(152, 301), screen(0xFF000000));
    EXPECT_EQ(pixel(487, 301), screen(0xFF000000));
    // Each bar shows its value at its top right.
    ASSERT_EQ(drawsOf("15").size(), 1u);
    EXPECT_EQ(drawsOf("15")[0].right(), kBarLeft[2] + 59);
    EXPECT_EQ(drawsOf("15")[0].y, 300 - 75 + 1);
}

TEST_F(StatsPagesTest, RowsSlideInThenCountUpOverTenFramesAndJiggleForThree)
{
    StatsPages::statsPage = 1;
    rowValue(1, 1, 250);
    rowValue(1, 4, 1234);
    struct Case {
        int32_t t;
        bool label;
        int32_t labelX;
        std::string value;
        int32_t valueX;
        int32_t valueY;
    };
    // Row 1 slides in from 200 pixels left of 53 over frames 2..8 and rests 5 further left
    // after; its value counts up from frame 9 on, the first frames shaken by the jiggle pairs
    // d = 1 (-4, -4) and d = 2 (-2, 0).
    const Case cases[] = {
        { 1, false, 0, "", 0, 0 },         { 2, true, -147, "", 0, 0 },       { 5, true, -47, "", 0, 0 },
        { 8, true, 53, "", 0, 0 },         { 9, true, 48, "25", 546, 176 },   { 10, true, 48, "50", 548, 180 },
        { 11, true, 48, "75", 550, 180 },  { 18, true, 48, "250", 550, 180 }, { 30, true, 48, "250", 550, 180 },
    };
    for (const Case& c : cases) {
        Career::pageAnimCounter = c.t;
        clear();
        StatsPages::paintStatsPage();
        // A label still left of the picture cannot be read from it.
        const std::vector<TextDraw> label = drawsOf("T140");
        ASSERT_EQ(label.size(), c.label && c.labelX >= 0 ? 1u : 0u) << "t " << c.t;
        if (c.label && c.labelX >= 0) {
            EXPECT_EQ(label[0].x, c.labelX) << "t " << c.t;
            EXPECT_EQ(label[0].y, 180);
        }
        if (!c.value.empty()) {
            // The next row's value, shaken up onto this row from frame 11, runs into it on the
            // picture: the value is the end of the text there.
            std::vector<TextDraw> value;
            for (const TextDraw& d : texts())
                if (d.text.size() >= c.value.size() && d.text.compare(d.text.size() - c.value.size(), c.value.size(), c.value) == 0)
                    value.push_back({ c.value, d.font, d.right() - kGlyphAdvance * static_cast<int32_t>(c.value.size()), d.y, d.slope });
            ASSERT_EQ(value.size(), 1u) << "t " << c.t;
            EXPECT_EQ(value[0].right(), c.valueX) << "t " << c.t;
            EXPECT_EQ(value[0].y, c.valueY) << "t " << c.t;
        }
        EXPECT_EQ(Career::pageAnimCounter, c.t + 1) << "the page clock advances";
    }
    Career::pageAnimCounter = 40;
    clear();
    StatsPages::paintStatsPage();
    EXPECT_EQ(drawsOf("123.4").size(), 1u) << "divisor 10: a decimal";
    EXPECT_FALSE(drawsOf("T162").empty()) << "the unit of row 4";
    EXPECT_EQ(drawsOf("T164").size(), 1u) << "the unit of row 5, the style trick turns";
    EXPECT_EQ(drawsOf("T161").size(), 2u) << "rows 2 and 3 in points";
}

TEST_F(StatsPagesTest, ArrowsTurnThePageWithinItsRangeAndRestartTheSlideIn)
{
    struct Case {
        int32_t page;
        int32_t x;
        int32_t y;
        int32_t expected;
    };
    const Case cases[] = {
        { 0, 600, 120, 1 }, { 3, 600, 120, 3 }, { 1, 30, 120, 0 }, { 0, 30, 120, 0 }, { 2, 1, 94, 1 },
        { 2, 0, 120, 2 },   { 2, 580, 120, 2 }, { 2, 639, 152, 3 }, { 2, 600, 153, 2 }, { 2, 30, 93, 2 },
    };
    for (const Case& c : cases) {
        StatsPages::statsPage = c.page;
        Career::pageAnimCounter = 20;
        release(c.x, c.y);
        StatsPages::paintStatsPage();
        noPointer();
        EXPECT_EQ(StatsPages::statsPage, c.expected) << c.x << "," << c.y << " on page " << c.page;
        EXPECT_EQ(Career::pageAnimCounter, c.expected != c.page ? 1 : 21) << c.x << "," << c.y;
    }
}
