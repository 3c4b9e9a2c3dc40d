#pragma once
// ASpriteInstance: one placed, animated use of an ASprite: a position, transform flags, a palette
// and an animation player that steps through one animation's frames in game time (fixed point,
// 4096 = one second; one tick of an animation frame lasts tickLength = 270, 66 ms).
//
//   setAnim(a) / setAnimLoop(a, loop)   start animation a (a running one is not restarted)
//   update(dt)                         advance by dt; time a frame overran carries into the next
//   paint(g)                           draw the current animation frame at (x, y)
//
// With frameDuration negative the instance does not animate: paint shows module `anim`, or else
// frame `aframe`. `finished` tells callers an animation ended (it stays on its last frame).
// `queue` (ended by a negative entry) names animations to play after the current one.
//
// An animation whose frames together last no time ends after one pass instead of spinning, and
// an animation index the sprite does not have finishes at once. An instance that loses its
// sprite while playing plays on with no frames: it finishes when its current frame's time is up.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;
class javax_microedition_lcdui_Graphics;

class ASpriteInstance : public Object {
public:
    static constexpr int32_t kClassId = 117;

    static void listRefs(tolv::RefList& refs);

    // A new instance: every field 0 or null, finished true.
    static ASpriteInstance* create();
    void initFields();
    // The class's second field initialiser: the same fields 0 or null, but finished false.
    void clearFields();

    void setAnimLoop(int32_t anim, bool loop);
    // Slot 6.
    virtual void setAnim(int32_t anim) { setAnimLoop(anim, false); }
    void update(int32_t dt);
    // update by the frame's game time (GameState::frameTick).
    void updateFrame();
    bool nextQueued();
    void paint(javax_microedition_lcdui_Graphics* g);

    // (66 << 12) / 1000: one animation tick in game fixed point.
    static tolv::Static<int32_t> tickLength;
    // The int[8] {0, 2, 1, 3, 5, 7, 3, 6} the class's static initialiser makes; nothing reads it.
    static tolv::Static<IntArray*> initTable;
    static void staticInit();

    int32_t x;
    int32_t y;
    int32_t flags;
    ASprite* sprite;
    int32_t palette;
    int32_t anim;
    IntArray* queue;
    int8_t queueIndex;
    int32_t aframe;
    int32_t frameDuration;
    int32_t time;
    bool finished;
    bool loop;

private:
    // The duration of animation frame i of the current animation, 0 when anim is negative.
    int32_t durationOf(int32_t i);
    // The current animation's frame count. Both read the sprite, and log a missing one as any
    // null receiver is logged (then 0).
    int32_t frameCount();
    bool validAnim(int32_t a);
};
