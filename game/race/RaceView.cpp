#include "game/race/RaceView.h"

#include "game/data/LoadStatics.h"
#include "game/race/RaceConstants.h"
#include "game/race/RidingModes.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASpriteInstance.h"

int32_t RaceView::easeCurveLean(int32_t k)
{
    curveLean += ((curveLeanTarget - curveLean) * k) >> 12;
    if (curveLeanTarget == 0 && curveLean < 10 && curveLean > -10)
        curveLean = 0;
    return curveLean;
}

void RaceView::growPullBack(int32_t distance)
{
    pullBackDistance += distance;
    if (pullBackDistance < 1)
        pullBackActive = 0;
}

void RaceView::easeCameraDistance(int32_t step, int32_t steps, int32_t from, int32_t to)
{
    if (cameraDistance != to)
        cameraDistance = RidingModes::lerpClamped(step, steps, from, to);
}

namespace {

// An animation instance at rest over its sprite: on its first frame, finished.
void restAnimation(ASpriteInstance* instance)
{
    if (!instance)
        return;
    ASprite* sprite = instance->sprite;
    instance->clearFields();
    instance->sprite = sprite;
    instance->finished = true;
}

}

void RaceView::startRace(int32_t eyeSegment, int32_t eyeSubPosition, int32_t lateral)
{
    trackTopY = 480;
    focalLength = Game::focalStart.get();
    cameraDistance = Game::cameraDistanceBase + 1100;
    cameraSegment = eyeSegment;
    cameraSubPosition = eyeSubPosition;
    cameraLateral = lateral;
    cameraHeading = 0;
    cameraLateralShift = 0;
    cameraLift = 0;
    horizonY = 340;
    // The eye's other terms start level and still: a restart in the air would otherwise keep the
    // jump's tilt on the new horizon, the last pitch over the countdown's first frames and the
    // lift's pull-back running.
    cameraTilt = 0;
    cameraPitch = 0;
    pullBackActive = 0;
    pullBackDistance = 0;
    liftLatched = 0;
    previousCameraSegment = eyeSegment;
    previousCameraSubPosition = eyeSubPosition;
    previousCameraHeading = 0;
    raceWord = 0;
    // A banner of the race left behind (an objective it achieved, its last combination's points)
    // ends with that race: it would show over the new countdown for something the new race has
    // not done. The HUD's animations (the objective card, the score burst, the balance warning)
    // rest as the level load made them, so that their first show in this race plays from its
    // first frame instead of going on where the race left behind cut it.
    setHudBanner(nullptr);
    restAnimation(LoadStatics::anim25);
    restAnimation(LoadStatics::anim21);
    restAnimation(LoadStatics::anim26);
}
#include "runtime/JavaMath.h"

void RaceView::setHudBanner(ASpriteInstance* instance)
{
    hudBanner = instance;
    hudBannerText = nullptr;
    hudBannerX = -1;
    hudBannerY = -1;
    hudBannerFont = -1;
    hudBannerExtra = -1;
}

void RaceView::setHudBannerText(CharArray* text, int32_t x, int32_t y, int32_t font, ASpriteInstance* instance, int32_t extra)
{
    hudBanner = instance;
    hudBannerText = text;
    hudBannerX = x;
    hudBannerY = y;
    hudBannerFont = font;
    hudBannerExtra = extra;
}

void RaceView::dropHudBanner()
{
    hudBanner = nullptr;
}

void RaceView::makeProjectedRows(int32_t visibleRows)
{
    const int32_t even = 2 * visibleRows + 2;
    const int32_t odd = 2 * visibleRows + 3;
    rowX = IntArray::create(odd);
    rowZ = IntArray::create(odd);
    rowY = IntArray::create(odd);
    rowStepX = IntArray::create(even);
    rowStepZ = IntArray::create(even);
    rowStepY = IntArray::create(even);
    rowDrop = IntArray::create(even);
}

void RaceView::dropProjectedRows()
{
    rowX = nullptr;
    rowZ = nullptr;
    rowY = nullptr;
    rowStepX = nullptr;
    rowStepZ = nullptr;
    rowStepY = nullptr;
    rowDrop = nullptr;
}

void RaceView::showScorePopup(int32_t x, int32_t y, int32_t anim)
{
    // The score burst (sprite 21); sprite 25 is the objective pop-up's card.
    // Every finished combination moves the burst and starts its time again; only points above 0
    // start its animation.
    ASpriteInstance* popup = LoadStatics::anim21;
    if (!popup)
        return;
    popup->x = x;
    popup->y = y;
    popup->time = 0;
    if (anim >= 0)
        popup->setAnim(anim);
    ASpriteInstance* banner = hudBanner;
    if (!banner || banner->finished)
        setHudBanner(popup);
}

void RaceView::closeInForCountdown(int32_t pitch, int32_t approach, int32_t offset, int32_t nearest)
{
    cameraPitch = pitch;
    cameraDistance = cameraDistance - approach - offset;
    if (cameraDistance < nearest)
        cameraDistance = nearest + offset;
}

void RaceView::swingForModeSwitch(int32_t left, int32_t span, int32_t nearest)
{
    if (left > 2 * span)
        cameraDistance += 40;
    if (left < span) {
        cameraDistance -= 40;
        if (cameraDistance < nearest)
            cameraDistance = nearest;
    }
}

void RaceView::easeDistanceToGear(int32_t target, int32_t offset, int32_t left, int32_t span)
{
    cameraDistance = offset + target + tolv::jdiv((cameraDistance - target) * left, span);
}

void RaceView::easeFocalToGear(int32_t focal, int32_t left, int32_t span)
{
    focalLength = focal + tolv::jdiv((focalLength - focal) * left, span);
}

namespace {

// The lift eases towards the player's height over his platform, 1500 below the rider and never
// more than 250 under him.
void followPlayerLift(cEntity* p, int32_t dt)
{
    int32_t k = dt < 0 ? 0 : (dt > 4096 ? 4096 : dt);
    int32_t target = p->platformHeight + p->height - 1500;
    if (target < -250)
        target = -250;
    int32_t lift = RaceView::cameraLift;
    lift = static_cast<int32_t>(lift + ((static_cast<int64_t>(target - lift) * k) >> 12));
    if (lift < p->platformHeight)
        lift = p->platformHeight;
    int32_t s = p->platformHeight + p->height;
    if (lift > s)
        lift = s;
    if (lift < s - 250)
        lift = s - 250;
    RaceView::cameraLift = lift;

    if (!RaceView::liftLatched && RaceView::cameraLift != 0) {
        RaceView::pullBackActive = 1;
        RaceView::pullBackDistance = 1;
        RaceView::liftLatched = 1;
    } else if (RaceView::liftLatched && RaceView::cameraLift == 0 && !cEntity::cameraEasing && !cEntity::surfaceCameraSet) {
        RaceView::liftLatched = 0;
    }
    if (!p->fallen && RaceView::cameraLift < p->platformHeight) {
        int32_t raised = RaceView::cameraLift + 50;
        RaceView::cameraLift = raised < p->platformHeight ? raised : p->platformHeight;
    }
}

void followPlayerTilt(cEntity* p)
{
    int32_t tilt = RaceView::cameraTilt;
    if (p->verticalSpeed < 0 && p->height > 0) {
        if (p->height > p->jumpPeak / 2)
            tilt = tilt - 2 < -80 ? -80 : tilt - 2;
        else
            tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    } else if (tilt < 0) {
        tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    }
    RaceView::cameraTilt = tilt;
}

}

void RaceView::followPlayer(cEntity* player, int32_t dt)
{
    horizonY = cameraTilt + 340;
    previousCameraSegment = cameraSegment;
    previousCameraSubPosition = cameraSubPosition;
    previousCameraHeading = cameraHeading;
    cameraLateralShift = 0;
    followPlayerLift(player, dt);
    followPlayerTilt(player);
}
