// Track models as solid shapes: the collision records of a placed model are read in order, each
// shape tested against the rider's box, and the shape's collision type decides what a hit does
// (walls, borders, slow-downs, hard obstacles, bumps, platforms, objects to ride on). Also the
// board frame drawn under the rider sprite.

#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/sprites/ASprite.h"
#include "game/race/cEntity.h"

#include "game/base/HalvixPlayer.h"
#include "game/base/KeyInput.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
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

int32_t absDiv5(int32_t v) { return absInt(v / 5); }

}

// The extent of one shape, and the y at its extreme x (triangles and quads only).
struct cEntity::CollisionShape {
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

// What the walk over a model's collision records carries from record to record: the placement
// and the rider's box, the current offsets, palette and collision type, the records that can
// start an animation of the model, and the last shape read.
struct cEntity::ModelWalk {
    int32_t model = 0;
    bool flip = false;
    int32_t extentRight = 0;
    int32_t extentLeft = 0;
    int32_t leftEdge = 0;
    int32_t rightEdge = 0;
    bool boxesOnly = false;
    int32_t top = 0;
    int32_t off = 0;
    int32_t dy = 0;
    int32_t pal = 0;
    int32_t t = 0;
    bool hasType = false;
    bool bumped = false;
    ShortArray* lastShift = nullptr;
    ShortArray* lastHeight = nullptr;
    ShortArray* lastPalette = nullptr;
    CollisionShape shape;
};

bool cEntity::collideTrackElements(int32_t model, int32_t /*segmentOfModel*/, int32_t element, bool flip, bool /*spareFlag*/,
    int32_t extentRight, int32_t extentLeft, int32_t leftEdge, int32_t rightEdge)
{
    touchedModel = model;
    elementCheck = true;
    ModelWalk walk;
    walk.model = model;
    walk.flip = flip;
    walk.extentRight = extentRight;
    walk.extentLeft = extentLeft;
    walk.leftEdge = leftEdge;
    walk.rightEdge = rightEdge;
    ShortArray* values = TrackTables::elementValue;
    walk.off = tolv::nullCheck(values) ? values->get(element) : 0;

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
    walk.boxesOnly = boxesOnlyTable && model < boxesOnlyTable->count() && boxesOnlyTable->get(model) != 0;
    int32_t count = sizes->get(model);
    if (count > records->count())
        count = records->count();
    walk.top = platformHeight + height;

    // The records in order; the first shape that decides the contact ends the walk.
    for (int32_t j = 0; j < count; ++j) {
        auto* r = static_cast<ShortArray*>(records->get(j));
        if (!r || r->count() < 1)
            continue;
        RecordStep step = readCollisionRecord(walk, r);
        if (step == RecordStep::TestShape)
            step = testShape(walk);
        if (step == RecordStep::Next)
            continue;
        return step == RecordStep::Blocked;
    }
    elementCheck = false;
    return false;
}

cEntity::RecordStep cEntity::readCollisionRecord(ModelWalk& walk, ShortArray* r)
{
    // Type, offset, height and palette records set what the shapes after them use; box and
    // polygon records give the next shape to test.
    int32_t recordKind = r->get(0);
    switch (recordKind) {
    case 10:
        return readCollisionType(walk, r);
    case 6:
        walk.off += entry(r, 2);
        walk.lastShift = r;
        return RecordStep::Next;
    case 7:
        walk.dy = entry(r, 2);
        walk.lastHeight = r;
        return RecordStep::Next;
    case 8:
        walk.pal = entry(r, 2);
        walk.lastPalette = r;
        return RecordStep::Next;
    case 9:
    case 12:
        return RecordStep::Next;
    case 11:
    case 1: {
        if (!walk.hasType || (recordKind == 1 && walk.boxesOnly))
            return RecordStep::Next;
        int32_t x = entry(r, 1) + walk.off;
        int32_t y = entry(r, 2) + walk.dy;
        int32_t w = entry(r, 3);
        int32_t h = entry(r, 4);
        // A box keeps the edge heights of the last triangle or quad of the call.
        CollisionShape& shape = walk.shape;
        shape.minX = walk.flip ? -x - w : x;
        shape.maxX = walk.flip ? -x : x + w;
        shape.minY = recordKind == 11 ? y - h : y;
        shape.maxY = recordKind == 11 ? y : y + h;
        return RecordStep::TestShape;
    }
    case 2:
    case 4:
    case 3:
    case 14:
    case 15:
        return readPolygon(walk, r, recordKind);
    default:
        // A drawing record: the last shape is tested again with the current type.
        if (walk.boxesOnly)
            return RecordStep::Next;
        return RecordStep::TestShape;
    }
}

cEntity::RecordStep cEntity::readCollisionType(ModelWalk& walk, ShortArray* r)
{
    // The collision type of the shapes that follow. Type 9 is the track's border: a rider past
    // the edge is put back on it. A flipped model swaps the left and right wall types.
    walk.hasType = true;
    walk.t = entry(r, 1);
    if (walk.t == 9) {
        int32_t h = trackRightEdge();
        if (lateral < -h) {
            hitSide = 1;
            lateral = trackLeftEdge();
            return RecordStep::Blocked;
        }
        if (lateral > h) {
            hitSide = -1;
            lateral = trackRightEdge();
            return RecordStep::Blocked;
        }
    }
    if (walk.flip && (walk.t == 2 || walk.t == 3))
        walk.t = walk.t == 2 ? 3 : 2;
    return RecordStep::Next;
}

cEntity::RecordStep cEntity::readPolygon(ModelWalk& walk, ShortArray* r, int32_t recordKind)
{
    // A line (3), triangle (2, 4) or quad (14, 15); kind 4 reads the frame of the current
    // palette, and a line keeps the edge heights of the shape before it.
    if (walk.boxesOnly || !walk.hasType || (recordKind == 4 && walk.pal < 0))
        return RecordStep::Next;
    int32_t n = recordKind == 3 ? 2 : (recordKind == 14 || recordKind == 15 ? 4 : 3);
    int32_t base = recordKind == 4 ? walk.pal * 6 : 0;
    // A frame past the record's end (a palette index beyond its frames) is skipped.
    if (recordKind == 4 && base + 6 >= r->count())
        return RecordStep::Next;
    int32_t xs[4];
    int32_t ys[4];
    for (int32_t i = 0; i < n; ++i) {
        int32_t xi = recordKind == 2 ? 1 + 3 * i : base + 1 + 2 * i;
        int32_t x = entry(r, xi);
        int32_t y = entry(r, xi + 1);
        if (recordKind != 2)
            y &= 0xFFF;
        xs[i] = walk.flip ? -(x + walk.off) : x + walk.off;
        ys[i] = y + walk.dy;
    }
    if (walk.flip && n == 4) {
        std::swap(xs[0], xs[1]);
        std::swap(ys[0], ys[1]);
        std::swap(xs[2], xs[3]);
        std::swap(ys[2], ys[3]);
    }
    CollisionShape next;
    next.fromPoints(xs, ys, n, recordKind != 3);
    if (recordKind == 3) {
        next.yAtMinX = walk.shape.yAtMinX;
        next.yAtMaxX = walk.shape.yAtMaxX;
    }
    walk.shape = next;
    return RecordStep::TestShape;
}

cEntity::RecordStep cEntity::testShape(ModelWalk& walk)
{
    // A rider on an object stays on while within the shape; a platform (type 16) carries the
    // rider at its height; any other shape hits when it overlaps the rider's box.
    const CollisionShape& shape = walk.shape;
    objectLeft = shape.minX;
    objectRight = shape.maxX;
    if (onObject && shape.minX - walk.extentLeft <= lateral && lateral <= shape.maxX + walk.extentRight) {
        objectFlags[kObjectContinues] = true;
        return RecordStep::Blocked;
    }
    if (walk.t == 16)
        return standOnPlatform(walk);
    bool hit = shape.maxX - walk.leftEdge > 0 && walk.rightEdge - shape.minX > 0 && shape.maxY - walk.top > 0 && walk.top + kBodyHeight - shape.minY > 0;
    if (!hit)
        return RecordStep::Next;

    // Contact that starts an animation of the model blocks nothing.
    if (walk.lastPalette && entry(walk.lastPalette, 4) == 2) {
        setEntry(walk.lastPalette, 3, 1);
        return RecordStep::Clear;
    }
    if (walk.lastShift && entry(walk.lastShift, 6) == 2) {
        setEntry(walk.lastShift, 5, 1);
        return RecordStep::Clear;
    }
    if (walk.lastHeight && entry(walk.lastHeight, 6) == 2) {
        setEntry(walk.lastHeight, 5, 1);
        return RecordStep::Clear;
    }
    return applyHit(walk);
}

cEntity::RecordStep cEntity::standOnPlatform(ModelWalk& walk)
{
    // The platform's height under the rider, along its slope; it carries the rider when it is
    // no higher than the top of the body.
    const CollisionShape& shape = walk.shape;
    if (shape.minX <= lateral && lateral <= shape.maxX) {
        int32_t y;
        if (shape.minX == shape.maxX)
            y = shape.yAtMinX > shape.yAtMaxX ? shape.yAtMinX : shape.yAtMaxX;
        else
            y = shape.yAtMinX + tolv::jdiv((shape.yAtMaxX - shape.yAtMinX) * (lateral - shape.minX), shape.maxX - shape.minX);
        if (y <= walk.top + kBodyHeight) {
            platformHeight = y;
            if (!objectFlags[kOnPlatform])
                height = height - y;
            objectFlags[kPlatformContinues] = true;
            objectFlags[kOnPlatform] = true;
            if (isPlayer())
                RaceView::liftToPlatform(y);
            return RecordStep::Blocked;
        }
    }
    return RecordStep::Next;
}

cEntity::RecordStep cEntity::applyHit(ModelWalk& walk)
{
    // The effect of a hit by the collision type.
    const bool player = isPlayer();
    const CollisionShape& shape = walk.shape;
    const int32_t middle = (shape.minX + shape.maxX) / 2;
    switch (walk.t) {
    case 14: {
        // Turns the rider away from the shape's middle.
        int32_t turn = tolv::jshr(Game::fixed130 * GameState::frameTick + 2048, 12);
        if (lateral >= middle)
            turnAngle += turn;
        else
            turnAngle -= turn;
        return RecordStep::Blocked;
    }
    case 15:
        setState(kRiderSlowDown, -1);
        return RecordStep::Next;
    case 2:
    case 3:
        return hitWall(walk);
    case 5:
        // A bump: a low one is ridden over, and an object met after it then stops the rider
        // instead of carrying it.
        setState(kRiderBump, -1);
        if (walk.top + kBodyHeight - shape.minY < 87) {
            walk.bumped = true;
            return RecordStep::Next;
        }
        return RecordStep::Clear;
    case 6:
        // An object low enough to get onto.
        if (shape.maxY - walk.top < 87) {
            if (walk.bumped) {
                setState(kRiderFall, -1);
                return RecordStep::Blocked;
            }
            getOntoObject(walk);
            return RecordStep::Blocked;
        }
        setState(kRiderObjectBump, -1);
        return RecordStep::Clear;
    case 13:
        if (player) {
            if (shape.maxX < 0)
                knockSideways(1, 1);
            else if (shape.minX > 0)
                knockSideways(2, 1);
            speed = speed / 2;
        }
        return RecordStep::Blocked;
    case 12:
        speed = speed / 2;
        if (!player) {
            knockSideways(lateral >= middle ? 1 : 2, 0);
        } else {
            setFallSlide(walk, lateral < middle);
            setState(kRiderFall, kHardFallArg);
        }
        return RecordStep::Blocked;
    case 17:
        knockBackOrThrow();
        return RecordStep::Blocked;
    case 1:
        return hitHardObstacle(walk);
    case 11:
        if (!airborne)
            setState(kRiderSlowDown, -1);
        return RecordStep::Blocked;
    case 10:
        setState(kRiderSlowDown, -1);
        return RecordStep::Blocked;
    default:
        return RecordStep::Next;
    }
}

cEntity::RecordStep cEntity::hitWall(ModelWalk& walk)
{
    // A wall with the rider on its right (type 2) or its left (type 3) stops only a rider moving
    // into it: it halves the speed, knocks the rider away and puts it beside the wall; a player
    // reaching past the track's border also bounces back.
    const bool player = isPlayer();
    const CollisionShape& shape = walk.shape;
    if (walk.t == 2) {
        if (lateral > prevLateral)
            return RecordStep::Next;
        prevLateral = lateral;
        if (player && walk.leftEdge < trackLeftEdge() - TrackTables::trackBorderWidth) {
            lateralVelocity = 1000;
            knockVelocity = 1000;
            driftVelocity = 1000;
        }
        setState(kRiderBumpLeft, -1);
        knockSideways(1, 0);
        speed = speed * 50 / 100;
        if (player)
            cEntity::curvePush = 0;
        lateral = shape.maxX + walk.extentRight + 50;
        return RecordStep::Blocked;
    }
    if (lateral < prevLateral)
        return RecordStep::Next;
    prevLateral = lateral;
    if (player && walk.rightEdge > trackRightEdge() + TrackTables::trackBorderWidth) {
        lateralVelocity = -1000;
        knockVelocity = -1000;
        driftVelocity = -1000;
    }
    speed = speed * 50 / 100;
    if (player)
        cEntity::curvePush = 0;
    lateral = shape.minX - walk.extentRight - 50;
    setState(kRiderBumpRight, -1);
    knockSideways(2, 0);
    return RecordStep::Blocked;
}

void cEntity::knockBackOrThrow()
{
    // Type 17: the player on the ground loses three quarters of the speed, is set back and
    // knocked aside; another rider is slowed and thrown up and ahead.
    if (isPlayer()) {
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
}

cEntity::RecordStep cEntity::hitHardObstacle(ModelWalk& walk)
{
    // A hard obstacle: passed on a platform or high enough above it; else the rider loses three
    // quarters of the speed and, on the ground, is knocked aside by its sideways motion.
    const bool player = isPlayer();
    if (objectFlags[kOnPlatform])
        return RecordStep::Next;
    if (surfaceHeight + height >= walk.shape.maxY - 100)
        return RecordStep::Blocked;
    speed = speed / 4;
    if (player)
        advance(-80);
    if (height > 0)
        return RecordStep::Blocked;
    if (lateral < prevLateral) {
        if (player)
            setFallSlide(walk, true);
        knockSideways(2, 0);
    } else {
        if (player)
            setFallSlide(walk, false);
        knockSideways(1, 0);
    }
    return RecordStep::Blocked;
}

void cEntity::setFallSlide(const ModelWalk& walk, bool leftSide)
{
    // The fall slide of the game-state machine after a hard hit (player only).
    const CollisionShape& shape = walk.shape;
    const bool slideRight = leftSide ? lateral < trackLeftEdge() + 40 : !(lateral > trackRightEdge() - 40);
    if (slideRight)
        RaceStatics::startFallSlideRight(absDiv5(shape.maxX));
    else
        RaceStatics::startFallSlideLeft(absDiv5(shape.minX));
}

void cEntity::getOntoObject(const ModelWalk& walk)
{
    // Getting onto an object (collision type 6): the rider rides on its top, and the player
    // starts the balance as on a rail.
    const bool player = isPlayer();
    const CollisionShape& shape = walk.shape;
    if (onObject)
        return;
    if (SaveRecord::effectsOn)
        HalvixPlayer::queueCommand(1, 3, kObjectSound, SoundSettings::musicSoundId == kObjectSound ? 1 : 2, 100, 1);
    onObject = true;
    if (player) {
        TrickScoring::awardTrick(78, 0);
        railStart();
        RaceStatics::startBalance();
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
    RaceView::showFullAirControls();
    verticalSpeed = 0;
    slideVelocity = 0;
    if (player) {
        cEntity::viewOffsetTarget = RaceStatics::viewOffset.get();
        RaceStatics::lowerViewOnObject();
    }
    objectSegment = walk.model;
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
    board->paintFrame(GameState::currentGraphics, boardFrame(), screenX, groundY, 0, 0, 0);
}
