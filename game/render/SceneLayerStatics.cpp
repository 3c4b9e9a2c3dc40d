/*
 * Initialises and updates the race scene's outer-layer statics. The static initialiser enables the
 * sky, stops the HUD pulse and allocates the HUD text buffers. The sky functions set the panorama
 * and its width, and recompute the scroll so that the frame is centred on x = 320.
 */
#include "game/render/SceneLayerStatics.h"

#include "game/render/HudText.h"
#include "game/render/RaceHud.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "runtime/StaticClass.h"

void SceneLayerStatics::initSceneLayerStatics()
{
    skyEnabled = 1;
    RaceHud::stopHudPulse();
    HudText::allocBuffers();
}

void SceneLayerStatics::useSky(ASprite* sky, int32_t width)
{
    skySprite = sky;
    skyWidth = width;
}

void SceneLayerStatics::dropSky()
{
    skySprite = nullptr;
}
void SceneLayerStatics::allocSpeedLines(int32_t length)
{
    // Allocates only once; a later call with another length keeps the existing array.
    if (!speedLines)
        speedLines = IntArray::create(length);
}

void SceneLayerStatics::measureSky()
{
    ASprite* sky = skySprite;
    skyWidth = sky ? sky->getFrameWidth(0) : 0;
    centreSky();
}

// Example: a 1000-wide panorama scrolls to 320 - 500 = -180.
void SceneLayerStatics::centreSky() { skyScroll = RenderStatics::kCentreX - render::jdiv(skyWidth, 2); }
