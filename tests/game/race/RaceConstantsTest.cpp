// The constant classes against their converted literals: every value of Game, Entity and Vantor
// as the static initialisers leave it (km/h x 4096 x 10 / 36, ms x 4096 / 1000, x.0 x 4096,
// x deg x 4096 / 360, all truncated).

#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "tests/game/race/RaceFixture.h"

#include <vector>

namespace {

// One checked constant: the name is used only in the failure message, and the pointer lets one
// loop read every member through its get().
struct Row {
    const char* name;
    // Points at the static itself rather than holding a copy, so the test reads whatever value the
    // initialiser left in place.
    tolv::Static<int32_t>* value;
    int32_t expected;
};

// Copies a managed int array into a std::vector so that EXPECT_EQ can compare it with a literal
// list and print both sides when they differ.
std::vector<int32_t> valuesOf(IntArray* a)
{
    std::vector<int32_t> out;
    // A null array stops the loop at once and gives an empty vector, so a missing table fails its
    // comparison instead of crashing the test.
    for (int32_t i = 0; a && i < a->count(); ++i)
        out.push_back(a->get(i));
    return out;
}

}

using RaceConstantsTest = RaceTest;

// Each expected number is the literal after conversion and truncation toward zero, e.g. speed70 is
// 70 x 4096 x 10 / 36 = 79644.4, kept as 79644, and time600ms is 600 x 4096 / 1000 = 2457.6, kept
// as 2457.
TEST_F(RaceConstantsTest, GameValuesAreTheConvertedLiterals)
{
    const Row rows[] = {
        { "time4s", &Game::time4s, 16384 },
        { "rowSpan", &Game::rowSpan, 3584 },
        { "speed70", &Game::speed70, 79644 },
        { "speed45", &Game::speed45, 51200 },
        { "speed75", &Game::speed75, 85333 },
        { "time4sB", &Game::time4sB, 16384 },
        { "fixed10", &Game::fixed10, 40960 },
        { "fixed2", &Game::fixed2, 8192 },
        { "forcedSpeed", &Game::forcedSpeed, 455111 },
        { "softSpeedCap", &Game::softSpeedCap, 261688 },
        { "time600ms", &Game::time600ms, 2457 },
        { "time400ms", &Game::time400ms, 1638 },
        { "time200ms", &Game::time200ms, 819 },
        { "time100ms", &Game::time100ms, 409 },
        { "fixed4", &Game::fixed4, 16384 },
        { "fixed1", &Game::fixed1, 4096 },
        { "time1500ms", &Game::time1500ms, 6144 },
        { "time600msB", &Game::time600msB, 2457 },
        { "time600msC", &Game::time600msC, 2457 },
        // 6144 + 10240 + ((3 x 2457) >> 12 = 1) + 2457.
        { "timeSum", &Game::timeSum, 18842 },
        { "cameraEaseTime", &Game::cameraEaseTime, 6144 },
        { "fallShakeTime", &Game::fallShakeTime, 1638 },
        { "time600msD", &Game::time600msD, 2457 },
        { "time700ms", &Game::time700ms, 2867 },
        { "time300ms", &Game::time300ms, 1228 },
        { "fixed0p3", &Game::fixed0p3, 1228 },
        { "fixed130", &Game::fixed130, 532480 },
        { "scaleNumerator", &Game::scaleNumerator, 300 },
        { "focalStart", &Game::focalStart, 160 },
        { "cameraDistanceBase", &Game::cameraDistanceBase, 180 },
        { "fixed60", &Game::fixed60, 245760 },
        { "fixed40", &Game::fixed40, 163840 },
        { "fixed5", &Game::fixed5, 20480 },
        { "bankRateFast", &Game::bankRateFast, 245760 },
        { "fixed45", &Game::fixed45, 184320 },
        { "fixed25", &Game::fixed25, 102400 },
        { "bankRateSlow", &Game::bankRateSlow, 143360 },
        { "three", &Game::three, 3 },
        { "time200msB", &Game::time200msB, 819 },
        { "time400msB", &Game::time400msB, 1638 },
        { "fixed7", &Game::fixed7, 28672 },
        { "fixed13", &Game::fixed13, 53248 },
        { "fixed20", &Game::fixed20, 81920 },
        { "fixed10B", &Game::fixed10B, 40960 },
        { "fixed20Plus", &Game::fixed20Plus, 83920 },
        { "recoverValue", &Game::recoverValue, 819 },
        { "time5s", &Game::time5s, 20480 },
        { "fixed2B", &Game::fixed2B, 8192 },
        { "speed200", &Game::speed200, 227555 },
        { "hardFallSpeed", &Game::hardFallSpeed, 22755 },
        { "time1s", &Game::time1s, 4096 },
        { "time10s", &Game::time10s, 40960 },
    };
    // Every row is checked even after a mismatch, because EXPECT_EQ does not stop the test; the
    // streamed name tells which constant failed.
    for (const Row& row : rows)
        EXPECT_EQ(row.value->get(), row.expected) << "Game::" << row.name;
    // Comparing whole vectors checks the length as well as the order, so an array with an extra or
    // missing entry fails.
    EXPECT_EQ(valuesOf(Game::seqA), (std::vector<int32_t> { 1, 3, 2, 5, 3, 7, 4 }));
    EXPECT_EQ(valuesOf(Game::seqB), (std::vector<int32_t> { 1, 2, 1, 2, 1, 2, 1 }));
    // These tables hold plain integers with no fixed-point conversion, unlike the scalar rows
    // above.
    EXPECT_EQ(valuesOf(Game::tableA), (std::vector<int32_t> { 700, 800, 800, 700, 900 }));
    EXPECT_EQ(valuesOf(Game::tableB), (std::vector<int32_t> { 80, 80, 80, 80, 100 }));
}

// Uses the same conversions as Game, e.g. speed5 is 5 x 40960 / 36 = 5688.9, kept as 5688, and
// half is 0.5 x 4096 = 2048.
TEST_F(RaceConstantsTest, EntityValuesAreTheConvertedLiterals)
{
    // The five times600ms rows point at separate elements of one array, so each element is checked
    // against 2457 on its own.
    const Row rows[] = {
        { "bankLimit", &Entity::bankLimit, 512 },
        { "curveUnit", &Entity::curveUnit, 295 },
        { "curveSpeedUnit", &Entity::curveSpeedUnit, 170666 },
        { "accelRate", &Entity::accelRate, 3200 },
        { "time12s", &Entity::time12s, 49152 },
        { "speed50", &Entity::speed50, 56888 },
        { "speed5", &Entity::speed5, 5688 },
        { "speed40", &Entity::speed40, 45511 },
        { "eighty", &Entity::eighty, 80 },
        { "fiftyFive", &Entity::fiftyFive, 55 },
        { "seven", &Entity::seven, 7 },
        { "opponentLateralDamping", &Entity::opponentLateralDamping, 210 },
        { "lateralGain", &Entity::lateralGain, 100 },
        { "carveTime", &Entity::carveTime, 2000 },
        { "carveLean", &Entity::carveLean, 3 },
        { "time1500ms", &Entity::time1500ms, 6144 },
        { "times600ms[0]", &Entity::times600ms[0], 2457 },
        { "times600ms[1]", &Entity::times600ms[1], 2457 },
        { "times600ms[2]", &Entity::times600ms[2], 2457 },
        { "times600ms[3]", &Entity::times600ms[3], 2457 },
        { "times600ms[4]", &Entity::times600ms[4], 2457 },
        { "time500ms", &Entity::time500ms, 2048 },
        { "time500msB", &Entity::time500msB, 2048 },
        { "time200ms", &Entity::time200ms, 819 },
        { "time1s", &Entity::time1s, 4096 },
        { "time700ms", &Entity::time700ms, 2867 },
        { "longFallTime", &Entity::longFallTime, 12288 },
        { "fallTime", &Entity::fallTime, 6144 },
        { "time1312ms", &Entity::time1312ms, 5376 },
        { "time750ms", &Entity::time750ms, 3072 },
        { "time500msC", &Entity::time500msC, 2048 },
        { "time1250ms", &Entity::time1250ms, 5120 },
        { "time625ms", &Entity::time625ms, 2560 },
        { "stateTime", &Entity::stateTime, 819 },
        { "time3s", &Entity::time3s, 12288 },
        { "time2s", &Entity::time2s, 8192 },
        { "time1sB", &Entity::time1sB, 4096 },
        { "time10s", &Entity::time10s, 40960 },
        { "speed120", &Entity::speed120, 136533 },
        { "speed50B", &Entity::speed50B, 56888 },
        { "speed70", &Entity::speed70, 79644 },
        { "followTime", &Entity::followTime, 4915 },
        { "blinkTimeStraight", &Entity::blinkTimeStraight, 1228 },
        { "blinkTimeLeanOne", &Entity::blinkTimeLeanOne, 819 },
        { "blinkTimeLean", &Entity::blinkTimeLean, 409 },
        { "time400ms", &Entity::time400ms, 1638 },
        { "speed30", &Entity::speed30, 34133 },
        { "speed200", &Entity::speed200, 227555 },
        { "rowSpan", &Entity::rowSpan, 3584 },
        { "time2sB", &Entity::time2sB, 8192 },
        { "time800ms", &Entity::time800ms, 3276 },
        { "time300ms", &Entity::time300ms, 1228 },
        { "time75ms", &Entity::time75ms, 307 },
        { "time400msB", &Entity::time400msB, 1638 },
        { "fixed3", &Entity::fixed3, 12288 },
        { "half", &Entity::half, 2048 },
        { "halfB", &Entity::halfB, 2048 },
        { "fixed4", &Entity::fixed4, 16384 },
        { "speed500", &Entity::speed500, 568888 },
        { "speed80", &Entity::speed80, 91022 },
    };
    // Checks each Entity row by the same rule as the Game loop; failure messages carry the
    // "Entity::" prefix.
    for (const Row& row : rows)
        EXPECT_EQ(row.value->get(), row.expected) << "Entity::" << row.name;
    EXPECT_EQ(valuesOf(Entity::tableC), (std::vector<int32_t> { 30, 25, 20, 15, 10 }));
    // The unsigned literal is cast to int32_t so that its bit pattern matches the signed entries
    // that an IntArray returns; the value is negative as an int32_t.
    const int32_t grey = static_cast<int32_t>(0xFFDDDDDDu);
    // Parentheses build six copies of grey; braces would build a two-element list of 6 and grey.
    EXPECT_EQ(valuesOf(Entity::greyColours), (std::vector<int32_t>(6, grey)));
}

// Vantor keeps each setting twice, once in the km/h or degree units it is written in and once
// converted, and this test checks both forms.
TEST_F(RaceConstantsTest, VantorValuesAndTheirConversions)
{
    // The km/h and degree rows are unconverted small integers; only maxCarveAngleFixed is scaled,
    // 55 x 4096 = 225280.
    const Row rows[] = {
        { "pullBackMin", &Vantor::pullBackMin, 0 },
        { "pullBackMax", &Vantor::pullBackMax, 70 },
        { "maxCarveAngle", &Vantor::maxCarveAngle, 55 },
        { "tuckLowKmh", &Vantor::tuckLowKmh, 7 },
        { "tuckHighKmh", &Vantor::tuckHighKmh, 8 },
        { "brakeLowKmh", &Vantor::brakeLowKmh, 6 },
        { "brakeHighKmh", &Vantor::brakeHighKmh, 8 },
        { "tuckLowChargingKmh", &Vantor::tuckLowChargingKmh, 8 },
        { "tuckHighChargingKmh", &Vantor::tuckHighChargingKmh, 9 },
        { "maxCarveAngleFixed", &Vantor::maxCarveAngleFixed, 225280 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value->get(), row.expected) << "Vantor::" << row.name;
    // Each pair holds two entries, one per setting of the same quantity, in the order the arrays
    // store them.
    EXPECT_EQ(valuesOf(Vantor::switchSpeedKmh), (std::vector<int32_t> { 28, 40 }));
    EXPECT_EQ(valuesOf(Vantor::carveSpeedLowKmh), (std::vector<int32_t> { 8, 12 }));
    EXPECT_EQ(valuesOf(Vantor::carveSpeedHighKmh), (std::vector<int32_t> { 22, 26 }));
    EXPECT_EQ(valuesOf(Vantor::turnRateHighDeg), (std::vector<int32_t> { 45, 60 }));
    EXPECT_EQ(valuesOf(Vantor::turnRateLowDeg), (std::vector<int32_t> { 30, 40 }));
    EXPECT_EQ(valuesOf(Vantor::turnPercentStraight), (std::vector<int32_t> { 102, 108 }));
    EXPECT_EQ(valuesOf(Vantor::turnPercentCarved), (std::vector<int32_t> { 90, 95 }));
    EXPECT_EQ(valuesOf(Vantor::turnReturnAccelDeg), (std::vector<int32_t> { 70, 80 }));
    // The converted arrays must match the km/h arrays above, e.g. switchSpeed[0] is 28 x 40960 /
    // 36 = 31857.7, kept as 31857, and switchSpeed[1] is 40 km/h giving 45511.
    EXPECT_EQ(valuesOf(Vantor::switchSpeed), (std::vector<int32_t> { 31857, 45511 }));
    // 8 km/h gives 9102.2 and 12 km/h gives 13653.3, each truncated.
    EXPECT_EQ(valuesOf(Vantor::carveSpeedLow), (std::vector<int32_t> { 9102, 13653 }));
    // 22 km/h gives 25031.1 and 26 km/h gives 29582.2, each truncated.
    EXPECT_EQ(valuesOf(Vantor::carveSpeedHigh), (std::vector<int32_t> { 25031, 29582 }));
}

// These statics are plain integers rather than Static wrappers, so they are compared directly with
// no get().
TEST_F(RaceConstantsTest, RaceStaticsStartValues)
{
    // The expectation is written as a product so that it reads as 30.0 in fixed point (122880).
    EXPECT_EQ(RaceStatics::slopeRangeUp, 30 * 4096);
    EXPECT_EQ(RaceStatics::slopeRangeDown, 30 * 4096);
    EXPECT_EQ(RaceStatics::gravityUp, 20 * 4096);
    // Downward gravity starts at half the upward value, 10.0 against 20.0.
    EXPECT_EQ(RaceStatics::gravityDown, 10 * 4096);
    // The riding mode starts at 0.
    EXPECT_EQ(RaceStatics::ridingMode, 0);
}
