#include "game/render/SceneLayerStatics.h"

#include "game/render/HudText.h"
#include "runtime/StaticClass.h"

void SceneLayerStatics::initSceneLayerStatics()
{
    skyEnabled = 1;
    hudPulsePhase = -1;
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
