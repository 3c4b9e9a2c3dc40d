#pragma once
// The body of cEntity::setAnim (slot 6), which forwards through the race links: starts an
// animation of the rider sprite at the frame step's time.

#include <cstdint>

class cEntity;

struct EntityAnimation {
    static void setAnim(cEntity* e, int32_t anim);
};
