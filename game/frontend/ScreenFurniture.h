#pragma once
// What every front-end screen shares: the conventions for touch, sound cues and saving, and the
// small painters every screen uses (the soft-key buttons and label, the popup backdrop, the
// screen clear, the slide-in offset, the text-line painter and the scroll arrow).
//
// Touch boxes are tested strictly inside with the pressed point while the stylus is down, else
// the released point (TouchInput); a hit acts only on release. The soft keys are zone 13 (left,
// confirms) and zone 14 (right, goes back). A sound cue plays on the effects channel once,
// priority 1 when it is the current music and 2 otherwise, and only while that channel is on:
// 9 a row is chosen, 10 back, 11 an arrow moves a selection, 13 a locked item, 14 an item taken.
// Saving means the whole save record is built and stored.

#include "game/frontend/FrontEndStatics.h"
#include "game/sprites/ASprite.h"

#include <cstdint>

class ASprite;
class javax_microedition_lcdui_Graphics;

struct ScreenFurniture {
    // Sound cues.
    enum : int32_t { kCueChoose = 9, kCueBack = 10, kCueArrow = 11, kCueLocked = 13, kCueTaken = 14 };
    // Fonts of LifecycleStatics::fonts.
    enum : int32_t { kSmallFont = 0, kMenuFont = 1, kTextFont = 2 };
    // The padlock-opening animation of kArrowSprite (SpriteSlots.h).
    static constexpr int32_t kUnlockAnim = 4;

    // The sprite of slot `slot` of LifecycleStatics::sprites, or null when it is not loaded.
    static ASprite* spriteAt(int32_t slot);
    // Whether the screens show the career (else the quick race).
    static bool inCareer();
    // The font of slot `font` of LifecycleStatics::fonts, or null.
    static ASprite* screenFont(int32_t font);
    // The Graphics of the back buffer every screen draws on (GameState::currentGraphics).
    static javax_microedition_lcdui_Graphics* screenGraphics();
    // Frame `frame` of sprite slot `slot` at (x, y), nothing when the slot is empty.
    static void paintSpriteFrame(int32_t slot, int32_t frame, int32_t x, int32_t y);
    // Animation `anim` of sprite slot `slot` looped on GameState::frameCount.
    static void paintSpriteAnim(int32_t slot, int32_t anim, int32_t x, int32_t y);
    // Palette `palette` of font `font`.
    static void selectFontPalette(int32_t font, int32_t palette);
    // The sound cue of the conventions above.
    static void playCue(int32_t sound);
    // The settings and progress into the save record and the store.
    static void saveGame();
    // The text of text id `id` as chars (null for a missing text).
    static CharArray* textChars(int32_t id);
    // Concatenated texts and numbers for counters: constant 26, number, constant 281, count.
    static CharArray* counterText(int32_t number, int32_t count);

    // Left and right soft-key buttons of kind 1 (confirm), 2 (back) or 3; any other kind draws
    // nothing on its side. A button under the stylus shows its pressed look (frame + 6).
    static void paintSoftKeys(int32_t leftKind, int32_t rightKind, bool alternate);
    // The soft-key label: text 9 in palette 3 of font 1, right-aligned at the bottom.
    static void paintSoftKey();
    // Darkens the whole screen for a popup, paints the soft keys and returns the popup's top y
    // for `lines` text lines of 55 pixels.
    static int32_t paintPopupBackdrop(int32_t lines, int32_t leftKind, int32_t rightKind);
    // The whole screen black, then (outside states 8 and 50) the loading background.
    static void clearScreen();
    // The remaining distance of a slide-in over frames start..end at frame t: 5 past the end.
    static int32_t slideOffset(int32_t dist, int32_t start, int32_t end, int32_t t);
    // The covered distance of a slide over frames start..end at frame t.
    static int32_t slideProgress(int32_t dist, int32_t start, int32_t end, int32_t t);
    // Selects palette `palette` of font 1 and, for textId > 0, draws that text at (217, y - 55);
    // returns y + 55.
    static int32_t paintTextLine(int32_t y, int32_t ignored, int32_t textId, int32_t palette);
    // Frame 7 (up) or 8 of sprite 5 at (x, y), when that sprite is loaded.
    static void paintScrollArrow(bool up, int32_t x, int32_t y);
    // The bounce of a selected row: 0 before t = 0, easing out to 10 pixels at t = 7.
    static int32_t rowBounce(int32_t t);
    // A screen title: text `textId` slanted in palette 3 of font 1 at (16, 16).
    static void paintTitle(int32_t textId);
    // Forwards to the icon text box (nothing calls it).
    static void paintIconText(int32_t textId, int32_t y, int32_t width);

    // The page arrows of the objective pop-up (state 58) and of the selection screen (state 59):
    // a released stylus on an arrow turns the page, with the page sound.
    static void touchPageArrows();
    static void playPageSound();
};
