#include "game/render/Particles.h"

#include <algorithm>

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceStatics.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceOverlays.h"
#include "game/machine/RaceStates.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/base/GameState.h"
#include "game/race/cEntity.h"

using render::at;
using render::jdiv;
using render::jrem;

namespace {

constexpr int32_t kOne = 4096;
constexpr int32_t kSpeedLines = 5;
constexpr int32_t kFastKmh = 110;
constexpr int32_t kStreakStillKmh = 51;

int32_t weatherMode() { return SceneSelection::weatherOn; }

// |r| as Java's Math.abs: the most negative int stays negative.
int32_t javaAbs(int32_t r) { return r < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r; }

int32_t nextInt()
{
    java_util_Random* random = Particles::effectsRandom;
    return random ? random->nextInt() : 0;
}

// The particle size of ring row r: 4 near, 1 far.
int32_t particleSize(int32_t r)
{
    if (r < 2)
        return 4;
    if (r < 4)
        return 3;
    if (r < 6)
        return 2;
    return 1;
}

bool weatherReady()
{
    return SceneLayerStatics::weatherColour && SceneLayerStatics::weatherDriftX && SceneLayerStatics::weatherFall && SceneLayerStatics::weatherX && SceneLayerStatics::weatherY;
}

}

int32_t Particles::effectRandomRange(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    const int64_t span = static_cast<int64_t>(max) - min;
    const int64_t r = nextInt();
    return static_cast<int32_t>(min + (r < 0 ? -r : r) % span);
}

int32_t Particles::weatherSlot(int32_t r, int32_t j) { return jrem((SceneLayerStatics::weatherRowBase + r) * 10, 135) + j; }

int32_t Particles::weatherRowCount() { return std::min(kRowParticles, jdiv(SceneLayerStatics::weatherDensity * kRowParticles, 4)); }

void Particles::allocParticles()
{
    if (!effectsRandom)
        effectsRandom = java_util_Random::create();
    SceneLayerStatics::weatherColour = ByteArray::create(kWeatherSlots);
    SceneLayerStatics::weatherDriftX = ByteArray::create(kWeatherSlots);
    SceneLayerStatics::weatherFall = ByteArray::create(kWeatherSlots);
    SceneLayerStatics::weatherX = IntArray::create(kWeatherSlots);
    SceneLayerStatics::weatherY = IntArray::create(kWeatherSlots);
    if (!SceneLayerStatics::speedLines)
        SceneLayerStatics::speedLines = IntArray::create(2 * kSpeedLines);
    initWeather();
}

void Particles::initWeather()
{
    if (weatherMode() == kModeNone)
        return;
    SceneLayerStatics::weatherSegment = RenderStatics::cameraSegment.get();
    SceneLayerStatics::weatherLastSegment = RenderStatics::cameraSegment.get();
    SceneLayerStatics::weatherRowBase = 0;
    SceneLayerStatics::weatherDensity = 2;
    for (int32_t r = 0; r < kWeatherRows; ++r)
        respawnWeatherRow(r);
}

void Particles::spawnWeatherParticle(int32_t slot)
{
    if (!weatherReady() || slot < 0 || slot >= SceneLayerStatics::weatherX->count())
        return;
    const int32_t mode = weatherMode();
    if (mode == kModeFlakes) {
        SceneLayerStatics::weatherX->set(slot, effectRandomRange(-400, 400));
        SceneLayerStatics::weatherY->set(slot, effectRandomRange(200, 1000));
        int32_t drift = effectRandomRange(1, 3);
        if (effectRandomRange(0, 2) != 1)
            drift = -drift;
        SceneLayerStatics::weatherDriftX->set(slot, static_cast<int8_t>(drift));
        SceneLayerStatics::weatherFall->set(slot, static_cast<int8_t>(-1));
        ObjectArray* rows = GameTables::weatherColours;
        auto* row0 = rows && rows->count() > 0 ? static_cast<IntArray*>(rows->get(0)) : nullptr;
        const int32_t n = row0 ? row0->count() : 0;
        SceneLayerStatics::weatherColour->set(slot, static_cast<int8_t>(effectRandomRange(0, n - 1)));
    } else if (mode == kModeStreaks) {
        SceneLayerStatics::weatherX->set(slot, effectRandomRange(-800, 800));
        SceneLayerStatics::weatherY->set(slot, effectRandomRange(700, 1400));
        SceneLayerStatics::weatherDriftX->set(slot, static_cast<int8_t>(effectRandomRange(-3, -1)));
        SceneLayerStatics::weatherFall->set(slot, static_cast<int8_t>(effectRandomRange(20, 25)));
        IntArray* colours = GameTables::weatherGreys;
        const int32_t n = colours ? colours->count() : 0;
        SceneLayerStatics::weatherColour->set(slot, static_cast<int8_t>(effectRandomRange(0, n - 1)));
    }
}

void Particles::respawnWeatherRow(int32_t r)
{
    const int32_t n = weatherRowCount();
    for (int32_t j = 0; j < n; ++j)
        spawnWeatherParticle(weatherSlot(r, j));
}

void Particles::paintWeather(bool animate)
{
    const int32_t mode = weatherMode();
    if (mode == kModeNone || SceneLayerStatics::weatherDensity == 0 || !weatherReady() || !RenderStatics::rowScale)
        return;
    cEntity* player = render::playerEntity();
    if (player && at(TrackTables::segmentMarked.get(), player->segment) != 0)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RaceOverlays::resetClip();
    SceneLayerStatics::weatherSegment = RenderStatics::cameraSegment.get();
    if (SceneLayerStatics::weatherSegment != SceneLayerStatics::weatherLastSegment) {
        SceneLayerStatics::weatherRowBase = jrem(SceneLayerStatics::weatherRowBase + 1, kWeatherRows);
        SceneLayerStatics::weatherLastSegment = SceneLayerStatics::weatherSegment.get();
        respawnWeatherRow(kWeatherRows - 1);
    }
    const int32_t n = weatherRowCount();
    const int32_t kmh = render::playerKmh();
    IntArray* wx = SceneLayerStatics::weatherX;
    IntArray* wy = SceneLayerStatics::weatherY;
    for (int32_t r = 0; r < kWeatherRows; ++r) {
        const int32_t s = particleSize(r);
        RaceOverlays::resetClip();
        const int32_t rowY = RenderStatics::rowY->get(r), scale = RenderStatics::rowScale->get(r), rowScreenX = RenderStatics::rowScreenX->get(r);
        for (int32_t j = 0; j < kRowParticles; ++j) {
            const int32_t i = weatherSlot(r, j);
            int32_t sx = RenderStatics::kCentreX + ((wx->get(i) * scale + rowScreenX) >> 12);
            if (wy->get(i) < 0 || sx < 0 || sx > RenderStatics::kScreenWidth) {
                if (j >= n)
                    continue;
                spawnWeatherParticle(i);
                sx = RenderStatics::kCentreX + ((wx->get(i) * scale + rowScreenX) >> 12);
            }
            const int32_t sy = RenderStatics::horizonY - (((wy->get(i) + RenderStatics::cameraLift + rowY) * scale) >> 12);
            if (animate) {
                const int32_t step = GameState::frameTick >> 3;
                int32_t dy = (SceneLayerStatics::weatherFall->get(i) * step) >> 12;
                if (kmh > kFastKmh)
                    dy *= 10;
                if (!(mode == kModeStreaks && kmh >= kStreakStillKmh))
                    wx->set(i, wx->get(i) + ((SceneLayerStatics::weatherDriftX->get(i) * step) >> 12));
                wy->set(i, wy->get(i) + dy);
            }
            if (sx == RenderStatics::kCentreX || sy == RenderStatics::horizonY || sx < 0 || sx > RenderStatics::kScreenWidth || sy < 0 || sy > RenderStatics::kScreenHeight)
                continue;
            const int32_t colour = SceneLayerStatics::weatherColour->get(i);
            if (mode == kModeFlakes) {
                ObjectArray* rows = GameTables::weatherColours;
                const int32_t variant = SceneSelection::lightingVariant;
                auto* row = rows && variant >= 0 && variant < rows->count() ? static_cast<IntArray*>(rows->get(variant)) : nullptr;
                RenderDraw::setColor(g, at(row, colour));
                RenderDraw::fillRect(g, sx, sy, s, s);
            } else if (mode == kModeStreaks) {
                RenderDraw::setColor(g, at(GameTables::weatherGreys.get(), colour));
                RenderDraw::drawLine(g, sx, sy, sx - s, sy + s + 2);
            }
        }
    }
}

void Particles::freeWeatherArrays()
{
    SceneLayerStatics::weatherColour = nullptr;
    SceneLayerStatics::weatherDriftX = nullptr;
    SceneLayerStatics::weatherFall = nullptr;
    SceneLayerStatics::weatherX = nullptr;
    SceneLayerStatics::weatherY = nullptr;
}

void Particles::initSprayArrays()
{
    RaceStatics::sprayArc = 0;
    RaceStatics::sprayDone = 0;
    RaceStatics::sprayLong = 0;
    RaceStatics::sprayJump = 0;
    if (!effectsRandom)
        effectsRandom = java_util_Random::create();
    SceneLayerStatics::sprayActive = BoolArray::create(1);
    SceneLayerStatics::sprayX = ShortArray::create(1);
    SceneLayerStatics::sprayY = ShortArray::create(1);
    SceneLayerStatics::sprayAge = ByteArray::create(1);
    SceneLayerStatics::sprayLife = ByteArray::create(1);
    SceneLayerStatics::sprayA = ByteArray::create(1);
    SceneLayerStatics::sprayB = ByteArray::create(1);
    SceneLayerStatics::spraySpeed = IntArray::create(1);
    clearSpray();
}

void Particles::freeSprayArrays()
{
    SceneLayerStatics::sprayActive = nullptr;
    SceneLayerStatics::sprayX = nullptr;
    SceneLayerStatics::sprayY = nullptr;
    SceneLayerStatics::sprayAge = nullptr;
    SceneLayerStatics::sprayLife = nullptr;
    SceneLayerStatics::sprayA = nullptr;
    SceneLayerStatics::sprayB = nullptr;
    SceneLayerStatics::spraySpeed = nullptr;
}

void Particles::clearSpray()
{
    if (SceneLayerStatics::sprayActive)
        SceneLayerStatics::sprayActive->set(0, 0);
}

int32_t Particles::spawnSpray(int32_t x, int32_t y, int32_t a, int32_t b, bool big)
{
    const int32_t slot = findFreeSpraySlot();
    if (!SceneLayerStatics::sprayActive || !SceneLayerStatics::sprayX || !SceneLayerStatics::sprayY || !SceneLayerStatics::sprayAge || !SceneLayerStatics::sprayLife || !SceneLayerStatics::sprayA || !SceneLayerStatics::sprayB || !SceneLayerStatics::spraySpeed)
        return slot;
    SceneLayerStatics::sprayActive->set(slot, 1);
    int32_t life;
    if (big) {
        life = effectRandomRange(4, 11);
        if (RaceStatics::sprayLong)
            life += 2;
    } else {
        life = effectRandomRange(4, 7);
    }
    SceneLayerStatics::sprayLife->set(slot, static_cast<int8_t>(life));
    SceneLayerStatics::sprayAge->set(slot, 0);
    SceneLayerStatics::sprayX->set(slot, static_cast<int16_t>(x));
    SceneLayerStatics::sprayY->set(slot, static_cast<int16_t>(y + 12));
    SceneLayerStatics::spraySpeed->set(slot, effectRandomRange(jdiv(kOne * 21, 100), jdiv(kOne * 111, 100)));
    SceneLayerStatics::sprayA->set(slot, static_cast<int8_t>(a));
    SceneLayerStatics::sprayB->set(slot, static_cast<int8_t>(b));
    return slot;
}

void Particles::paintSpray()
{
    RaceOverlays::resetClip();
    if (SceneLayerStatics::sprayActive && SceneLayerStatics::sprayActive->count() > 0 && SceneLayerStatics::sprayActive->get(0)) {
        javax_microedition_lcdui_Graphics* g = render::graphics();
        RenderDraw::setColor(g, blendColour(TrackTables::trackTintColour, kSprayColour, SceneLayerStatics::spraySpeed->get(0)));
        const int32_t s = jdiv(SceneLayerStatics::sprayLife->get(0) - SceneLayerStatics::sprayAge->get(0), 2);
        if (s > 0)
            RenderDraw::fillRect(g, SceneLayerStatics::sprayX->get(0), SceneLayerStatics::sprayY->get(0), s, s);
    }
    if (GameState::gameState >= GameState::kStateRace) {
        if (!(RaceStates::raceTimerActive && jrem(GameState::frameCount, 3) == 2))
            updateSpray();
    }
}

void Particles::updateSpray()
{
    if (!SceneLayerStatics::sprayActive || SceneLayerStatics::sprayActive->count() < 1 || !SceneLayerStatics::sprayActive->get(0))
        return;
    const int32_t a = SceneLayerStatics::sprayA->get(0), b = SceneLayerStatics::sprayB->get(0);
    const int32_t age = SceneLayerStatics::sprayAge->get(0), life = SceneLayerStatics::sprayLife->get(0);
    const int32_t third = jdiv(a < 0 ? -a : a, 3);
    const int32_t jitter = third == 0 ? 0 : effectRandomRange(-third, third);
    SceneLayerStatics::sprayX->set(0, static_cast<int16_t>(SceneLayerStatics::sprayX->get(0) + a + jitter));
    int32_t dy;
    if (!RaceStatics::sprayArc)
        dy = b + std::min(std::max(age * 6, 0), 40);
    else
        dy = jdiv(b * (life - age), 2) + age * (RaceStatics::sprayLong ? 0 : 2);
    SceneLayerStatics::sprayY->set(0, static_cast<int16_t>(SceneLayerStatics::sprayY->get(0) + dy));
    SceneLayerStatics::sprayAge->set(0, static_cast<int8_t>(age + 1));
    if (age + 1 >= life)
        SceneLayerStatics::sprayActive->set(0, 0);
}

void Particles::randomizeParticles()
{
    IntArray* lines = SceneLayerStatics::speedLines;
    if (!lines || lines->count() < 2 * kSpeedLines)
        return;
    const int32_t turn = CoreMaths::anglePeriod;
    for (int32_t i = 0; i < kSpeedLines; ++i) {
        const int32_t angle = javaAbs(nextInt());
        lines->set(2 * i, turn == 0 ? 0 : jrem(angle, turn));
        const int32_t offset = javaAbs(nextInt());
        lines->set(2 * i + 1, jrem(offset, 50));
    }
}

namespace {

int32_t channelOr255(int32_t c) { return c < 0 || c > 255 ? 255 : c; }

}

int32_t Particles::blendColour(int32_t rgb0, int32_t rgb1, int32_t t)
{
    int32_t out = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c0 = (rgb0 >> shift) & 0xFF, c1 = (rgb1 >> shift) & 0xFF;
        out |= channelOr255((c1 * t + c0 * (kOne - t)) >> 12) << shift;
    }
    return out;
}

int32_t Particles::blendColourPercent(int32_t rgb0, int32_t rgb1, int32_t p)
{
    int32_t out = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c0 = (rgb0 >> shift) & 0xFF, c1 = (rgb1 >> shift) & 0xFF;
        out |= channelOr255(jdiv(c1 * p + c0 * (100 - p), 100)) << shift;
    }
    return out;
}
