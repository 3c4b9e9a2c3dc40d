/*
 * Implements the helpers every front-end screen shares, as thin wrappers over the LifecycleStatics
 * sprite and font arrays, the current Graphics and the sound player. Lookups return null for a
 * slot out of range or an entry that is not an ASprite, and every painter does nothing when its
 * sprite or Graphics is missing, so a screen can paint before its assets are loaded. Sound goes
 * through HalvixPlayer on channel 1 and only while Util::channelVolume[1] is nonzero. The slide,
 * bounce and backdrop helpers turn frame counters and line counts into pixels with tolv::jdiv,
 * which truncates toward zero. touchPageArrows is the one input handler here: it reads the
 * released stylus point and moves FrontEndStatics::objectivePage.
 */
#include "game/frontend/ScreenFurniture.h"

#include "game/base/Career.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PlayerColor.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/base/TouchInput.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/TextBoxes.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/GameState.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/sprites/SoftKeys.h"
#include "game/sprites/SpriteSlots.h"

#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

// The classId check turns a non-sprite object in the arrays into null instead of a bad cast.
ASprite* asSprite(Object* object)
{
    if (!object || object->classId != ASprite::kClassId)
        return nullptr;
    return static_cast<ASprite*>(object);
}

// A null operand yields the other one, so a missing piece drops out of the concatenation; two
// nulls give null.
String* concatOrSelf(String* a, String* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return a->concat(b);
}

}

bool ScreenFurniture::inCareer() { return Career::careerMode != 0; }

ASprite* ScreenFurniture::spriteAt(int32_t slot)
{
    ObjectArray* sprites = LifecycleStatics::sprites;
    if (!sprites || slot < 0 || slot >= sprites->count())
        return nullptr;
    return asSprite(sprites->get(slot));
}

ASprite* ScreenFurniture::screenFont(int32_t font)
{
    ObjectArray* fonts = LifecycleStatics::fonts;
    if (!fonts || font < 0 || font >= fonts->count())
        return nullptr;
    return asSprite(fonts->get(font));
}

javax_microedition_lcdui_Graphics* ScreenFurniture::screenGraphics()
{
    return GameState::currentGraphics;
}

void ScreenFurniture::paintSpriteFrame(int32_t slot, int32_t frame, int32_t x, int32_t y)
{
    ASprite* sprite = spriteAt(slot);
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (sprite && g)
        sprite->paintFrame(g, frame, x, y, 0, 0, 0);
}

void ScreenFurniture::paintSpriteAnim(int32_t slot, int32_t anim, int32_t x, int32_t y)
{
    ASprite* sprite = spriteAt(slot);
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (sprite && g)
        CachedFrames::paintAnim(g, sprite, anim, GameState::frameCount, x, y);
}

void ScreenFurniture::selectFontPalette(int32_t font, int32_t palette)
{
    if (ASprite* f = screenFont(font))
        f->setPalette(palette);
}

// Index 1 of channelVolume is the effects channel; a cue is dropped when that array is too short
// or the channel is muted.
void ScreenFurniture::playCue(int32_t sound)
{
    IntArray* volumes = Util::channelVolume;
    if (!volumes || volumes->count() < 2 || volumes->get(1) == 0)
        return;
    int32_t priority = SoundSettings::musicSoundId == sound ? 1 : 2;
    HalvixPlayer::queueCommand(1, HalvixPlayer::Play, sound, priority, 100, 1);
}

void ScreenFurniture::saveGame()
{
    SaveRecord::saveLoad(true, true);
}

CharArray* ScreenFurniture::textChars(int32_t id)
{
    String* text = Util::getString(id);
    return text ? text->toCharArray() : nullptr;
}

// For example, number 3 and count 10 give the kEmptyText constant, then "3", the kCounterSeparator
// constant, then "10"; any null piece is skipped.
CharArray* ScreenFurniture::counterText(int32_t number, int32_t count)
{
    String* s = StaticClass::stringConstant(tolv::sc::kEmptyText);
    s = concatOrSelf(s, String::valueOf(number));
    s = concatOrSelf(s, StaticClass::stringConstant(tolv::sc::kCounterSeparator));
    s = concatOrSelf(s, String::valueOf(count));
    return s ? s->toCharArray() : nullptr;
}

// Both buttons sit on the bottom edge of the 640 x 480 screen, the left one at x 0 and the right
// one flush with x 640, each offset by the size of its layout module. frame and module are shared
// by both sides, and layout overwrites both whenever it accepts a kind.
void ScreenFurniture::paintSoftKeys(int32_t leftKind, int32_t rightKind, bool alternate)
{
    ASprite* keys = SoftKeys::hudSprite;
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!keys || !g)
        return;
    // Frame and the module whose size places the button, by kind.
    auto layout = [alternate](int32_t kind, int32_t& frame, int32_t& module) {
        // For example, kind 2 with alternate gives frame 4 and module 3, and frame 10 while the
        // stylus is over its zone.
        switch (kind) {
        case 1:
            frame = alternate ? 3 : 0;
            module = alternate ? 3 : 0;
            return true;
        case 2:
            frame = alternate ? 4 : 1;
            module = alternate ? 3 : 1;
            return true;
        case 3:
            frame = 2;
            module = alternate ? 3 : 1;
            return true;
        default:
            return false;
        }
    };
    // Widths and heights are unsigned 16-bit values.
    auto width = [keys](int32_t m) { return keys->getModuleWidth(m) & 0xFFFF; };
    auto height = [keys](int32_t m) { return keys->getModuleHeight(m) & 0xFFFF; };
    int32_t frame = 0;
    int32_t module = 0;
    if (layout(leftKind, frame, module)) {
        if (TouchInput::isPointerInZone(13))
            frame += 6;
        keys->paintFrame(g, frame, 0, 480 - height(module), 0, 0, 0);
    }
    if (layout(rightKind, frame, module)) {
        if (TouchInput::isPointerInZone(14))
            frame += 6;
        keys->paintFrame(g, frame, 640 - width(module), 480 - height(module), 0, 0, 0);
    }
}

void ScreenFurniture::paintSoftKey()
{
    selectFontPalette(kMenuFont, 3);
    GameText::drawTextWrapped(textChars(9), kMenuFont, 636, 462, 400, 24);
}

// The returned top centres `lines` rows of 55 pixels in 431 pixels, plus 5: 3 lines give jdiv(266,
// 2) + 5 = 138, and 8 lines give jdiv(-9, 2) + 5 = 1.
int32_t ScreenFurniture::paintPopupBackdrop(int32_t lines, int32_t leftKind, int32_t rightKind)
{
    if (javax_microedition_lcdui_Graphics* g = screenGraphics()) {
        // setColor keeps only the RGB part: the backdrop is opaque black.
        g->setColor(static_cast<int32_t>(0xDC000000u));
        g->fillRect(0, 0, 640, 480);
    }
    paintSoftKeys(leftKind, rightKind, false);
    return tolv::jdiv(431 - lines * 55, 2) + 5;
}

void ScreenFurniture::clearScreen()
{
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!g)
        return;
    // The clip is set in untranslated screen coordinates, so the fill covers the whole screen
    // whatever translation an earlier painter left.
    g->setClip(-g->getTranslateX(), -g->getTranslateY(), 640, 480);
    g->setColor(0);
    CachedFrames::fillRectClipped(g, 0, 0, 640, 480);
    if (GameState::gameState != GameState::kStateFrontEndLoad && GameState::gameState != GameState::kStateLeaveRace)
        LoadingScreen::paintLoadingBackground(0, 452);
}

// Example with dist 100 over frames 0..4: t = 1 gives jdiv(300, 4) = 75, t = 4 gives 0, and any
// later t gives the resting 5. A t before start gives more than dist.
int32_t ScreenFurniture::slideOffset(int32_t dist, int32_t start, int32_t end, int32_t t)
{
    if (t < end)
        return tolv::jdiv((end - t) * dist, end - start);
    if (t == end)
        return 0;
    return 5;
}

int32_t ScreenFurniture::slideProgress(int32_t dist, int32_t start, int32_t end, int32_t t)
{
    // t is capped at end, so with dist 100 over 0..4, t = 2 gives 50 and t = 9 stays at 100.
    int32_t upTo = t < end ? t : end;
    return tolv::jdiv((upTo - start) * dist, end - start);
}

int32_t ScreenFurniture::paintTextLine(int32_t y, int32_t, int32_t textId, int32_t palette)
{
    selectFontPalette(kMenuFont, palette);
    // The text is drawn 55 pixels above the returned y, so chaining calls lays out one row per
    // call; the second parameter is ignored.
    if (textId > 0) {
        ASprite* font = screenFont(kMenuFont);
        // The player colour follows the palette the font now holds, falling back to `palette` when
        // the font is not loaded.
        PlayerColor::select(kMenuFont, font ? font->getCurrentPalette() : palette);
        GameText::drawCharsFont(textChars(textId), kMenuFont, 217, y - 55, 0);
    }
    return y + 55;
}

void ScreenFurniture::paintScrollArrow(bool up, int32_t x, int32_t y)
{
    ASprite* icons = spriteAt(kIconSprite);
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!icons || !g)
        return;
    icons->setPalette(0);
    icons->paintFrame(g, up ? 7 : 8, x, y, 0, 0, 0);
}

int32_t ScreenFurniture::rowBounce(int32_t t)
{
    if (t < 0)
        return 0;
    // An ease-out parabola: t = 1 gives 2, t = 3 gives 6 and t = 6 gives 9, reaching 10 at t = 7.
    if (t < 7)
        return tolv::jdiv((t - 14) * t * -10, 49);
    return 10;
}

void ScreenFurniture::paintIconText(int32_t textId, int32_t y, int32_t width)
{
    TextBoxes::drawIconTextBox(textId, y, width);
}

void ScreenFurniture::paintTitle(int32_t textId)
{
    selectFontPalette(kMenuFont, 3);
    PlayerColor::select(kMenuFont, 3);
    GameText::drawSlantedText(textChars(textId), kMenuFont, 16, 16, 20, -1);
}

void ScreenFurniture::playPageSound()
{
    IntArray* volumes = Util::channelVolume;
    // Unlike playCue, this cue is also skipped while channel 1 is already sounding.
    if (!volumes || volumes->get(1) == 0 || Util::isSoundPlayingGuarded(1))
        return;
    int32_t priority = SoundSettings::musicSoundId == 11 ? 1 : 2;
    HalvixPlayer::queueCommand(1, HalvixPlayer::Play, 11, priority, 100, 1);
}

void ScreenFurniture::touchPageArrows()
{
    if (!TouchInput::pointerReleasedFlag)
        return;
    int32_t px = TouchInput::pointerReleasedX;
    int32_t py = TouchInput::pointerReleasedY;
    bool inObjectivePopup = GameState::gameState == GameState::kStateObjectivesPopup;
    int32_t page = FrontEndStatics::objectivePage;
    // On an objectives page the up box is x 275..369, y 166..206 and the down box x 275..369, y
    // 323..363. In the popup they step the page within 0..2; outside it, up always goes to page 1
    // and down to page 2.
    if (page != 0) {
        if (274 < px && px < 370 && 166 <= py && py < 207) {
            playPageSound();
            page = page - 1 < 0 ? 0 : page - 1;
            if (!inObjectivePopup)
                page = 1;
            FrontEndStatics::showObjectivePage(page);
        } else if (274 < px && px < 370 && 322 < py && py < 364) {
            playPageSound();
            page = page + 1 > 2 ? 2 : page + 1;
            if (!inObjectivePopup)
                page = 2;
            FrontEndStatics::showObjectivePage(page);
        }
    } else if (inObjectivePopup && TouchInput::isPointInRect(px, py, 274, 322, 96, 42)) {
        playPageSound();
        FrontEndStatics::showObjectivePage(1);
    }
}
