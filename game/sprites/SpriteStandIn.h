#pragma once
// The check of a loaded sprite against what the game reads of it (SpriteSlotNeeds.h), and the
// stand-in that takes the place of a sprite that is refused or falls short: a sprite that draws
// nothing but answers every query the game makes of its slot. It has the slot's frames,
// animations, palettes (of transparent colours), colours and modules, at least one of each; every
// module is an invisible marker of no size, every frame holds as many of them at (0, 0) as the
// slot reads marker points from it (at least one), the frame-module table holds at least the
// three a font's metrics read, and every animation shows frame 0 for one tick (animation 0 as
// many times as the slot needs). So marker queries find their points, fonts measure every text
// as 0 pixels wide, and animations advance.
//
// The stand-in is written in the sprite format and read by ASprite::load like any other sprite,
// so it holds together the way a loaded sprite does.

#include "game/sprites/SpriteSlotNeeds.h"

#include <string>

class ASprite;

struct SpriteStandIn {
    // What `sprite` lacks of `needs` (the first shortfall found), or "" when it has all of it.
    // A refused (not loaded) sprite lacks everything: "it was refused".
    static std::string shortfall(ASprite* sprite, const SpriteSlotNeeds& needs);
    // A loaded sprite that draws nothing and meets `needs`; null when memory runs out.
    static ASprite* make(const SpriteSlotNeeds& needs);
};
