#include "game/render/SceneLayerStatics.h"

#include "game/render/HudText.h"
#include "runtime/StaticClass.h"

void SceneLayerStatics::initSceneLayerStatics()
{
    skyEnabled = 1;
    hudPulsePhase = -1;
    HudText::allocBuffers();
}
