// The game's integer maths: conversions, rounded multiply and divide, cosine, tangent, the two
// arctangents, the square root and the random range, with Java's integer semantics at the
// edges (INT_MIN, shifts of 32 or more, zero divisors).

#include "classlib/util/Random.h"
#include "game/base/CoreMaths.h"
#include "game/base/Util.h"
#include "tests/runtime/RuntimeFixture.h"
#include "tools/builder/MathTables.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Copies the values in order into a runtime IntArray; SetUp uses it to install the cosine and
// square-root tables that the tested functions read.
IntArray* intArray(const std::vector<int32_t>& values)
{
    IntArray* array = IntArray::create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->set(static_cast<int32_t>(i), values[i]);
    return array;
}

// The angle of (x, y) in units of a turn / unitsPerTurn, from floating point.
double angleOf(double x, double y, double unitsPerTurn)
{
    // std::atan2 returns values in (-pi, pi]. Adding a full turn to negative results maps every
    // angle into [0, 2pi), as the game's angles are. For example, (1, -1) gives 7/8 of a turn,
    // which is 1792 of 2048 units.
    double a = std::atan2(y, x);
    if (a < 0)
        a += 2 * M_PI;
    // The turn fraction is scaled to the caller's unit. For example, (0, 1) is a quarter turn: 512
    // with 2048 units per turn, or 64 with 256.
    return a / (2 * M_PI) * unitsPerTurn;
}

}

// Each test gets freshly built tables and a generator seeded with 42, so the random sequences
// expected below are reproducible. Log lines are gathered in m_log so a test can check whether a
// call reported an exception.
class CoreMathsTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        CoreMaths::cosTable = intArray(tools::cosineTable(tools::kMinCosineEntries));
        CoreMaths::sqrtTable = intArray(tools::sqrtTable(tools::kSqrtEntries));
        CoreMaths::random = java_util_Random::create(42);
        // The sink captures this fixture, so TearDown must remove it before the fixture and m_log
        // are destroyed.
        tolv::setLogSink([this](const std::string& line) { m_log.push_back(line); });
    }

    void TearDown() override
    {
        tolv::setLogSink(nullptr);
        RuntimeTest::TearDown();
    }

    std::vector<std::string> m_log;
};

TEST_F(CoreMathsTest, ConstantsOfTheAngleBoundsAreComputed)
{
    // A turn is 2048 angle units, and fixed point has 12 fractional bits, so 1.0 is 4096.
    EXPECT_EQ(CoreMaths::angleQuarter, 512);
    EXPECT_EQ(CoreMaths::angleHalf, 1024);
    EXPECT_EQ(CoreMaths::angleThreeQuarters, 1536);
    EXPECT_EQ(CoreMaths::anglePeriod, 2048);
    EXPECT_EQ(CoreMaths::fixedOne, 4096);
    EXPECT_EQ(CoreMaths::fixedHalf, 2048);
}

TEST_F(CoreMathsTest, ConversionsAndRoundedArithmetic)
{
    struct Case {
        const char* name;
        int32_t actual;
        int32_t expected;
    };
    // All calls run while the array is built, before any comparison. Rounding adds a half and then
    // shifts arithmetically: -2048 + 2048 = 0 gives 0, and -2049 gives -1. For INT_MAX, adding
    // 2048 wraps to -2147481601, and shifting right by 12 floors that to -524288.
    const Case cases[] = {
        { "toFixed(3)", Util::toFixed(3), 12288 },
        { "toFixed(INT_MIN) wraps", Util::toFixed(INT_MIN), 0 },
        { "fromFixedRounded(2048)", Util::fromFixedRounded(2048), 1 },
        { "fromFixedRounded(2047)", Util::fromFixedRounded(2047), 0 },
        { "fromFixedRounded(-2048)", Util::fromFixedRounded(-2048), 0 },
        { "fromFixedRounded(-2049)", Util::fromFixedRounded(-2049), -1 },
        { "fromFixedRounded(INT_MAX) wraps", Util::fromFixedRounded(INT_MAX), -524288 },
        { "rescaleFixed(3, 8)", Util::rescaleFixed(3, 8), 48 },
        { "rescaleFixed(-48, 16)", Util::rescaleFixed(-48, 16), -3 },
        { "rescaleFixed(7, 12)", Util::rescaleFixed(7, 12), 7 },
        // Shifts of 32 or more: 0 to the left, the sign to the right.
        { "rescaleFixed(1, -20)", Util::rescaleFixed(1, -20), 0 },
        { "rescaleFixed(1, INT_MIN)", Util::rescaleFixed(1, INT_MIN), 0 },
        { "rescaleFixed(-5, 44)", Util::rescaleFixed(-5, 44), -1 },
        { "rescaleFixed(5, INT_MAX)", Util::rescaleFixed(5, INT_MAX), 0 },
        { "rescaleFixed(1, -19) keeps bit 31", Util::rescaleFixed(1, -19), INT_MIN },
        { "mulFixed(1.5, 2.5)", Util::mulFixed(6144, 10240), 15360 },
        { "mulFixed rounds halves up", CoreMaths::mulFixed(1, 2048), 1 },
        { "mulFixed(INT_MIN, INT_MIN) keeps the low 32 bits", CoreMaths::mulFixed(INT_MIN, INT_MIN), 0 },
        { "mulFixed(INT_MAX, 8192)", CoreMaths::mulFixed(INT_MAX, 8192), -2 },
        { "divFixed(1, 3)", Util::divFixed(1, 3), 1365 },
        { "divFixed(-1, 3)", Util::divFixed(-1, 3), -1365 },
        { "divFixed(2.0, 4.0)", CoreMaths::divFixed(8192, 16384), 2048 },
        { "divFixed(INT_MIN, -1) keeps the low 32 bits", CoreMaths::divFixed(INT_MIN, -1), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    EXPECT_TRUE(Util::sameSign(0, 5));
    EXPECT_TRUE(Util::sameSign(-1, INT_MIN));
    EXPECT_FALSE(Util::sameSign(0, -1));
    // None of the calls above may log, including the wrapping ones such as divFixed(INT_MIN, -1).
    EXPECT_TRUE(m_log.empty());
}

TEST_F(CoreMathsTest, DivisionByZeroIsReportedAndGivesZero)
{
    EXPECT_EQ(Util::divFixed(5, 0), 0);
    ASSERT_FALSE(m_log.empty());
    // rfind with position 0 finds the name only at the very start, so this checks that the first
    // log line begins with the exception's name.
    EXPECT_EQ(m_log.front().rfind("ArithmeticException", 0), 0u) << m_log.front();
}

TEST_F(CoreMathsTest, CosineSineAndTangentOverTheQuarterTable)
{
    IntArray* table = CoreMaths::cosTable;
    struct Case {
        const char* name;
        int32_t actual;
        int32_t expected;
    };
    // The quadrant cases reflect into the quarter table: 700 = 1024 - 324, 1300 = 1024 + 276, 1900
    // = 2048 - 148. INT_MAX mod 2048 is 2047, one unit short of a turn, so it reads entry 1. The
    // 45-degree tangent divides the same entry shifted by 12 by itself, which is 4096.
    const Case cases[] = {
        { "cos 0", CoreMaths::cosFixed(0), table->get(0) },
        { "cos 512", CoreMaths::cosFixed(512), table->get(512) },
        { "cos 1024", CoreMaths::cosFixed(1024), -table->get(0) },
        { "cos 700 (second quadrant)", CoreMaths::cosFixed(700), -table->get(324) },
        { "cos 1300 (third quadrant)", CoreMaths::cosFixed(1300), -table->get(276) },
        { "cos 1900 (fourth quadrant)", CoreMaths::cosFixed(1900), table->get(148) },
        { "cos -512", CoreMaths::cosFixed(-512), CoreMaths::cosFixed(512) },
        { "cos 2053", CoreMaths::cosFixed(2048 + 5), CoreMaths::cosFixed(5) },
        { "cos INT_MIN (its magnitude stays INT_MIN)", CoreMaths::cosFixed(INT_MIN), table->get(0) },
        { "cos INT_MAX", CoreMaths::cosFixed(INT_MAX), table->get(1) },
        { "sin 512", Util::sinFixed(512), table->get(0) },
        { "sin 0", Util::sinFixed(0), table->get(512) },
        { "sin INT_MIN wraps", Util::sinFixed(INT_MIN), CoreMaths::cosFixed(512) },
        { "cosScaled 180 degrees", Util::cosScaled(180), -4096 },
        { "sinScaled 90 degrees", Util::sinScaled(90), 4096 },
        { "tan 512", CoreMaths::tanFixed(512), 0x7FFFFFFF },
        { "tan 0", CoreMaths::tanFixed(0), 0 },
        { "tan 256 (45 degrees)", CoreMaths::tanFixed(256), (table->get(256) << 12) / table->get(256) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(CoreMathsTest, ArctangentByTable)
{
    // The arctangent table must not exist before the first call; the next assertion shows that
    // atan2Fixed builds it, with 4097 entries.
    ASSERT_EQ(CoreMaths::atanTable, nullptr);
    EXPECT_EQ(CoreMaths::atan2Fixed(1, 1), 256);
    ASSERT_NE(CoreMaths::atanTable, nullptr) << "built by the first call";
    EXPECT_EQ(CoreMaths::atanTable->count(), 4097);
    ASSERT_EQ(CoreMaths::atanTable->get(1), 0);
    struct Case {
        int32_t x, y, expected;
    };
    const Case cases[] = {
        { 1, 0, 0 }, { 0, 1, 512 }, { -1, 0, 1024 }, { 0, -1, 1536 }, { 0, 0, 0 },
        // An angle of a full turn, not 0, just below the x axis.
        { 4096, -1, 2048 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreMaths::atan2Fixed(c.x, c.y), c.expected) << c.x << "," << c.y;
    // Every octant, and coordinates whose 32-bit product 4096 y would wrap: the angle stays
    // within a few units of the true one and the table is never read outside.
    const int32_t values[] = { 1, 3, 700, 4096, 30000, 524288, 600000, 123456789, INT_MAX };
    for (int32_t a : values) {
        for (int32_t b : values) {
            for (int sx : { 1, -1 }) {
                for (int sy : { 1, -1 }) {
                    int32_t x = sx * a, y = sy * b;
                    int32_t angle = CoreMaths::atan2Fixed(x, y);
                    double expected = angleOf(x, y, 2048);
                    double error = std::fabs(angle - expected);
                    error = std::min(error, 2048 - error);
                    EXPECT_LE(error, 3.0) << x << "," << y << " gave " << angle;
                }
            }
        }
    }
    // INT_MIN has no positive 32-bit counterpart, yet these cases still land on the axes, and the
    // corner gives 1280, five eighths of a turn.
    EXPECT_EQ(CoreMaths::atan2Fixed(INT_MIN, 0), 1024);
    EXPECT_EQ(CoreMaths::atan2Fixed(0, INT_MIN), 1536);
    int32_t corner = CoreMaths::atan2Fixed(INT_MIN, INT_MIN);
    EXPECT_EQ(corner, 1280);
}

TEST_F(CoreMathsTest, ArctangentSearchAndFormula)
{
    EXPECT_EQ(CoreMaths::atanSearch(5, 0), 0);
    EXPECT_EQ(CoreMaths::atanSearch(-5, 0), 1024);
    EXPECT_EQ(CoreMaths::atanSearch(0, 5), 512);
    EXPECT_EQ(CoreMaths::atanSearch(0, -5), 1536);
    // No angle of the range has the tangent: the range's named bound.
    EXPECT_EQ(CoreMaths::findTanAngle(0, 512, INT_MAX), 512);
    EXPECT_EQ(CoreMaths::findTanAngle(1024, 1536, INT_MAX), 1536);
    EXPECT_EQ(CoreMaths::findTanAngle(0, 10, INT_MAX), 0);

    // x > 0 and a tiny negative y: 256, not 0.
    EXPECT_EQ(Util::atan2Angle256(1000, -1), 256);
    // On the 256-unit scale each quarter turn is 64, so the axes give 0, 64, 128 and 192.
    EXPECT_EQ(Util::atan2Angle256(0, 7), 64);
    EXPECT_EQ(Util::atan2Angle256(-7, 0), 128);
    EXPECT_EQ(Util::atan2Angle256(0, -7), 192);
    EXPECT_EQ(Util::atan2Angle256(0, 0), 0);
    for (auto [x, y] : { std::pair { 100, 37 }, { 37, 100 }, { -100, 37 }, { -37, -100 }, { 100, -37 }, { 50, 50 } }) {
        double expected = angleOf(x, y, 256);
        EXPECT_NEAR(Util::atan2Angle256(x, y), expected, 2.0) << x << "," << y;
    }
    // Large coordinates wrap as Java's ints do but never trap.
    Util::atan2Angle256(INT_MIN, INT_MAX);
    Util::atan2Angle256(1, INT_MAX);
    Util::atan2Angle256(-1, INT_MIN);
}

TEST_F(CoreMathsTest, SquareRootByRangeReduction)
{
    // Negative inputs, INT_MIN included, give 0.
    EXPECT_EQ(CoreMaths::sqrtFixed(-1), 0);
    EXPECT_EQ(CoreMaths::sqrtFixed(INT_MIN), 0);
    EXPECT_EQ(CoreMaths::sqrtFixed(0), 0);
    // The square root of 255 is about 15.97, and the result truncates to 15.
    EXPECT_EQ(CoreMaths::sqrtFixed(255), 15);
    for (int32_t v : { 256, 1000, 1023, 1024, 5000, 65535, 65536, 1 << 20, 123456789, 1 << 30, INT_MAX }) {
        double root = std::sqrt(static_cast<double>(v));
        // The tolerance grows with the root. For 1 << 20 the root is 1024, and the allowed error
        // is 1024/32 + 1 = 33.
        EXPECT_NEAR(CoreMaths::sqrtFixed(v), root, root / 32 + 1) << v;
    }
}

TEST_F(CoreMathsTest, RandomRangeFollowsTheGeneratorWithoutOverflow)
{
    java_util_Random* random = CoreMaths::random;
    // The raw seed is saved so the test can tell whether a call stepped the generator.
    int64_t seed = random->seed;
    EXPECT_EQ(CoreMaths::randomRange(5, 5), 5);
    EXPECT_EQ(random->seed, seed) << "equal bounds do not step the generator";
    // The first five ints of a generator seeded with 42 are -1170105035, 234785527,
    // -1360544799, 205897768, 1325939940: |r| mod 100.
    std::vector<int32_t> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(Util::randomRange(0, 100));
    // Each value is |r| mod 100. For example, |-1170105035| mod 100 = 35, and |-1360544799| mod
    // 100 = 99.
    EXPECT_EQ(got, (std::vector<int32_t> { 35, 27, 99, 68, 40 }));
    for (int i = 0; i < 200; ++i) {
        // With a second argument below the first, the results stay at or above min: (10, 5) gives
        // values from 10 to 14, and (7, 6) only 7. The (INT_MIN, INT_MAX) call must never return
        // INT_MAX.
        int32_t above = CoreMaths::randomRange(10, 5);
        EXPECT_TRUE(above >= 10 && above < 15) << above;
        int32_t wide = CoreMaths::randomRange(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
        EXPECT_EQ(CoreMaths::randomRange(7, 6), 7) << "a span of -1 leaves only min";
    }
    // A step whose 32 bits are INT_MIN: |r| is 2^31, so the result stays in range (2^31 mod 10
    // is 8; a 32-bit |r| would give -8).
    random->seed = 0x2162fae3352dLL;
    EXPECT_EQ(CoreMaths::randomRange(0, 10), 8);
    // A 48-bit generator's next int is the seed bits above the low 16. This checks that the
    // stepped seed holds 0x80000000 there, so the step did produce INT_MIN.
    EXPECT_EQ(random->seed, (int64_t(0x80000000LL) << 16) | 0x1234);
}
