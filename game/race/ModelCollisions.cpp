// Track models as solid shapes: the collision records of a placed model are read in order, each
// shape tested against the rider's box, and the shape's collision type decides what a hit does
// (walls, borders, slow-downs, hard obstacles, bumps, platforms, objects to ride on). Also the
// board frame drawn under the rider sprite.

#include "game/core/cGame.h"
#include "game/race/cEntity.h"

#include "game/core/FrameDriver.h"
#include "game/core/HalvixPlayer.h"
#include "game/core/KeyInput.h"
#include "game/core/StateMachine.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "runtime/Exceptions.h"

#include <utility>

using namespace race_maths;

namespace {

constexpr int32_t kBodyHeight = 240;
constexpr int32_t kObjectSound = 20;

// Entry i of a record; 0 when the record is shorter (a damaged template reads as zeros).
int32_t entry(ShortArray* r, int32_t i)
{
    if (!r || i < 0 || i >= r->count())
        return 0;
    return r->get(i);
}

void setEntry(ShortArray* r, int32_t i, int32_t v)
{
    if (r && i >= 0 && i < r->count())
        r->set(i, static_cast<int16_t>(v));
}

// The extent of one shape, and the y at its extreme x (triangles and quads only).
struct Shape {
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    int32_t yAtMinX = 0;
    int32_t yAtMaxX = 0;

    void fromPoints(const int32_t* xs, const int32_t* ys, int32_t n, bool setEdgeHeights)
    {
        minX = maxX = xs[0];
        minY = maxY = ys[0];
        for (int32_t i = 1; i < n; ++i) {
            minX = xs[i] < minX ? xs[i] : minX;
            maxX = xs[i] > maxX ? xs[i] : maxX;
            minY = ys[i] < minY ? ys[i] : minY;
            maxY = ys[i] > maxY ? ys[i] : maxY;
        }
        if (!setEdgeHeights)
            return;
        bool minSeen = false;
        bool maxSeen = false;
        for (int32_t i = 0; i < n; ++i) {
            if (!minSeen && xs[i] == minX) {
                yAtMinX = ys[i];
                minSeen = true;
            }
            if (!maxSeen && xs[i] == maxX) {
                yAtMaxX = ys[i];
                maxSeen = true;
            }
        }
    }
};

int32_t absDiv5(int32_t v) { return absInt(v / 5); }

}

bool cEntity::collideTrackElements(int32_t model, int32_t /*segmentOfModel*/, int32_t element, bool flip, bool /*spareFlag*/,
    int32_t extentRight, int32_t extentLeft, int32_t leftEdge, int32_t rightEdge)
{
    const bool player = isPlayer();
    touchedModel = model;
    elementCheck = true;
    ShortArray* values = TrackTables::elementValue;
    int32_t off = tolv::nullCheck(values) ? values->get(element) : 0;
    int32_t dy = 0;
    int32_t pal = 0;
    int32_t t = 0;
    bool hasType = false;
    bool bumped = false;
    ShortArray* lastShift = nullptr;
    ShortArray* lastHeight = nullptr;
    ShortArray* lastPalette = nullptr;
    Shape shape;

    ObjectArray* templates = TrackTables::elementTemplates;
    ShortArray* sizes = TrackTables::elementTemplateSizes;
    if (!templates || !sizes || model < 0 || model >= templates->count() || model >= sizes->count()) {
        elementCheck = false;
        return false;
    }
    auto* records = static_cast<ObjectArray*>(templates->get(model));
    if (!records) {
        elementCheck = false;
        return false;
    }
    BoolArray* boxesOnlyTable = TrackTables::elementTemplateFlagged;
    bool boxesOnly = boxesOnlyTable && model < boxesOnlyTable->count() && boxesOnlyTable->get(model) != 0;
    int32_t count = sizes->get(model);
    if (count > records->count())
        count = records->count();
    const int32_t top = platformHeight + height;

    // The fall slide of the game-state machine after a hard hit (player only).
    auto fallSlide = [&](bool leftSide) {
        int32_t* set = nullptr;
        if (leftSide) {
            if (lateral < trackLeftEdge() + 40) {
                RaceStatics::fallSlideRight = absDiv5(shape.maxX);
                set = &RaceStatics::fallSlideRight.get();
            } else {
                RaceStatics::fallSlideLeft = absDiv5(shape.minX);
                set = &RaceStatics::fallSlideLeft.get();
            }
        } else if (lateral > trackRightEdge() - 40) {
            RaceStatics::fallSlideLeft = absDiv5(shape.minX);
            set = &RaceStatics::fallSlideLeft.get();
        } else {
            RaceStatics::fallSlideRight = absDiv5(shape.maxX);
            set = &RaceStatics::fallSlideRight.get();
        }
        RaceStatics::fallSlideStep = *set / 5;
    };

    // Getting onto an object (collision type 6).
    auto getOnto = [&]() {
        if (onObject)
            return;
        if (cGame::effectsOn)
            HalvixPlayer::queueCommand(1, 3, kObjectSound, cGame::musicSoundId == kObjectSound ? 1 : 2, 100, 1);
        onObject = true;
        if (player) {
            TrickScoring::awardTrick(78, 0);
            railStart();
            RaceStatics::balanceDelay = 0;
            RaceStatics::balancePush = 0;
            RaceStatics::balanceLean = 0;
            RaceStatics::balanceVelocity = 0;
            RaceStatics::balanceAngle = (90 * 2048) / 360;
            RaceStatics::balanceActive = true;
            trickInput = false;
            KeyInput::releaseOtherKeys(-1);
            gear = 1;
            cEntity::gearTwoSet = false;
            trickTime = 0;
            elementHit = true;
            speed = clampInt(speed, Game::speed45, Game::speed75);
        }
        lateral = (shape.minX + shape.maxX) / 2;
        height = shape.maxY + 10;
        lateralVelocity = 0;
        knockVelocity = 0;
        driftVelocity = 0;
        turnAngle = 0;
        if (player)
            cEntity::curvePush = 0;
        airborne = false;
        SceneLayerStatics::airControlHidden = false;
        verticalSpeed = 0;
        slideVelocity = 0;
        if (player) {
            cEntity::viewOffsetTarget = RaceStatics::viewOffset.get();
            RaceStatics::viewOffset = -20;
        }
        objectSegment = model;
    };

    for (int32_t j = 0; j < count; ++j) {
        auto* r = static_cast<ShortArray*>(records->get(j));
        if (!r || r->count() < 1)
            continue;
        int32_t kind = r->get(0);
        bool testShape = false;
        switch (kind) {
        case 10: {
            hasType = true;
            t = entry(r, 1);
            if (t == 9) {
                int32_t h = trackRightEdge();
                if (lateral < -h) {
                    hitSide = 1;
                    lateral = trackLeftEdge();
                    return true;
                }
                if (lateral > h) {
                    hitSide = -1;
                    lateral = trackRightEdge();
                    return true;
                }
            }
            if (flip && (t == 2 || t == 3))
                t = t == 2 ? 3 : 2;
            continue;
        }
        case 6:
            off += entry(r, 2);
            lastShift = r;
            continue;
        case 7:
            dy = entry(r, 2);
            lastHeight = r;
            continue;
        case 8:
            pal = entry(r, 2);
            lastPalette = r;
            continue;
        case 9:
        case 12:
            continue;
        case 11:
        case 1: {
            if (!hasType || (kind == 1 && boxesOnly))
                continue;
            int32_t x = entry(r, 1) + off;
            int32_t y = entry(r, 2) + dy;
            int32_t w = entry(r, 3);
            int32_t h = entry(r, 4);
            shape = Shape();
            shape.minX = flip ? -x - w : x;
            shape.maxX = flip ? -x : x + w;
            shape.minY = kind == 11 ? y - h : y;
            shape.maxY = kind == 11 ? y : y + h;
            testShape = true;
            break;
        }
        case 2:
        case 4:
        case 3:
        case 14:
        case 15: {
            if (boxesOnly || !hasType || (kind == 4 && pal < 0))
                continue;
            int32_t n = kind == 3 ? 2 : (kind == 14 || kind == 15 ? 4 : 3);
            int32_t base = kind == 4 ? pal * 6 : 0;
            // A frame past the record's end (a palette index beyond its frames) is skipped.
            if (kind == 4 && base + 6 >= r->count())
                continue;
            int32_t xs[4];
            int32_t ys[4];
            for (int32_t i = 0; i < n; ++i) {
                int32_t xi = kind == 2 ? 1 + 3 * i : base + 1 + 2 * i;
                int32_t x = entry(r, xi);
                int32_t y = entry(r, xi + 1);
                if (kind != 2)
                    y &= 0xFFF;
                xs[i] = flip ? -(x + off) : x + off;
                ys[i] = y + dy;
            }
            if (flip && n == 4) {
                std::swap(xs[0], xs[1]);
                std::swap(ys[0], ys[1]);
                std::swap(xs[2], xs[3]);
                std::swap(ys[2], ys[3]);
            }
            Shape next;
            next.fromPoints(xs, ys, n, kind != 3);
            if (kind == 3) {
                next.yAtMinX = shape.yAtMinX;
                next.yAtMaxX = shape.yAtMaxX;
            }
            shape = next;
            testShape = true;
            break;
        }
        default:
            // A drawing record: the last shape is tested again with the current type.
            if (boxesOnly)
                continue;
            testShape = true;
            break;
        }
        if (!testShape)
            continue;

        // 3. The test of one shape.
        objectLeft = shape.minX;
        objectRight = shape.maxX;
        if (onObject && shape.minX - extentLeft <= lateral && lateral <= shape.maxX + extentRight) {
            objectFlags[kObjectContinues] = true;
            return true;
        }
        if (t == 16) {
            if (shape.minX <= lateral && lateral <= shape.maxX) {
                int32_t y;
                if (shape.minX == shape.maxX)
                    y = shape.yAtMinX > shape.yAtMaxX ? shape.yAtMinX : shape.yAtMaxX;
                else
                    y = shape.yAtMinX + tolv::jdiv((shape.yAtMaxX - shape.yAtMinX) * (lateral - shape.minX), shape.maxX - shape.minX);
                if (y <= top + kBodyHeight) {
                    platformHeight = y;
                    if (!objectFlags[kOnPlatform])
                        height = height - y;
                    objectFlags[kPlatformContinues] = true;
                    objectFlags[kOnPlatform] = true;
                    if (player)
                        cGame::cameraLift = y;
                    return true;
                }
            }
            continue;
        }
        bool hit = shape.maxX - leftEdge > 0 && rightEdge - shape.minX > 0 && shape.maxY - top > 0 && top + kBodyHeight - shape.minY > 0;
        if (!hit)
            continue;

        // 4. Contact starts an animation of the model and blocks nothing.
        if (lastPalette && entry(lastPalette, 4) == 2) {
            setEntry(lastPalette, 3, 1);
            return false;
        }
        if (lastShift && entry(lastShift, 6) == 2) {
            setEntry(lastShift, 5, 1);
            return false;
        }
        if (lastHeight && entry(lastHeight, 6) == 2) {
            setEntry(lastHeight, 5, 1);
            return false;
        }

        // 5. The effect of the hit by collision type.
        const int32_t middle = (shape.minX + shape.maxX) / 2;
        switch (t) {
        case 14: {
            int32_t turn = tolv::jshr(Game::fixed130 * StateMachine::frameTick + 2048, 12);
            if (lateral >= middle)
                turnAngle += turn;
            else
                turnAngle -= turn;
            return true;
        }
        case 15:
            setState(16, -1);
            continue;
        case 2:
            if (lateral > prevLateral)
                continue;
            prevLateral = lateral;
            if (player && leftEdge < trackLeftEdge() - TrackTables::trackBorderWidth) {
                lateralVelocity = 1000;
                knockVelocity = 1000;
                driftVelocity = 1000;
            }
            setState(1, -1);
            knockSideways(1, 0);
            speed = speed * 50 / 100;
            if (player)
                cEntity::curvePush = 0;
            lateral = shape.maxX + extentRight + 50;
            return true;
        case 3:
            if (lateral < prevLateral)
                continue;
            prevLateral = lateral;
            if (player && rightEdge > trackRightEdge() + TrackTables::trackBorderWidth) {
                lateralVelocity = -1000;
                knockVelocity = -1000;
                driftVelocity = -1000;
            }
            speed = speed * 50 / 100;
            if (player)
                cEntity::curvePush = 0;
            lateral = shape.minX - extentRight - 50;
            setState(2, -1);
            knockSideways(2, 0);
            return true;
        case 5:
            setState(13, -1);
            if (top + kBodyHeight - shape.minY < 87) {
                bumped = true;
                continue;
            }
            return false;
        case 6:
            if (shape.maxY - top < 87) {
                if (bumped) {
                    setState(0, -1);
                    return true;
                }
                getOnto();
                return true;
            }
            setState(14, -1);
            return false;
        case 13:
            if (player) {
                if (shape.maxX < 0)
                    knockSideways(1, 1);
                else if (shape.minX > 0)
                    knockSideways(2, 1);
                speed = speed / 2;
            }
            return true;
        case 12:
            speed = speed / 2;
            if (!player) {
                knockSideways(lateral >= middle ? 1 : 2, 0);
            } else {
                fallSlide(lateral < middle);
                setState(0, 1000);
            }
            return true;
        case 17:
            if (player) {
                if (height < 5) {
                    speed = speed / 4;
                    advance(-80);
                    knockSideways(lateral < prevLateral ? 2 : 1, 0);
                }
            } else {
                speed = speed / 2;
                if (speed <= 1000)
                    speed += 1000;
                if (height < 120) {
                    subPosition += 40;
                    height += 120;
                    airborne = true;
                }
            }
            return true;
        case 1:
            if (objectFlags[kOnPlatform])
                continue;
            if (surfaceHeight + height >= shape.maxY - 100)
                return true;
            speed = speed / 4;
            if (player)
                advance(-80);
            if (height > 0)
                return true;
            if (lateral < prevLateral) {
                if (player)
                    fallSlide(true);
                knockSideways(2, 0);
            } else {
                if (player)
                    fallSlide(false);
                knockSideways(1, 0);
            }
            return true;
        case 11:
            if (!airborne)
                setState(16, -1);
            return true;
        case 10:
            setState(16, -1);
            return true;
        default:
            continue;
        }
    }
    elementCheck = false;
    return false;
}

int32_t cEntity::boardFrame()
{
    int32_t s = facingLeft ? -1 : 1;
    int32_t f = 8 + s * clampInt(lean, -8, 8) + (facingLeft ? 17 : 0);
    if (trickInput)
        f = 8;
    if (fallen)
        f = 34;
    else if (airborne || height >= 1)
        f = 42;
    else if (targetSpeed == 0 || gear == 0)
        f = anim == 73 ? 35 + frame : 41;
    return f;
}

void cEntity::paintEffectSprite()
{
    ASprite* board = cEntity::shadowSprite;
    if (!tolv::nullCheck(board))
        return;
    board->paintFrame(FrameDriver::currentGraphics, boardFrame(), screenX, groundY, 0, 0, 0);
}
