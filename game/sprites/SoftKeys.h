#pragma once
// The soft keys' button sprite. The front-end load makes it once and keeps it outside the sprite
// table; the screens draw their soft keys with it, and the race HUD draws its controls only once
// it exists.

#include "game/sprites/ASprite.h"
#include "runtime/Statics.h"

struct SoftKeys {
    static inline tolv::Static<ASprite*> sprite;
    // The button sprite the soft keys are drawn with from now on.
    static void useSprite(ASprite* keys) { sprite = keys; }
};
