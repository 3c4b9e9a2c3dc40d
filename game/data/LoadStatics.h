#pragma once
// The statics the load-step machines fill for the race: the sub-step of a repeated load step,
// the player's sprite slot, the animation instances over sprites 25, 21 and 26, and the rider
// flag the front-end load clears.

#include "game/sprites/ASpriteInstance.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>


struct LoadStatics {
    static constexpr int32_t kPlayerSpriteSlot = 17;

    // The index inside a repeated load step: a texture layer pair, a sprite slot, a track-object
    // sprite id.
    static inline tolv::Static<int32_t> loadSubStep;
    static void setLoadSubStep(int32_t index) { loadSubStep = index; }
    static inline tolv::Static<int32_t> playerSpriteSlot;
    // The player's sprite goes to slot kPlayerSpriteSlot.
    static void usePlayerSpriteSlot();
    // The race's animation instances: the objective pop-up's card (sprite 25), the score burst
    // (sprite 21) and the rail balance's warning (sprite 26).
    static inline tolv::Static<ASpriteInstance*> objectivePopupAnim;
    static inline tolv::Static<ASpriteInstance*> scoreBurstAnim;
    static inline tolv::Static<ASpriteInstance*> balanceWarningAnim;
    // The three instances the level load made, kept for the race; all three let go when the race
    // is left.
    static void keepRaceAnims(ASpriteInstance* objectivePopup, ASpriteInstance* scoreBurst, ASpriteInstance* balanceWarning);
    static void dropRaceAnims();
    // Keeps anim as the race's animation instance over sprite slot 25, 21 or 26.
    static void keepRaceAnim(int32_t slot, ASpriteInstance* anim)
    {
        if (slot == 25)
            objectivePopupAnim = anim;
        else if (slot == 21)
            scoreBurstAnim = anim;
        else if (slot == 26)
            balanceWarningAnim = anim;
    }
    // Cleared when the front-end load finishes; while it is clear, the race's finish rescales
    // the race statistics. Nothing sets it.
    static inline tolv::Static<int8_t> riderStateFlag;
    static void clearRiderStateFlag() { riderStateFlag = 0; }
};
