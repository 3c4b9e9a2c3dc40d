/*
 * Carries out the race overlays: the screen shake, the translation and clip resets, the touch
 * controls and the balance gauge. Each frame the shake scales its amplitudes by the time left and
 * moves the camera translation, and removeTranslation undoes that translation before the overlays
 * paint. The touch controls look up the marker list of a layout frame of the controls sprite,
 * paint a control frame at a marker point, then paint any highlight. The balance gauge paints a
 * dial, a rotated needle triangle and a warning animation, then the air layout's first control.
 */
#include "game/render/RaceOverlays.h"

#include "game/base/CoreMaths.h"
#include "game/base/SoundSettings.h"
#include "game/base/TouchInput.h"
#include "game/base/Util.h"
#include "game/data/LoadStatics.h"
#include "game/base/PlayerColor.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TouchControls.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/base/GameState.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/race/RaceView.h"

using render::jdiv;

namespace {

constexpr int32_t kGroundFrame = TouchControls::kGroundFrame;
constexpr int32_t kGroundFrameAlternate = TouchControls::kGroundFrameAlternate;
constexpr int32_t kAirFrame = TouchControls::kAirFrame;
constexpr int32_t kGroundControl = 31;
constexpr int32_t kAirControl = 30;
constexpr int32_t kAirSecondControl = 29;
constexpr int32_t kDialX = 320;
constexpr int32_t kDialY = 155;
constexpr int32_t kNeedlePivotY = 205;
constexpr int32_t kWarningY = 195;

// Paints with no transform. It does nothing when the sprite is null or the back buffer's Graphics
// fails the null check.
void paintFrameAt(ASprite* sprite, int32_t frame, int32_t x, int32_t y)
{
    javax_microedition_lcdui_Graphics* g = render::graphics();
    if (sprite && tolv::nullCheck(g))
        sprite->paintFrame(g, frame, x, y, 0, 0, 0);
}

// The marker points of a layout frame of the controls sprite, the layout's own list (as long as
// its points, made once, so a race frame does not allocate), now TouchInput::touchMarkers.
IntArray* layoutMarkers(ASprite* sprite, int32_t frame) { return TouchControls::layoutMarkers(sprite, frame); }

// Marker point p (x at 2p) of the list, when the list holds it.
bool hasPoint(IntArray* markers, int32_t xIndex) { return markers && xIndex >= 0 && xIndex + 1 < markers->count(); }

// TouchInput::touchHighlight packs the highlight. Its low byte is the marker index of the x
// coordinate, with y one place after it, and bits 8 to 15 are the frame to paint. For example
// 0x1D0E paints frame 29 at markers 14 and 15. A value of 0 means no highlight.
void paintHighlight(ASprite* sprite, IntArray* markers)
{
    const int32_t h = TouchInput::touchHighlight;
    if (h == 0)
        return;
    const int32_t i = h & 0xFF;
    if (!hasPoint(markers, i))
        return;
    paintFrameAt(sprite, (h >> 8) & 0xFF, markers->get(i), markers->get(i + 1));
}

// The first control of a layout at its first marker point, then the highlight.
void paintLayout(int32_t layoutFrame, int32_t controlFrame)
{
    ASprite* sprite = render::spriteAt(RaceOverlays::kControlsSprite);
    IntArray* markers = layoutMarkers(sprite, layoutFrame);
    if (hasPoint(markers, 0))
        paintFrameAt(sprite, controlFrame, markers->get(0), markers->get(1));
    paintHighlight(sprite, markers);
}

}

// It translates by the current offsets before noting 0. Noting 0 first would make the translation
// a no-op. With no offset applied it returns at once, so calling it twice never translates twice.
void RaceOverlays::removeTranslation()
{
    if (RenderStatics::cameraOffsetX == 0 && RenderStatics::cameraOffsetY == 0)
        return;
    RenderDraw::translate(render::graphics(), -RenderStatics::cameraOffsetX, -RenderStatics::cameraOffsetY);
    RenderStatics::noteTranslation(0, 0);
}

void RaceOverlays::resetClip() { RenderDraw::setClip(render::graphics(), -RenderStatics::cameraOffsetX, -RenderStatics::cameraOffsetY, RenderStatics::kScreenWidth, RenderStatics::kScreenHeight); }

void RaceOverlays::updateScreenShake(int32_t dt)
{
    if (SoundSettings::shakeTime <= 0)
        return;
    // This guard also keeps the division below from dividing by zero.
    if (SoundSettings::shakeDuration <= 0) {
        stopScreenShake();
        return;
    }
    // The share of the duration left, scaled by strength, in 4096ths. For example strength 1, time
    // 5 and duration 10 give k = 2048, so an amplitude of 8 becomes 4 pixels, times the sign.
    const int32_t k = jdiv((SoundSettings::shakeStrength * SoundSettings::shakeTime) << 12, SoundSettings::shakeDuration);
    const int32_t x = ((SoundSettings::shakeAmpX * k) >> 12) * SoundSettings::shakeSign;
    const int32_t y = ((SoundSettings::shakeAmpY * k) >> 12) * SoundSettings::shakeSign;
    RaceCamera::setCameraTranslation(x, y);
    // The step comes after the translation is applied, so this frame shows the offset for the time
    // before the step. Once the time falls below 1, the translation is taken off in this same
    // frame.
    SoundSettings::stepScreenShake(dt);
    if (SoundSettings::shakeTime < 1)
        removeTranslation();
}

void RaceOverlays::stopScreenShake()
{
    SoundSettings::endScreenShake();
    removeTranslation();
}

void RaceOverlays::prepareRaceOverlay()
{
    if (RaceTiming::racePhase < 1)
        return;
    removeTranslation();
    resetClip();
    if (ASprite* font = render::fontAt(1)) {
        font->setPalette(3);
        PlayerColor::select(1, font->getCurrentPalette());
    }
}

void RaceOverlays::paintTouchGroundControls()
{
    if (RaceStatics::balanceActive)
        return;
    // It is skipped while balancing because the balance gauge paints the air layout's control
    // instead. A nonzero touchLayout selects the alternate ground layout.
    paintLayout(TouchInput::touchLayout != 0 ? kGroundFrameAlternate : kGroundFrame, kGroundControl);
}

void RaceOverlays::paintTouchAirControls()
{
    cEntity* player = render::playerEntity();
    if (!player || !player->airborne)
        return;
    ASprite* sprite = render::spriteAt(kControlsSprite);
    IntArray* markers = layoutMarkers(sprite, kAirFrame);
    if (hasPoint(markers, 0))
        paintFrameAt(sprite, kAirControl, markers->get(0), markers->get(1));
    // When the air control is hidden, only the first air control is painted: neither the second
    // control at marker point 14/15 nor the highlight.
    if (RaceView::airControlHidden)
        return;
    if (hasPoint(markers, 14))
        paintFrameAt(sprite, kAirSecondControl, markers->get(14), markers->get(15));
    paintHighlight(sprite, markers);
}

void RaceOverlays::paintBalanceGauge()
{
    const int32_t angle = RaceStatics::balanceAngle;
    // The angle is in 2048ths of a turn. For example 512 gives 90 degrees, the upright needle.
    const int32_t degrees = (angle * 360) >> 11;
    resetClip();
    javax_microedition_lcdui_Graphics* g = render::graphics();
    paintFrameAt(render::spriteAt(kDialSprite), 0, kDialX, kDialY);
    RenderDraw::setColor(g, 0xFF0000);
    // At angle 512 the turn is 0, so the needle triangle keeps its drawn shape, pointing up from
    // the pivot at (320, 205) to its tip at (320, 155).
    const int32_t turn = 512 - angle;
    const int32_t px[3] = { 320, 313, 327 };
    const int32_t py[3] = { 155, 141, 141 };
    int32_t tx[3], ty[3];
    for (int32_t i = 0; i < 3; ++i) {
        tx[i] = rotateX(px[i], py[i], turn, kDialX, kNeedlePivotY);
        ty[i] = rotateY(px[i], py[i], turn, kDialX, kNeedlePivotY);
    }
    RenderDraw::fillTriangle(g, tx[0], ty[0], tx[1], ty[1], tx[2], ty[2]);
    ASpriteInstance* warning = LoadStatics::anim26;
    if (warning) {
        // Between 85 and 95 degrees the warning is neither updated nor painted and keeps its last
        // animation. Outside that range, animation 1 plays when tilted past 95 and animation 0
        // below 85.
        if (degrees > 95)
            warning->setAnim(1);
        else if (degrees < 85)
            warning->setAnim(0);
        if (degrees < 85 || degrees > 95) {
            warning->loop = true;
            warning->x = kDialX;
            warning->y = kWarningY;
            warning->update(GameState::frameTick);
            if (tolv::nullCheck(g))
                warning->paint(g);
        }
    }
    paintLayout(kAirFrame, kAirControl);
}

int32_t RaceOverlays::rotateX(int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy)
{
    const int32_t c = CoreMaths::cosFixed(angle), s = Util::sinFixed(angle);
    // c and s are in 4096ths, as the >> 12 shows. Adding 2048 before each shift rounds each term
    // to the nearest pixel, not down.
    return cx + (((x - cx) * c + 2048) >> 12) - (((y - cy) * s + 2048) >> 12);
}

int32_t RaceOverlays::rotateY(int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy)
{
    const int32_t c = CoreMaths::cosFixed(angle), s = Util::sinFixed(angle);
    return cy + (((x - cx) * s + 2048) >> 12) + (((y - cy) * c + 2048) >> 12);
}
