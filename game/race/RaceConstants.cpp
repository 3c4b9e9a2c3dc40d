/*
 * Fills the constant statics of Game, Entity and Vantor once, converting each literal through the
 * race_units helpers, and steps the player's bank. Tables come from intTable. Vantor's fixed-speed
 * pairs are converted from its km/h pairs, so those must be assigned first. easeBank updates
 * Entity's mutable bank statics from Game's bank limits and Entity::bankLimit, so both
 * initialisers must run before it.
 */
#include "game/race/RaceConstants.h"

#include "game/race/RaceMaths.h"

#include "runtime/StaticClass.h"

#include <initializer_list>

using race_units::deg;
using race_units::fixed;
using race_units::kmh;
using race_units::ms;

namespace {

// Builds an IntArray holding the values in order; returns nullptr when the array cannot be
// created, and callers store that as is.
IntArray* intTable(std::initializer_list<int32_t> values)
{
    IntArray* table = IntArray::create(static_cast<int32_t>(values.size()));
    if (!table)
        return nullptr;
    int32_t i = 0;
    for (int32_t v : values)
        table->set(i++, v);
    return table;
}

// A pair of km/h values in fixed metres per second.
IntArray* convertedPair(IntArray* kmhPair)
{
    IntArray* pair = IntArray::create(2);
    // Reads exactly two entries of the source and converts each with kmh; a null source leaves the
    // new pair unfilled. For example, 28 km/h becomes 28 × 40960 / 36 = 31857.
    if (!pair || !kmhPair)
        return pair;
    for (int32_t i = 0; i < 2; ++i)
        pair->set(i, kmh(kmhPair->get(i)));
    return pair;
}

}

void Game::staticInit()
{
    seqA = intTable({ 1, 3, 2, 5, 3, 7, 4 });
    seqB = intTable({ 1, 2, 1, 2, 1, 2, 1 });
    time4s = ms(4000);
    rowSpan = 14 * 256;
    speed70 = kmh(70);
    speed45 = kmh(45);
    speed75 = kmh(75);
    tableA = intTable({ 700, 800, 800, 700, 900 });
    tableB = intTable({ 80, 80, 80, 80, 100 });
    time4sB = ms(4000);
    fixed10 = fixed(10);
    fixed2 = fixed(2);
    forcedSpeed = kmh(400);
    softSpeedCap = kmh(230);
    time600ms = ms(600);
    time400ms = ms(400);
    time200ms = ms(200);
    time100ms = ms(100);
    fixed4 = fixed(4);
    fixed1 = fixed(1);
    time1500ms = ms(1500);
    time600msB = ms(600);
    time600msC = ms(600);
    // Evaluates to 6144 + 10240 + 1 + 2457 = 18842, because the shifted term is 3 × 2457 = 7371
    // shifted right by 12.
    timeSum = ms(1500) + ms(2500) + ((3 * ms(600)) >> 12) + ms(600);
    cameraEaseTime = ms(1500);
    fallShakeTime = ms(400);
    time600msD = ms(600);
    time700ms = ms(700);
    time300ms = ms(300);
    // 0.3 in fixed point, truncated: 122880 / 100 = 1228.
    fixed0p3 = 4096 * 30 / 100;
    fixed130 = fixed(130);
    scaleNumerator = 300;
    focalStart = 160;
    cameraDistanceBase = 180;
    fixed60 = fixed(60);
    fixed40 = fixed(40);
    fixed5 = fixed(5);
    bankRateFast = fixed(60);
    fixed45 = fixed(45);
    fixed25 = fixed(25);
    bankRateSlow = fixed(35);
    three = 3;
    time200msB = ms(200);
    time400msB = ms(400);
    fixed7 = fixed(7);
    fixed13 = fixed(13);
    fixed20 = fixed(20);
    fixed10B = fixed(10);
    // 20.0 plus a raw 2000, that is 81920 + 2000 = 83920.
    fixed20Plus = fixed(20) + 2000;
    recoverValue = ms(200);
    time5s = ms(5000);
    fixed2B = fixed(2);
    speed200 = kmh(200);
    hardFallSpeed = kmh(20);
    time1s = ms(1000);
    time10s = ms(10000);
    countdownStepTime = ms(1000);
    respawnDelay = ms(200);
    overlayZoomTime = ms(500);
    overlayFadeTime = ms(250);
    overlayEchoDelay = ms(200);
    overlayScaleStart = fixed(2);
    overlayScaleEnd = fixed(1);
}

void Entity::staticInit()
{
    // 45 degrees = 45 × 4096 / 360 = 512; easeBank clamps bankAngleUnits to ±512.
    bankLimit = deg(45);
    curveUnit = deg(26);
    curveSpeedUnit = kmh(150);
    accelRate = 200 * 16;
    time12s = ms(12000);
    speed50 = kmh(50);
    speed5 = kmh(5);
    speed40 = kmh(40);
    eighty = 80;
    fiftyFive = 55;
    seven = 7;
    opponentLateralDamping = 210;
    lateralGain = 100;
    carveTime = 2000;
    carveLean = 3;
    tableC = intTable({ 30, 25, 20, 15, 10 });
    time1500ms = ms(1500);
    // Sets all five entries to 2457.
    for (auto& time : times600ms)
        time = ms(600);
    time500ms = ms(500);
    time500msB = ms(500);
    time200ms = ms(200);
    time1s = ms(1000);
    time700ms = ms(700);
    longFallTime = ms(3000);
    fallTime = ms(1500);
    // These four are derived from the 1.5 s value 6144: 6144 × 7 / 8 = 5376, 6144 / 2 = 3072, 6144
    // × 5 / 6 = 5120, and half of that, 2560.
    time1312ms = ms(1500) * 7 / 8;
    time750ms = ms(1500) / 2;
    time500msC = ms(500);
    time1250ms = ms(1500) * 5 / 6;
    time625ms = ms(1500) * 5 / 6 / 2;
    stateTime = ms(200);
    time3s = ms(3000);
    time2s = ms(2000);
    time1sB = ms(1000);
    time10s = ms(10000);
    speed120 = kmh(120);
    speed50B = kmh(50);
    speed70 = kmh(70);
    followTime = ms(1200);
    blinkTimeStraight = ms(300);
    blinkTimeLeanOne = ms(200);
    blinkTimeLean = ms(100);
    time400ms = ms(400);
    speed30 = kmh(30);
    speed200 = kmh(200);
    rowSpan = 14 * 256;
    time2sB = ms(2000);
    time800ms = ms(800);
    time300ms = ms(300);
    time75ms = ms(75);
    time400msB = ms(400);
    fixed3 = fixed(3);
    half = 4096 / 2;
    halfB = 4096 / 2;
    fixed4 = fixed(4);
    speed500 = kmh(500);
    speed80 = kmh(80);
    // The cast keeps the 32-bit pattern as a negative int32_t, so the colour fits the int table.
    const int32_t grey = static_cast<int32_t>(0xFFDDDDDDu);
    greyColours = intTable({ grey, grey, grey, grey, grey, grey });
}

void Vantor::staticInit()
{
    pullBackMin = 0;
    pullBackMax = 70;
    maxCarveAngle = 55;
    switchSpeedKmh = intTable({ 28, 40 });
    carveSpeedLowKmh = intTable({ 8, 12 });
    carveSpeedHighKmh = intTable({ 22, 26 });
    turnRateHighDeg = intTable({ 45, 60 });
    turnRateLowDeg = intTable({ 30, 40 });
    turnPercentStraight = intTable({ 102, 108 });
    turnPercentCarved = intTable({ 90, 95 });
    turnReturnAccelDeg = intTable({ 70, 80 });
    tuckLowKmh = 7;
    tuckHighKmh = 8;
    brakeLowKmh = 6;
    brakeHighKmh = 8;
    tuckLowChargingKmh = 8;
    tuckHighChargingKmh = 9;
    maxCarveAngleFixed = fixed(55);
    // Must follow the km/h assignments above, because convertedPair reads those tables at this
    // point.
    switchSpeed = convertedPair(switchSpeedKmh);
    carveSpeedLow = convertedPair(carveSpeedLowKmh);
    carveSpeedHigh = convertedPair(carveSpeedHighKmh);
}

void Entity::easeBank(int32_t dt, int32_t turnAngle, bool steering, int32_t wallPushLeft, int32_t wallPushRight)
{
    using namespace race_maths;
    // Steering picks the slower rate of 35.0, otherwise 60.0; a settled bank decays at half this
    // rate.
    bankRate = steering ? Game::bankRateSlow.get() : Game::bankRateFast.get();
    const bool turning = bankAngle != turnAngle;
    if (!turning) {
        // With the bank settled, its speed decays only while above 5.0 and is not clamped, so one
        // step can take it just below.
        if (bankSpeed > Game::fixed5)
            bankSpeed -= mulFixed(dt, bankRate / 2);
    } else {
        // Turns deeper than 21.0 speed the bank up and shallower ones slow it; the speed is then
        // kept within 5.0 and 45.0 while steering, or 60.0 otherwise.
        if (absInt(turnAngle) > toFixed(21))
            bankSpeed += mulFixed(dt, bankRate);
        else
            bankSpeed -= mulFixed(dt, bankRate);
        bankSpeed = clampInt(bankSpeed, Game::fixed5, steering ? Game::fixed45 : Game::fixed60);
        // The step toward the turn angle uses the bank speed capped at 40.0, or at 25.0 while
        // steering.
        int32_t rate = bankSpeed < Game::fixed40 ? bankSpeed.get() : Game::fixed40.get();
        if (steering)
            rate = bankSpeed < Game::fixed25 ? bankSpeed.get() : Game::fixed25.get();
        bankAngle = toward(bankAngle, turnAngle, mulFixed(dt, rate));
    }
    // A left push caps the bank from above and a right push caps it from below at its negative;
    // when the left push applies, the right is not checked.
    if (wallPushLeft != 0 && wallPushLeft < bankAngle)
        bankAngle = wallPushLeft;
    else if (wallPushRight != 0 && wallPushRight < -bankAngle)
        bankAngle = -wallPushRight;
    // Traced for a bank of 30.0 (122880): the whole part is 30, times 2048 is 61440, and over 360
    // gives 170 units; bankDegrees becomes -30.
    if (turning)
        bankAngleUnits = clampInt(tolv::jdiv(tolv::jshl(tolv::jshr(bankAngle, 12), 11), 360), -bankLimit, bankLimit);
    bankDegrees = -clampInt(tolv::jshr(bankAngle, 12), -120, 120);
}
