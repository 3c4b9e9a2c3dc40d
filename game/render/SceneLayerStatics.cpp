#include "game/render/SceneLayerStatics.h"

#include "game/render/HudText.h"
#include "runtime/StaticClass.h"

namespace {

const tolv::StaticInitializerRegistrar s_sceneLayerInitializer(3, 41, &SceneLayerStatics::initSceneLayerStatics);

}

void SceneLayerStatics::initSceneLayerStatics()
{
    skyEnabled = 1;
    hudPulsePhase = -1;
    HudText::allocBuffers();
}
