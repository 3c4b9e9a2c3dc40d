#pragma once
// The statics the load-step machines fill for the race: the player's sprite slot, the animation
// instances over sprites 25, 21 and 26, and the first race sound.
//
// cGame inherits these statics.

#include "game/sprites/ASpriteInstance.h"
#include "runtime/Statics.h"

#include <cstdint>


struct LoadStatics {
    static constexpr int32_t kPlayerSpriteSlot = 17;
    static constexpr int32_t kFirstRaceSound = 17;

    static inline tolv::Static<int32_t> playerSpriteSlot;
    static inline tolv::Static<ASpriteInstance*> anim25;
    static inline tolv::Static<ASpriteInstance*> anim21;
    static inline tolv::Static<ASpriteInstance*> anim26;
    static inline tolv::Static<int32_t> firstRaceSound;
};
