#pragma once
// The race entities and sprites as the race scene and its layers read them: a slot of the
// player, opponent or track-object tables counts as an entity only when it holds a cEntity; a
// sprite slot that is empty or holds something else reads as no sprite.

#include "game/base/LifecycleStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"

namespace render {

inline cEntity* asEntity(Object* o) { return o && o->classId == cEntity::kClassId ? static_cast<cEntity*>(o) : nullptr; }

inline cEntity* playerEntity() { return asEntity(RaceStatics::player.get()); }

inline ASprite* spriteIn(ObjectArray* table, int32_t slot)
{
    if (!table || slot < 0 || slot >= table->count())
        return nullptr;
    Object* o = table->get(slot);
    return o && tolv::instanceOf(o, ASprite::kClassId) ? static_cast<ASprite*>(o) : nullptr;
}

// Sprite slot of LifecycleStatics::sprites, and font slot of LifecycleStatics::fonts.
inline ASprite* spriteAt(int32_t slot) { return spriteIn(LifecycleStatics::sprites, slot); }
inline ASprite* fontAt(int32_t slot) { return spriteIn(LifecycleStatics::fonts, slot); }

// The player's speed in km/h: speed x 36 / 10 >> 12; 0 without a player.
inline int32_t playerKmh()
{
    cEntity* p = playerEntity();
    return p ? tolv::jdiv(p->speed * 36, 10) >> 12 : 0;
}

}
