/*
 * Runs the race scene's weather, spray puff and speed-line parameters. allocParticles must run
 * first: it makes the effects generator and the five per-slot weather arrays, then seeds every
 * ring row. Each frame paintWeather projects each particle through the scale and screen offset of
 * its ring row, moves it, and respawns it once it falls below zero height or leaves the screen.
 * When the camera enters a new segment, the ring base advances one row and the row that comes
 * round again is reseeded. While any weather array is null (after freeWeatherArrays), spawning and
 * painting do nothing.
 */
#include "game/render/Particles.h"

#include <algorithm>

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceOverlays.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/race/Spray.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/cEntity.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"

using render::valueAt;
using render::jdiv;
using render::jrem;

namespace {

constexpr int32_t kSpeedLines = 5;
constexpr int32_t kFastKmh = 110;
constexpr int32_t kStreakStillKmh = 51;

// |r| as Java's Math.abs: the most negative int stays negative.
int32_t javaAbs(int32_t r) { return r < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r; }

// Returns 0 when the effects generator has not been made, so the speed lines get zero parameters
// instead of crashing.
int32_t nextInt()
{
    java_util_Random* random = CoreMaths::effectsRandom;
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

// All five arrays must exist; they are made together in allocParticles and cleared together in
// freeWeatherArrays.
bool weatherReady()
{
    return Particles::weatherColour && Particles::weatherDriftX && Particles::weatherFall && Particles::weatherX && Particles::weatherY;
}

}

// Example: base 3, row 2 gives (5 x 10) mod 135 = 50, so that row uses slots 50..64.
int32_t Particles::weatherSlot(int32_t r, int32_t j) { return jrem((Particles::weatherRowBase + r) * 10, 135) + j; }

// Example: the starting density 2 gives 2 x 15 / 4 = 7 particles per row; density 4 or more gives
// the full 15.
int32_t Particles::weatherRowCount() { return std::min(kRowParticles, jdiv(Particles::weatherDensity * kRowParticles, 4)); }

void Particles::allocParticles()
{
    CoreMaths::makeEffectsRandom();
    Particles::weatherColour = ByteArray::create(kWeatherSlots);
    Particles::weatherDriftX = ByteArray::create(kWeatherSlots);
    Particles::weatherFall = ByteArray::create(kWeatherSlots);
    Particles::weatherX = IntArray::create(kWeatherSlots);
    Particles::weatherY = IntArray::create(kWeatherSlots);
    // Two ints per speed line, an angle and an offset, filled by randomizeParticles.
    SceneLayerStatics::allocSpeedLines(2 * kSpeedLines);
    // Seeding needs the arrays just created; spawnWeatherParticle does nothing while any array is
    // missing.
    initWeather();
}

void Particles::initWeather()
{
    if (SceneSelection::weatherMode == kModeNone)
        return;
    // Both segments start equal, so the first paint does not turn the ring.
    Particles::weatherSegment = RaceView::cameraSegment.get();
    Particles::weatherLastSegment = RaceView::cameraSegment.get();
    Particles::weatherRowBase = 0;
    Particles::weatherDensity = 2;
    for (int32_t r = 0; r < kWeatherRows; ++r)
        respawnWeatherRow(r);
}

void Particles::spawnWeatherParticle(int32_t slot)
{
    if (!weatherReady() || slot < 0 || slot >= Particles::weatherX->count())
        return;
    const int32_t mode = SceneSelection::weatherMode;
    if (mode == kModeFlakes) {
        Particles::weatherX->set(slot, CoreMaths::effectRandomRange(-400, 400));
        Particles::weatherY->set(slot, CoreMaths::effectRandomRange(200, 1000));
        // The drift magnitude is rolled first, then its sign: it stays positive only when the
        // second roll gives 1.
        int32_t drift = CoreMaths::effectRandomRange(1, 3);
        if (CoreMaths::effectRandomRange(0, 2) != 1)
            drift = -drift;
        Particles::weatherDriftX->set(slot, static_cast<int8_t>(drift));
        // Flakes lose one unit of height per 4096 units of step, so they drift down until their
        // height passes below zero and they respawn.
        Particles::weatherFall->set(slot, static_cast<int8_t>(-1));
        IntArray* row0 = game_tables::intRowAt(GameTables::weatherColours, 0);
        const int32_t n = row0 ? row0->count() : 0;
        // The colour is an index into a row of weatherColours; paintWeather reads it from the row
        // of the current track variant, not from row 0.
        Particles::weatherColour->set(slot, static_cast<int8_t>(CoreMaths::effectRandomRange(0, n - 1)));
    } else if (mode == kModeStreaks) {
        Particles::weatherX->set(slot, CoreMaths::effectRandomRange(-800, 800));
        Particles::weatherY->set(slot, CoreMaths::effectRandomRange(700, 1400));
        // Streaks drift only leftward and have a larger fall value than flakes.
        Particles::weatherDriftX->set(slot, static_cast<int8_t>(CoreMaths::effectRandomRange(-3, -1)));
        Particles::weatherFall->set(slot, static_cast<int8_t>(CoreMaths::effectRandomRange(20, 25)));
        IntArray* colours = GameTables::weatherGreys;
        const int32_t n = colours ? colours->count() : 0;
        Particles::weatherColour->set(slot, static_cast<int8_t>(CoreMaths::effectRandomRange(0, n - 1)));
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
    const int32_t mode = SceneSelection::weatherMode;
    if (mode == kModeNone || Particles::weatherDensity == 0 || !weatherReady() || !RenderStatics::rowScale)
        return;
    cEntity* player = render::playerEntity();
    // No weather is drawn while the player is on a segment marked in segmentMarked.
    if (player && valueAt(TrackTables::segmentMarked.get(), player->segment) != 0)
        return;
    javax_microedition_lcdui_Graphics* g = render::graphics();
    RaceOverlays::resetClip();
    Particles::weatherSegment = RaceView::cameraSegment.get();
    if (Particles::weatherSegment != Particles::weatherLastSegment) {
        // Turning the ring: the old row 0 becomes the last row and is reseeded in place, so that
        // the far row gets fresh particles.
        Particles::weatherRowBase = jrem(Particles::weatherRowBase + 1, kWeatherRows);
        Particles::weatherLastSegment = Particles::weatherSegment.get();
        respawnWeatherRow(kWeatherRows - 1);
    }
    const int32_t n = weatherRowCount();
    const int32_t kmh = render::playerKmh();
    IntArray* wx = Particles::weatherX;
    IntArray* wy = Particles::weatherY;
    for (int32_t r = 0; r < kWeatherRows; ++r) {
        const int32_t s = particleSize(r);
        RaceOverlays::resetClip();
        const int32_t rowY = RaceView::rowY->get(r), scale = RenderStatics::rowScale->get(r), rowScreenX = RenderStatics::rowScreenX->get(r);
        // Every slot of the row is visited, even those past the current count n. Those are still
        // drawn and moved, but they are not respawned. When the density drops, surplus particles
        // play out and then vanish.
        for (int32_t j = 0; j < kRowParticles; ++j) {
            const int32_t i = weatherSlot(r, j);
            // Lateral position x row scale, plus the row's screen offset, in 12-bit fixed point,
            // taken from the screen centre.
            int32_t sx = RenderStatics::kCentreX + ((wx->get(i) * scale + rowScreenX) >> 12);
            if (wy->get(i) < 0 || sx < 0 || sx > RenderStatics::kScreenWidth) {
                if (j >= n)
                    continue;
                spawnWeatherParticle(i);
                sx = RenderStatics::kCentreX + ((wx->get(i) * scale + rowScreenX) >> 12);
            }
            // Height, camera lift and row height scaled the same way; a greater height draws
            // higher above the horizon.
            const int32_t sy = RaceView::horizonY - (((wy->get(i) + RaceView::cameraLift + rowY) * scale) >> 12);
            if (animate) {
                // The frame tick divided by 8 is the step; drift and fall are multiplied by it and
                // shifted back by 12 bits.
                const int32_t step = GameState::frameTick >> 3;
                int32_t dy = (Particles::weatherFall->get(i) * step) >> 12;
                if (kmh > kFastKmh)
                    dy *= 10;
                // At 51 km/h and above, streaks keep their lateral position and only change
                // height.
                if (!(mode == kModeStreaks && kmh >= kStreakStillKmh))
                    wx->set(i, wx->get(i) + ((Particles::weatherDriftX->get(i) * step) >> 12));
                wy->set(i, wy->get(i) + dy);
            }
            // A particle exactly on the centre column or the horizon row is skipped along with
            // off-screen ones; it was still moved above.
            if (sx == RenderStatics::kCentreX || sy == RaceView::horizonY || sx < 0 || sx > RenderStatics::kScreenWidth || sy < 0 || sy > RenderStatics::kScreenHeight)
                continue;
            const int32_t colour = Particles::weatherColour->get(i);
            if (mode == kModeFlakes) {
                ObjectArray* rows = GameTables::weatherColours;
                const int32_t variant = SceneSelection::trackVariant;
                IntArray* row = game_tables::intRowAt(rows, variant);
                RenderDraw::setColor(g, valueAt(row, colour));
                RenderDraw::fillRect(g, sx, sy, s, s);
            } else if (mode == kModeStreaks) {
                RenderDraw::setColor(g, valueAt(GameTables::weatherGreys.get(), colour));
                // A short slanted line, s to the left and s + 2 down, so near rows draw longer
                // streaks.
                RenderDraw::drawLine(g, sx, sy, sx - s, sy + s + 2);
            }
        }
    }
}

void Particles::freeWeatherArrays()
{
    Particles::weatherColour = nullptr;
    Particles::weatherDriftX = nullptr;
    Particles::weatherFall = nullptr;
    Particles::weatherX = nullptr;
    Particles::weatherY = nullptr;
}

void Particles::paintSpray()
{
    RaceOverlays::resetClip();
    // Only puff 0 is drawn.
    if (Spray::sprayActive && Spray::sprayActive->count() > 0 && Spray::sprayActive->get(0)) {
        javax_microedition_lcdui_Graphics* g = render::graphics();
        // sprayspeed is the blend weight in 4096ths from the track tint toward kSprayColour.
        RenderDraw::setColor(g, blendColour(TrackTables::trackTintColour, kSprayColour, Spray::spraySpeed->get(0)));
        // The square shrinks as the puff ages: half the remaining life, and nothing once age
        // reaches life.
        const int32_t s = jdiv(Spray::sprayLife->get(0) - Spray::sprayAge->get(0), 2);
        if (s > 0)
            RenderDraw::fillRect(g, Spray::sprayX->get(0), Spray::sprayY->get(0), s, s);
    }
    if (GameState::gameState >= GameState::kStateRace) {
        // Stepping happens after drawing. While the race timer runs, the step is skipped on every
        // frame whose count mod 3 is 2, so the spray moves on two frames of three.
        if (!(RaceTiming::raceTimerActive && jrem(GameState::frameCount, 3) == 2))
            Spray::updateSpray();
    }
}

void Particles::randomizeParticles()
{
    IntArray* lines = SceneLayerStatics::speedLines;
    // Needs both ints of all five lines; randomizing nothing beats writing past a short array.
    if (!lines || lines->count() < 2 * kSpeedLines)
        return;
    const int32_t turn = CoreMaths::anglePeriod;
    for (int32_t i = 0; i < kSpeedLines; ++i) {
        const int32_t angle = javaAbs(nextInt());
        // A zero full turn would divide by zero, so the angle is 0 then.
        lines->set(2 * i, turn == 0 ? 0 : jrem(angle, turn));
        const int32_t offset = javaAbs(nextInt());
        lines->set(2 * i + 1, jrem(offset, 50));
    }
}

namespace {

// Any result outside 0..255, such as one from a weight beyond 0..4096, saturates to 255 rather
// than spilling into the next channel.
int32_t channelOr255(int32_t c) { return c < 0 || c > 255 ? 255 : c; }

}

int32_t Particles::blendColour(int32_t rgb0, int32_t rgb1, int32_t t)
{
    int32_t out = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c0 = (rgb0 >> shift) & 0xFF, c1 = (rgb1 >> shift) & 0xFF;
        // Example: t = 2048 (half), c0 = 0 and c1 = 255 give (255 x 2048) >> 12 = 127.
        out |= channelOr255((c1 * t + c0 * (render::kOne - t)) >> 12) << shift;
    }
    return out;
}

int32_t Particles::blendColourPercent(int32_t rgb0, int32_t rgb1, int32_t p)
{
    int32_t out = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c0 = (rgb0 >> shift) & 0xFF, c1 = (rgb1 >> shift) & 0xFF;
        // Example: p = 25, c0 = 200 and c1 = 100 give (2500 + 15000) / 100 = 175.
        out |= channelOr255(jdiv(c1 * p + c0 * (100 - p), 100)) << shift;
    }
    return out;
}
