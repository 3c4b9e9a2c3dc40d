// Which subsystems the core's seams reach. Every subsystem that is built sets its hooks here;
// the calls of the others report themselves as not available (Seam.h):
//   - sound: the command queue (HalvixPlayer) and Util's sound requests and settings;
//   - save: the save record and the record-store wrapper;
//   - maths: the game's generator;
//   - sprites: the painters, queries and palettes of ASprite, and the text colours.
//   - loaders: sprite, font, text and sound loading and the load-step machines;
//   - text: the core's loading title and text drawing through the game's text helpers (GameText);
//   - race: the core's race calls.

#include "game/core/seams/Seam.h"

#include "game/core/Career.h"
#include "game/core/RaceStatesWiring.h"
#include "game/data/LoaderWiring.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/race/RaceProgressLinks.h"
#include "game/render/RenderWiring.h"
#include "game/sprites/GameText.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/LifecycleStatics.h"
#include "game/core/FrameDriver.h"
#include "game/core/PlayerColor.h"
#include "game/core/Rms.h"
#include "game/core/SaveRecord.h"
#include "game/core/SoundSettings.h"
#include "game/core/TouchInput.h"
#include "game/core/Util.h"
#include "game/core/seams/MathSeam.h"
#include "game/core/seams/SaveSeam.h"
#include "game/core/seams/SoundSeam.h"
#include "game/core/seams/SpriteSeam.h"
#include "game/sprites/ASprite.h"

#include "runtime/Exceptions.h"

namespace {

// A sprite of cGame::sprites or cGame::fonts, or null (logged as a failed null check or cast)
// when the slot is empty or holds something else.
ASprite* asSprite(Object* object)
{
    if (!tolv::nullCheck(object) || !tolv::checkCast(object, ASprite::kClassId))
        return nullptr;
    return static_cast<ASprite*>(object);
}

ASprite* font(int32_t slot)
{
    ObjectArray* fonts = LifecycleStatics::fonts;
    if (!tolv::nullCheck(fonts))
        return nullptr;
    Object* entry = fonts->get(slot);
    if (tolv::exceptionPending())
        return nullptr;
    return asSprite(entry);
}

void wireSound()
{
    SoundSeam::Hooks& h = SoundSeam::hooks();
    h.queueCommand = &HalvixPlayer::queueCommand;
    h.update = &HalvixPlayer::update;
    h.stopAll = &HalvixPlayer::stopAll;
    h.getCurrentSound = &HalvixPlayer::getCurrentSound;
    h.initSound = &Util::initSound;
    h.setMasterVolume = &HalvixPlayer::setMasterVolume;
    h.playSound = &Util::playSound;
    h.isSoundPlayingGuarded = &Util::isSoundPlayingGuarded;
    h.applySoundSettings = &SoundSettings::applySoundSettings;
}

void wireSave()
{
    SaveSeam::Hooks& h = SaveSeam::hooks();
    h.saveLoad = &SaveRecord::saveLoad;
    h.resetProgress = &SaveRecord::resetProgress;
    h.isSaveBusy = [] { return SaveRecord::saveBusy != 0; };
    h.probeStore = &Rms::probe;
}

void wireMaths()
{
    MathSeam::hooks().randomRange = &Util::randomRange;
}

void wireSprites()
{
    SpriteSeam::Hooks& h = SpriteSeam::hooks();
    h.paintFrame = [](Object* sprite, int32_t frame, int32_t x, int32_t y, int32_t flags) {
        if (ASprite* s = asSprite(sprite))
            s->paintFrame(FrameDriver::currentGraphics, frame, x, y, flags, 0, 0);
    };
    h.paintAnimFrame = [](Object* sprite, int32_t anim, int32_t aframe, int32_t x, int32_t y, int32_t flags) {
        if (ASprite* s = asSprite(sprite))
            s->paintAnimFrame(FrameDriver::currentGraphics, anim, aframe, x, y, flags, 0, 0);
    };
    h.getAFrameCount = [](Object* sprite, int32_t anim) {
        ASprite* s = asSprite(sprite);
        return s ? s->getAFrameCount(anim) : 0;
    };
    h.buildModuleImages = [](Object* sprite, int32_t palette, int32_t first, int32_t last, int32_t flag) {
        if (ASprite* s = asSprite(sprite))
            s->buildModuleImages(palette, first, last, flag);
    };
    h.freeSourceData = [](Object* sprite) {
        if (ASprite* s = asSprite(sprite))
            s->freeSourceData();
    };
    // The race's touch controls ask, and keep the answer in TouchInput::touchMarkers: that list
    // is filled again when it is long enough, so a stylus press in a race makes no new one.
    h.getFrameMarkers = [](Object* sprite, int32_t frame) -> IntArray* {
        ASprite* s = asSprite(sprite);
        return s ? ASprite::getFrameMarkers(s, frame, TouchInput::touchMarkers, 0, -1) : nullptr;
    };
    // The palette of the font, then the two text colours of the palette it now has.
    h.selectFontPalette = [](int32_t slot, int32_t palette) {
        ASprite* f = font(slot);
        if (!f)
            return;
        f->setPalette(palette);
        if (!tolv::exceptionPending())
            PlayerColor::select(slot, f->getCurrentPalette());
    };
    // One block serves as the sprite decoder's buffer and as the scratch pixels of the frame
    // flattening, the scaled drawing and the race's rasterisers.
    h.shareScratchBuffer = [](IntArray* buffer) {
        ASprite::decodeBuffer = buffer;
        SpriteBlocks::scratchPixels = buffer;
    };
}

}

namespace {

void wireText()
{
    // The core's loading title is the screens' slanted title: the same call at (16, 16), each
    // character a pixel higher than the one before; the width it passes is not needed.
    SpriteSeam::Hooks& sprites = SpriteSeam::hooks();
    sprites.drawCharsFont = GameText::drawCharsFont;
    sprites.drawTextWrapped = GameText::drawTextWrapped;
    sprites.drawFormattedText = [](CharArray* text, int32_t font, int32_t x, int32_t y, int32_t, int32_t anchor) {
        GameText::drawSlantedText(text, font, x, y, anchor, -1);
    };
}

}

void wireSeams()
{
    wireSound();
    wireSave();
    wireMaths();
    wireSprites();
    wireText();
    wireLoaderSeam();
    RaceProgressLinks::wireCoreSeam();
    wireRaceStates();
    RenderWiring::wireRaceScene();
}

namespace {

// The program and every test start wired.
const bool s_wired = (wireSeams(), true);

}
