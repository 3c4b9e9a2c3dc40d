#include "game/data/LoadStatics.h"

void LoadStatics::usePlayerSpriteSlot()
{
    playerSpriteSlot = kPlayerSpriteSlot;
}

void LoadStatics::keepRaceAnims(ASpriteInstance* objectivePopup, ASpriteInstance* scoreBurst, ASpriteInstance* balanceWarning)
{
    objectivePopupAnim = objectivePopup;
    scoreBurstAnim = scoreBurst;
    balanceWarningAnim = balanceWarning;
}

void LoadStatics::dropRaceAnims()
{
    objectivePopupAnim = nullptr;
    scoreBurstAnim = nullptr;
    balanceWarningAnim = nullptr;
}
