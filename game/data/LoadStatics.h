#pragma once
// The statics the load-step machines fill for the race: the sub-step of a repeated load step,
// the player's sprite slot, the animation instances over sprites 25, 21 and 26, the first race
// sound, the scratch image of the track-texture capture, the second per-row draw list that the
// level load makes beside the renderer's visible-row tables, and the rider flag the front-end
// load clears.

#include "game/sprites/ASpriteInstance.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>


struct LoadStatics {
    static constexpr int32_t kPlayerSpriteSlot = 17;
    static constexpr int32_t kFirstRaceSound = 17;

    // The index inside a repeated load step: a texture layer pair, a sprite slot, a track-object
    // sprite id.
    static inline tolv::Static<int32_t> loadSubStep;
    // The next repeated load step starts at its first index.
    static void restartSubStep() { loadSubStep = 0; }
    static inline tolv::Static<int32_t> playerSpriteSlot;
    // The race's animation instances: the objective pop-up's card (sprite 25), the score burst
    // (sprite 21) and the rail balance's warning (sprite 26).
    static inline tolv::Static<ASpriteInstance*> objectivePopupAnim;
    static inline tolv::Static<ASpriteInstance*> scoreBurstAnim;
    static inline tolv::Static<ASpriteInstance*> balanceWarningAnim;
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
    static inline tolv::Static<int32_t> firstRaceSound;
    // The picture the texture sprites are painted into before their pixels are read (only while
    // the level load captures the textures).
    static inline tolv::Static<javax_microedition_lcdui_Image*> textureScratch;
    // short[2R + 2] and Object[2R + 2] of entity[10].
    static inline tolv::Static<ShortArray*> rowDrawCount2;
    static inline tolv::Static<ObjectArray*> rowDrawList2;
    // Cleared when the front-end load finishes; while it is clear, the race's finish rescales
    // the race statistics. Nothing sets it.
    static inline tolv::Static<int8_t> riderStateFlag;
    static void clearRiderStateFlag() { riderStateFlag = 0; }
};
