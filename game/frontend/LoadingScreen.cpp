/*
 * Paints the loading screen that is shown while content loads in steps. It draws a black
 * background with the menu art, a framed progress bar filled in proportion to done over total, a
 * percentage readout, and a tip or race hint above the bar. During a level load, tipShown and
 * loadingTipIndex together pick what appears: the tip until half the steps are done, then the next
 * tip is queued and the race hint replaces the tip.
 */
#include "game/frontend/LoadingScreen.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/frontend/TextBoxes.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/GameState.h"
#include "game/sprites/SpriteSlots.h"

#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

void LoadingScreen::paintLoadingBackground(int32_t x, int32_t y)
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    g->setColor(0);
    CachedFrames::fillRectClipped(g, 0, 0, 640, 480);
    if (ScreenFurniture::spriteAt(4)) {
        ScreenFurniture::paintSpriteFrame(4, 0, 0, 0);
        ScreenFurniture::paintSpriteFrame(4, 2, 0, 0);
    }
    // The grey rectangle stands in for the empty bar only while the bar sprite is not loaded.
    if (!ScreenFurniture::spriteAt(kBarSprite)) {
        g->setColor(0x484848);
        g->fillRect(x, y, kBarWidth, 18);
    }
}

void LoadingScreen::paintLoadingBar(int32_t x, int32_t y, int32_t done, int32_t total)
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    // A load that starts at step 0 clears tipShown, so every level load opens with a tip.
    if (done == 0)
        tipShown = 0;
    ASprite* bar = ScreenFurniture::spriteAt(kBarSprite);
    // Without the bar sprite, a height of 16 places the frame lines.
    int32_t h = bar ? bar->getFrameHeight(0) : 16;

    g->setColor(0x669999);
    g->drawLine(87, y, 495, y);
    g->drawLine(87, y + h + 3, 495, y + h + 3);
    g->drawLine(86, y + 1, 86, y + h + 2);
    g->drawLine(496, y + 1, 496, y + h + 2);

    // A total of 0 (no steps) shows an empty bar instead of dividing by zero.
    int32_t percent = total != 0 ? tolv::jdiv(done * 100, total) : 0;
    // With done 174 of 348, percent is 50 and filled is 205 pixels of the 410-pixel bar.
    int32_t filled = tolv::jdiv(percent * kBarWidth, 100);
    if (bar) {
        // Subtracting the translation keeps the clip in screen coordinates. The clip width reveals
        // only the filled part of the full bar frame.
        g->setClip(kBarLeft - g->getTranslateX(), y - g->getTranslateY(), filled, 16);
        bar->paintFrame(g, 0, kBarLeft, y, 0, 0, 0);
    } else {
        g->setColor(0xFF0000);
        g->fillRect(x, y + 1, filled, 16);
    }
    // Restores the full-screen clip for the text painted below.
    g->setClip(-g->getTranslateX(), -g->getTranslateY(), 640, 480);

    int32_t state = GameState::gameState;
    // No tip while returning to the sound question or during sprite and player reloads. Other
    // states show the tip on every frame.
    if (GameState::returnState != GameState::kStateSoundQuestion && state != GameState::kStateSpriteReload && state != GameState::kStatePlayerReload) {
        if (state != GameState::kStateLevelLoad) {
            paintLoadingTip();
        } else if (!tipShown) {
            paintLoadingTip();
            // Once done reaches half of total (174 of 348), the next tip is queued and tipShown
            // switches to the hint.
            if (total <= 2 * done) {
                nextLoadingTip();
                tipShown = 1;
            }
        } else {
            paintTextScreen();
        }
    }

    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
    GameText::drawCharsFont(FrontEndStatics::loadingTitle, ScreenFurniture::kTextFont, 499, 451, 20);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 4);
    String* label = StaticClass::stringConstant(tolv::sc::kEmptyText);
    String* number = String::valueOf(percent);
    // If the label string is missing, only the number is drawn.
    String* text = label && number ? label->concat(number) : number;
    GameText::drawTextFont(text, ScreenFurniture::kTextFont, 494, 451, 24);
    // Asks the lifecycle to skip the next frame's sleep, so load steps are not slowed to frame
    // pace.
    LifecycleStatics::skipNextFrameSleep();
}

void LoadingScreen::paintLoadingTip()
{
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
    if (String* title = tipTitle)
        GameText::drawWrappedText(title, ScreenFurniture::kMenuFont, 320, 110, 17);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 0);
    // Until a description is loaded the lines are the start-up int[10], which shows nothing.
    Object* lines = GameTables::descriptionLines;
    // Only a char array is drawn as an icon list; any other object leaves the tip body blank.
    if (lines && lines->classId == CharArray::kClassId)
        GameText::drawIconList(static_cast<CharArray*>(lines), ScreenFurniture::kTextFont, 237, 169, 2);
}

void LoadingScreen::nextLoadingTip()
{
    ObjectArray* tips = GameTables::loadingTips;
    int32_t count = GameTables::loadingTipCount;
    int32_t i = loadingTipIndex;
    // A bad index or empty tip table resets the index to 0 and leaves the current title as it is.
    if (!tips || count <= 0 || i < 0 || i >= tips->count()) {
        loadingTipIndex = 0;
        return;
    }
    IntArray* tip = static_cast<IntArray*>(tips->get(i));
    if (tip && tip->count() > 0)
        tipTitle = Util::getString(tip->get(0));
    // The index wraps with the tip count: with 5 tips, index 4 is followed by 0.
    loadingTipIndex = tolv::jrem(i + 1, count);
}

void LoadingScreen::paintTextScreen()
{
    // Career mode 0 shows the quick race hint, and any other value shows the event goals.
    if (Career::careerMode == 0) {
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 1);
        GameText::drawWrappedText(Util::getString(60), ScreenFurniture::kMenuFont, 320, 110, 17);
        TextBoxes::drawIconTextBox(61, 160, 600);
    } else {
        TextBoxes::paintEventGoals(150, 532);
    }
}

void LoadingScreen::paintLoadingAnim()
{
    ASprite* sprite = ScreenFurniture::spriteAt(22);
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!sprite || !g)
        return;
    int64_t time = GameState::frameCount;
    // In the pause states and beyond, when entered from before the race, the animation holds at
    // the frame the race screen was entered.
    if (GameState::gameState >= GameState::kStatePauseMenu && GameState::previousState < GameState::kStateRace)
        time = GameState::raceScreenEntryFrame;
    CachedFrames::paintAnim(g, sprite, 0, time, 320, 240);
}
