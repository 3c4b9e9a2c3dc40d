#pragma once
// Statics that other subsystems own and the loaders fill or clear. Each copy is deleted here once
// its owner's share of cGame is in place, so that cGame::name means the owner's static.
//
// cGame inherits these statics.

#include "game/sprites/ASprite.h"
#include "runtime/Statics.h"

#include <cstdint>


struct LoaderBorrowedStatics {
    // Front end: the soft-key sprite (also called hudSprite), ASprite.
    // Race (cEntity::riderSprite, cEntity::shadowSprite): the sprites the riders paint with.
    // Race (a flag of the rider, cEntity), cleared by the front-end load.
    static inline tolv::Static<int8_t> riderStateFlag;
};
