#pragma once
// The riders of a race once the row painter has placed them: the player's rider as its animated
// sprite with palette and board, an opponent as a pre-scaled cached frame of the 3 x 3 grid (three
// looks by three poses), each with its short effect animation painted over it by elapsed time. The
// per-entity painters take the entity they paint.

#include "game/sprites/ASprite.h"
#include <cstdint>

class ASprite;
class cEntity;

struct EntityPainting {
    // By kind: the player's rider, an opponent's cached frame; a track object draws nothing.
    static void paint(cEntity* e);
    static void paintPlayerRider(cEntity* e, int32_t x, int32_t y);
    static void paintOpponent(cEntity* e, int32_t x, int32_t y, int32_t scale);
    static void paintEffectAnim(cEntity* e, int32_t x, int32_t y);
    static void paintRiderSprite(cEntity* e, int32_t x, int32_t y, int32_t palette, bool flip);

    // Paints the frame of animation anim that elapsed / total of its length has reached (the
    // last frame once past it) and tells whether the animation has run past its end. A total of
    // 0 or less counts as already over: the last frame, true.
    static bool paintAnimByRatio(ASprite* sprite, int32_t anim, int32_t x, int32_t y, int32_t elapsed, int32_t total);
};
