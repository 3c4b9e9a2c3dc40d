#pragma once
// The soft keys' button sprite. The front-end load makes it once and keeps it outside the sprite
// table; the screens draw their soft keys with it, and the race HUD draws its controls only once
// it exists.

#include "game/sprites/ASprite.h"
#include "runtime/Statics.h"

struct SoftKeys {
    // The soft keys' and the HUD's sprite (sprite 16 of the front-end load); the screens call it
    // softKeySprite.
    static inline tolv::Static<ASprite*> hudSprite;
    // The button sprite the soft keys are drawn with from now on.
    static void useSprite(ASprite* keys) { hudSprite = keys; }
};
