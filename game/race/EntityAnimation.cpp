// The entity's own animation player: it steps the rider sprite's animations in fixed-point time
// (one sprite tick is frameTimeUnit, 0.066 s), records when a trick animation of the player
// ends (for the landing bonus), and runs the effect overlay's timer.

#include "game/base/GameTables.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"

namespace {

ASprite* ridersSprite() { return cEntity::riderSprite; }

bool hasAnim(ASprite* sprite, int32_t anim) { return sprite && anim >= 0 && anim < sprite->getAnimCount(); }

// Frames of an animation; 0 for an animation the sprite does not have.
int32_t framesOf(int32_t anim)
{
    ASprite* sprite = ridersSprite();
    return hasAnim(sprite, anim) ? sprite->getAFrameCount(anim) : 0;
}

bool isTrickAnim(int32_t anim)
{
    ObjectArray* anims = GameTables::trickAnims;
    for (int32_t t = 0; anims && t < anims->count(); ++t) {
        IntArray* row = game_tables::intRowAt(anims, t);
        if (row && row->count() > 0 && row->get(0) == anim)
            return true;
    }
    return false;
}

}

void cEntity::setAnim(int32_t a)
{
    animDone = false;
    anim = a;
    frame = 0;
    animTime = GameState::frameTick;
    frameDuration = frameDurationOf();
    frameCount = framesOf(a);
}

int32_t cEntity::frameDurationOf()
{
    ASprite* sprite = ridersSprite();
    if (anim < 0 || !hasAnim(sprite, anim) || frame < 0 || frame >= sprite->getAFrameCount(anim))
        return 0;
    return sprite->getAFrameTime(anim, frame) * frameTimeUnit;
}

int32_t cEntity::playAnim(int32_t a, bool loop, int32_t dt)
{
    if (a != anim) {
        if (kind == 0 && isTrickAnim(a))
            TrickScoring::noteTrickAnimStart();
        animTime = dt;
        animDone = false;
        frame = 0;
        anim = a;
        frameDuration = frameDurationOf();
        frameCount = framesOf(a);
        return frame;
    }
    // Frames of no duration are passed in the same step; a run of them longer than the
    // animation (every frame 0 ticks, or a 0-tick last frame held) ends the step instead of
    // spinning.
    int32_t zeroRun = 0;
    while (animTime >= frameDuration) {
        if (frameDuration <= 0 && ++zeroRun > frameCount)
            break;
        animTime -= frameDuration;
        frame += 1;
        if (frame >= frameCount)
            frame = loop ? 0 : frameCount - 1;
        frameDuration = frameDurationOf();
    }
    animTime += dt;
    if (!loop && frame >= frameCount - 1 && animTime >= frameDuration) {
        animDone = true;
        if (kind == 0 && TrickScoring::trickAnimSeen && isTrickAnim(anim))
            TrickScoring::noteTrickAnimEnd(GameState::frameCount);
    }
    return frame;
}

bool cEntity::atAnimNearEnd()
{
    if (trickPhase == 2)
        return true;
    int32_t frames = framesOf(chosenAnim);
    if (frames < 5)
        return false;
    ASprite* sprite = ridersSprite();
    if (animFrame < 0 || animFrame >= frames)
        return false;
    int32_t shown = sprite->getAFrameFrame(chosenAnim, animFrame);
    int32_t target;
    if (chosenAnim == 34)
        target = 77;
    else if (chosenAnim == 37)
        target = 82;
    else
        target = sprite->getAFrameFrame(chosenAnim, frames - 2);
    return shown == target;
}

void cEntity::stepEffect(int32_t dt)
{
    if (effectAnim < 0)
        return;
    effectTime += dt;
    if (effectTime > effectDuration) {
        if (effectLoop) {
            effectTime -= effectDuration;
        } else {
            effectAnim = -1;
            effectTime = 0;
            effectAlpha = 100;
        }
    }
}

void cEntity::staticInit()
{
    unitLength = 80;
    turnRateStart = 600 * 4096;
    maxTurnAngle = 35;
    maxTurnAngleWide = 70;
    wideTurn = false;
    wideSide = 0;
    wideBoost = 0;
    railSpeedCap = 120000;
    cameraEaseSteps = 20;
    overRamp = false;
    forwardExtraPercent = 0;
    frameTimeUnit = 66 * 4096 / 1000;
}
