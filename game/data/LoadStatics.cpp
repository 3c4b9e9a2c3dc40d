/*
 * Sets the player's sprite slot, and keeps or drops the race's three animation instances in
 * anim25, anim21 and anim26.
 */
#include "game/data/LoadStatics.h"

void LoadStatics::usePlayerSpriteSlot()
{
    playerSpriteSlot = kPlayerSpriteSlot;
}

void LoadStatics::keepRaceAnims(ASpriteInstance* objectivePopup, ASpriteInstance* scoreBurst, ASpriteInstance* balanceWarning)
{
    anim25 = objectivePopup;
    anim21 = scoreBurst;
    anim26 = balanceWarning;
}

void LoadStatics::dropRaceAnims()
{
    anim25 = nullptr;
    anim21 = nullptr;
    anim26 = nullptr;
}
