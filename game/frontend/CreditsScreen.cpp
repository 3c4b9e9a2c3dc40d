/*
 * Paints and advances the credits scroll each frame, drawing texts 113 to 176 as wrapped lines
 * with the version text joined to text 114, and decides when a run ends and where it goes next.
 */
#include "game/frontend/CreditsScreen.h"

#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/frontend/FrontEndStatics.h"
#include "platform/lcdui/Graphics.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"

namespace {

String* creditsLine(int32_t id)
{
    // Text 114 gets FrontEndStatics::versionChars appended; a missing version leaves the text as
    // it is, and a missing text leaves the version alone.
    String* text = Util::getString(id);
    if (id != CreditsScreen::kVersionText)
        return text;
    CharArray* version = FrontEndStatics::versionChars;
    if (!version)
        return text;
    String* suffix = String::create(version);
    if (!text)
        return suffix;
    return suffix ? text->concat(suffix) : text;
}

}

void CreditsScreen::paintScreen17()
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    g->setClip(0, 0, 640, 480);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
    ScreenFurniture::paintTitle(11);
    if (!SaveRecord::screen17Pending)
        ScreenFurniture::paintSoftKeys(-1, 2, false);
    g->setClip(0, 110, 640, 282);

    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont);
    // Line height in pixels; 0 without the font, which stacks every text at the same y.
    int32_t h = font ? font->getFontHeight() + font->getLineSpacing() : 0;
    int32_t y = FrontEndStatics::creditsScroll;
    int32_t n = 0;
    for (int32_t id = kFirstText; id <= kLastText; ++id) {
        if (y > 480)
            break;
        String* text = creditsLine(id);
        // Each text starts below the previous one by that text's line count: if text 113 wraps to
        // 2 lines and h is 30, text 114 sits 60 lower. n is 0 for the first text, so text 113 sits
        // at creditsScroll.
        y += h * n;
        // Texts more than 100 pixels above the top are measured but not drawn, and the loop stops
        // once y passes 480.
        if (y > -100) {
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
            GameText::drawWrappedText(text, ScreenFurniture::kMenuFont, 320, y, 17);
        }
        n = GameText::countLines(text ? text->toCharArray() : nullptr);
    }
    g->setClip(0, 0, 640, 480);
    FrontEndStatics::scrollCredits(TouchInput::pointerPressedFlag ? 4 : 2);

    // y is now the top of text 176, or a value past 480 after the break, so the run ends only once
    // text 176 has scrolled above y 0.
    if (y >= 0)
        return;
    // At the end of the career the credits run once and move on; in every other case they restart
    // at 392.
    if (SaveRecord::screen17Pending && !SaveRecord::screen17Shown) {
        SaveRecord::markCreditsSeen();
        ScreenFurniture::saveGame();
        if (Bazaro::isAvailable()) {
            GameState::setState(GameState::kStatePromoTeaser);
        } else {
            GameState::setState(GameState::kStateMainMenu);
            ScreenFurniture::playCue(ScreenFurniture::kCueBack);
        }
        return;
    }
    FrontEndStatics::startCreditsAt(kStartY);
}
