#pragma once
// The riders of a race once the row painter has placed them: the player's rider as its animated
// sprite with palette and board, an opponent as a pre-scaled cached frame of the 3 x 3 grid (three
// looks by three poses), each with its short effect animation painted over it by elapsed time. The
// per-entity painters are cEntity's own (cEntity::paint and the four below it);

#include "game/sprites/ASprite.h"
#include <cstdint>

class ASprite;

struct EntityPainting {
    // Paints the frame of animation anim that elapsed / total of its length has reached (the
    // last frame once past it) and tells whether the animation has run past its end. A total of
    // 0 or less counts as already over: the last frame, true.
    static bool paintAnimByRatio(ASprite* sprite, int32_t anim, int32_t x, int32_t y, int32_t elapsed, int32_t total);
};
