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
    // The race's animation instances, named by their sprite slot. anim25 is the objective
    // pop-up's card (sprite 25; the HUD's banner while it is shown), anim21 the score burst the
    // trick scoring plays (sprite 21; the scoring calls it scorePopup), anim26 the rail balance's
    // warning (sprite 26; the balance gauge calls it balanceWarning).
    static inline tolv::Static<ASpriteInstance*> anim25;
    static inline tolv::Static<ASpriteInstance*> anim21;
    static inline tolv::Static<ASpriteInstance*> anim26;
    // The three instances the level load made, kept for the race; all three let go when the race
    // is left.
    static void keepRaceAnims(ASpriteInstance* objectivePopup, ASpriteInstance* scoreBurst, ASpriteInstance* balanceWarning);
    static void dropRaceAnims();
    // Keeps anim as the race's animation instance over sprite slot 25, 21 or 26.
    static void keepRaceAnim(int32_t slot, ASpriteInstance* anim)
    {
        if (slot == 25)
            anim25 = anim;
        else if (slot == 21)
            anim21 = anim;
        else if (slot == 26)
            anim26 = anim;
    }
    // Cleared when the front-end load finishes; while it is clear, the race's finish rescales
    // the race statistics. Nothing sets it.
    static inline tolv::Static<int8_t> riderStateFlag;
    static void clearRiderStateFlag() { riderStateFlag = 0; }
};
