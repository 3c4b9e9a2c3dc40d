/*
 * Plays one ASprite animation at a place on screen. setAnimLoop picks an animation and sets its
 * first frame's length. update spends game time on frames and moves on through the queue, then
 * loops or stops. paint draws whatever anim, aframe and frameDuration now name. The fields
 * frameDuration, time and finished are shared by all of these: time carries one frame's overrun
 * into the next, and setAnimLoop does not reset it.
 */
#include "game/sprites/ASpriteInstance.h"

#include "game/base/GameState.h"
#include "game/sprites/ASprite.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"

tolv::Static<int32_t> ASpriteInstance::tickLength;
tolv::Static<IntArray*> ASpriteInstance::initTable;

// Lists the two fields that hold runtime objects: the sprite and the queue array.
void ASpriteInstance::listRefs(tolv::RefList& refs)
{
    refs.add<ASpriteInstance>(&ASpriteInstance::sprite);
    refs.add<ASpriteInstance>(&ASpriteInstance::queue);
}

void ASpriteInstance::staticInit()
{
    tickLength = (66 << 12) / 1000;
    initTable = IntArray::fillVarargs({ 0, 2, 1, 3, 5, 7, 3, 6 });
}

ASpriteInstance* ASpriteInstance::create()
{
    ASpriteInstance* instance = tolv::allocObject<ASpriteInstance>();
    if (instance)
        instance->initFields();
    return instance;
}

// A created instance starts finished, so update does nothing until setAnimLoop is called.
void ASpriteInstance::initFields() { finished = true; }

void ASpriteInstance::clearFields()
{
    x = y = flags = 0;
    sprite = nullptr;
    palette = anim = 0;
    queue = nullptr;
    queueIndex = 0;
    aframe = frameDuration = time = 0;
    finished = false;
    loop = false;
}

void ASpriteInstance::updateFrame() { update(GameState::frameTick); }

bool ASpriteInstance::validAnim(int32_t a) { return sprite && a >= 0 && a < sprite->getAnimCount(); }

int32_t ASpriteInstance::durationOf(int32_t i)
{
    if (anim < 0 || !tolv::nullCheck(sprite))
        return 0;
    // Frame times are stored in ticks. For example, a stored time of 3 gives 3 * 270 = 810, about
    // a fifth of 4096.
    return sprite->getAFrameTime(anim, i) * tickLength;
}

int32_t ASpriteInstance::frameCount()
{
    if (!tolv::nullCheck(sprite))
        return 0;
    return sprite->getAFrameCount(anim);
}

void ASpriteInstance::setAnimLoop(int32_t a, bool loopIt)
{
    // Asking again for the animation already playing keeps its frame and time. A finished
    // animation restarts from frame 0, even when it has the same index.
    if (a == anim && !finished)
        return;
    aframe = 0;
    anim = a;
    loop = loopIt;
    if (!validAnim(a)) {
        // Nothing to play: the player stays finished instead of stepping through nothing.
        frameDuration = 0;
        finished = true;
        return;
    }
    frameDuration = durationOf(0);
    finished = false;
}

bool ASpriteInstance::nextQueued()
{
    if (!queue || queueIndex + 1 >= queue->count() || queue->get(queueIndex + 1) < 0)
        return false;
    queueIndex = static_cast<int8_t>(queueIndex + 1);
    // finished is set first so that setAnimLoop restarts even when the queued animation is the
    // current one. Its result then tells whether the queued index was valid.
    finished = true;
    setAnimLoop(queue->get(queueIndex), loop);
    return !finished;
}

void ASpriteInstance::update(int32_t dt)
{
    if (finished)
        return;
    // Frames passed without time: more than a whole animation of them means no frame lasts any
    // time, and the loop would never end. Without a sprite the animation has no frames, so it
    // ends once its current frame's time has run out.
    int32_t idleSteps = 0;
    while (time >= frameDuration) {
        const int32_t frames = frameCount();
        // Example: take three frames that each last 0, with loop on. idleSteps reaches 5 > 3 + 1
        // on the fifth step, and the player finishes instead of cycling forever.
        if (frameDuration <= 0 && ++idleSteps > frames + 1) {
            finished = true;
            break;
        }
        if (frameDuration > 0)
            idleSteps = 0;
        time -= frameDuration;
        aframe += 1;
        if (aframe < frames || nextQueued()) {
            frameDuration = durationOf(aframe);
        } else if (finished) {
            break; // the queue named an animation the sprite does not have
        } else if (loop) {
            aframe = 0;
            frameDuration = durationOf(0);
        } else {
            // A non-looping animation holds its last frame, because aframe steps back to the final
            // index.
            aframe -= 1;
            finished = true;
            break;
        }
    }
    // dt is added only after the frames are stepped, so a frame whose time it uses up is left on
    // the next call.
    time += dt;
}

void ASpriteInstance::paint(javax_microedition_lcdui_Graphics* g)
{
    if (!sprite)
        return;
    // The palette is a setting of the shared ASprite. It is restored after drawing so other users
    // of the sprite see it unchanged.
    const int32_t saved = sprite->getCurrentPalette();
    sprite->setPalette(palette);
    if (frameDuration >= 0) {
        if (anim >= 0 && anim < sprite->getAnimCount())
            sprite->paintAnimFrame(g, anim, aframe, x, y, flags, 0, 0);
    } else if (anim >= 0) {
        sprite->paintModule(g, anim, x, y, flags);
    } else if (aframe >= 0) {
        sprite->paintFrame(g, aframe, x, y, flags, 0, 0);
    }
    sprite->setPalette(saved);
}
