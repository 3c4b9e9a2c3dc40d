#pragma once
// What the state handlers draw with besides the screens: the sprite of a slot, the whole-screen
// clip and the black screen of the race's states.

#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderStatics.h"
#include "runtime/Arrays.h"

#include <cstdint>

namespace state_drawing {

// The entry of sprite slot `slot`, null when the table or the slot is empty.
inline Object* spriteSlot(int32_t slot)
{
    ObjectArray* sprites = LifecycleStatics::sprites;
    return sprites ? sprites->get(slot) : nullptr;
}

// The clip of the game's Graphics back to the whole screen.
inline void fullClip()
{
    if (javax_microedition_lcdui_Graphics* g = GameState::currentGraphics)
        g->setClip(0, 0, 640, 480);
}

// The screen filled black, through the race camera's clip.
inline void blackScreen()
{
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    if (!g)
        return;
    RaceCamera::setClipInCamera(0, 0, 640, 480);
    g->setColor(0);
    g->fillRect(-RenderStatics::cameraOffsetX, -RenderStatics::cameraOffsetY, 640, 480);
}

}
