/*
 * Runs the main menu as a small step machine in GameState::subState. Step 0 paints once, step 1
 * waits for a tap while items bounce under the stylus, step 2 passes, and from step 3 the chosen
 * action runs. mainMenuInput hit-tests the item positions that paintMainMenuItems stores from the
 * button sprite's layout markers. It records the choice in stateCounter and menuChosen, which
 * runMainMenu and runAction read. Hidden promotion items are skipped both when painting and when
 * hit-testing, so positions are shared only by the shown items.
 */
#include "game/frontend/MainMenu.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/SaveRecord.h"
#include "game/base/TouchInput.h"
#include "platform/lcdui/Graphics.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceProgressStatics.h"

#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

// Frame 27 of the button sprite holds the item positions as markers; labels 7, 8 and 5 are the
// promotion, promotion link and career items.
constexpr int32_t kLayoutFrame = 27;
constexpr int32_t kPromoLabel = 7;
constexpr int32_t kPromoLinkLabel = 8;
constexpr int32_t kCareerLabel = 5;

// The slide back of the item chosen before: 10 pixels out, back in over seven frames.
int32_t slideBack(int32_t t)
{
    if (t < 0)
        return 10;
    // An ease-in curve: t 0 gives 10, t 3 gives 4, t 6 gives 1, and from t 7 on the offset is 0.
    if (t < 7)
        return tolv::jdiv((t - 14) * t * 10, 49) + 10;
    return 0;
}

}

int32_t MainMenu::itemAction(int32_t index)
{
    // -1 is the fallback given to valueAt and stands for "no action" throughout.
    return game_tables::valueAt(GameTables::mainMenuItems, index, -1);
}

int32_t MainMenu::itemLabel(int32_t index)
{
    return game_tables::valueAt(GameTables::mainMenuTexts, index, -1);
}

bool MainMenu::isMenuItemEnabled(int32_t index)
{
    int32_t label = itemLabel(index);
    // Labels are matched instead of indices, so the table order decides which items can be hidden.
    if (label == kPromoLabel)
        return Bazaro::isAvailable();
    if (label == kPromoLinkLabel)
        return Bazaro::hasEntry();
    return true;
}

bool MainMenu::mainMenuInput()
{
    if (GameState::subState != 1)
        return false;
    bool shown3 = isMenuItemEnabled(3);
    bool shown4 = isMenuItemEnabled(4);
    // Hidden items reduce the hit-test positions. at is the first hidden index: 3 when item 3 is
    // hidden, otherwise 4, and 0 when neither is hidden.
    int32_t skip = (shown3 ? 0 : 1) + (shown4 ? 0 : 1);
    int32_t at = !shown3 ? 3 : (!shown4 ? 4 : 0);
    IntArray* points = FrontEndStatics::mainMenuPoints;
    if (!points)
        return false;
    int32_t item = TouchInput::hitTestPoints(points, kItemHalfWidth, kItemHalfHeight, skip, at);
    if (item < 0 || item >= kItemCount)
        return false;
    GameState::setItemTouched(true);
    // While the stylus is down, the selection follows it and nothing is chosen.
    if (!TouchInput::pointerReleasedFlag) {
        GameState::setStateCounter(item);
        return false;
    }
    // The item chosen is the one selected while the stylus was down, not the one released on.
    menuChosen = GameState::stateCounter;
    int32_t action = itemAction(menuChosen);
    if (action == -1)
        return false;
    // Exit changes state itself and returns false, so runMainMenu does not step on.
    if (action == GameTables::kMenuExit) {
        ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        // The previous state and the step stay as they are.
        GameState::switchStateKeepingStep(GameState::kStateExitConfirm);
        return false;
    }
    // A quick race always starts from track 0.
    if (action == GameTables::kMenuQuickRace)
        SceneSelection::selectTrack(0);
    ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
    return true;
}

void MainMenu::runMainMenu(bool chosen)
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    int32_t step = GameState::subState;
    // Steps 0 and 1 clear to black; step 2 and the action steps leave the last picture on screen.
    if (g && (step == 0 || step == 1)) {
        g->setColor(0);
        g->setClip(0, 0, 640, 480);
        g->fillRect(0, 0, 640, 480);
    }
    switch (step) {
    case 0:
        if (g)
            g->setClip(0, 0, 640, 480);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
        ScreenFurniture::paintSpriteFrame(kOverlaySprite, 0, 0, 0);
        paintMainMenuItems();
        // The first frame moves straight to step 1 with the tick count at 1.
        GameState::setSubState(1);
        GameState::setStateTicks(1);
        return;
    case 1:
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
        ScreenFurniture::paintSpriteFrame(kOverlaySprite, 0, 0, 0);
        paintMainMenuItems();
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
        break;
    case 2:
        break;
    default:
        runAction();
        break;
    }
    // Without a choice, step 3 and beyond only count frames. Earlier steps wait until the tick
    // count reaches the step's entry in mainMenuItemStates; an entry of -1 waits forever. A choice
    // advances at once.
    if (!chosen) {
        if (step >= 3) {
            GameState::setStateTicks(GameState::stateTicks + 1);
            return;
        }
        int32_t d = game_tables::valueAt(GameTables::mainMenuItemStates, step, -1);
        if (d == -1 || GameState::stateTicks < d) {
            GameState::setStateTicks(GameState::stateTicks + 1);
            return;
        }
    }
    GameState::setSubState(step + 1);
    GameState::setStateTicks(1);
}

void MainMenu::runAction()
{
    // stateCounter still holds the index set in step 1, so the action matches the highlighted
    // item.
    int32_t action = itemAction(GameState::stateCounter);
    // The first choice ends the attract mode that the game starts in.
    if (action != -1)
        RaceProgressStatics::endMenuAttract();
    switch (action) {
    case GameTables::kMenuQuickRace:
        Career::chooseCareerMode(false);
        pickQuickRaceConditions();
        // Both race modes stop track 0 of the player before the track map.
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        GameState::setState(GameState::kStateTrackMap);
        break;
    case GameTables::kMenuCareer:
        Career::chooseCareerMode(true);
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        GameState::setState(GameState::kStateTrackMap);
        break;
    case -1:
        break;
    default:
        // Any other action value is itself the state to enter.
        GameState::setState(action);
        break;
    }
}

void MainMenu::pickQuickRaceConditions()
{
    IntArray* flags = GameTables::trackFlags;
    // Fixed conditions force lighting 0 and clear every track flag.
    if (SceneSelection::fixedConditions) {
        SceneSelection::chooseLighting(0);
        for (int32_t i = 0; flags && i < flags->count(); ++i)
            flags->set(i, 0);
        return;
    }
    // Random conditions: an r of 75 or more picks lighting 3 or 2 on a coin flip, and a lower r
    // picks 1 or 0. Each of the first four flags gets randomRange(0, 2).
    int32_t r = Util::randomRange(0, 100);
    int32_t variant = 0;
    if (r >= 75) {
        variant = 3;
        if (Util::randomRange(0, 2) == 1)
            variant = 2;
    } else if (Util::randomRange(0, 2) == 1) {
        variant = 1;
    }
    SceneSelection::chooseLighting(variant);
    for (int32_t i = 0; i < 4; ++i) {
        int32_t flag = Util::randomRange(0, 2);
        if (flags && i < flags->count())
            flags->set(i, flag);
    }
}

void MainMenu::paintMainMenuItems()
{
    ASprite* buttons = ScreenFurniture::spriteAt(kButtonSprite);
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!buttons || !g)
        return;
    // The layout markers are refreshed on every paint, and mainMenuPoints holds them as x, y
    // pairs.
    FrontEndStatics::keepItemPoints(ASprite::getFrameMarkers(buttons, kLayoutFrame, nullptr, 0, -1));
    IntArray* points = FrontEndStatics::mainMenuPoints;
    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont);
    int32_t step = GameState::subState;
    int32_t t = GameState::stateTicks;
    int32_t skipped = 0;
    for (int32_t i = 0; i < kItemCount; ++i) {
        if (!isMenuItemEnabled(i)) {
            skipped += 1;
            continue;
        }
        // p counts only shown items. With item 3 hidden, item 5 uses p 4, at points 8 and 9.
        int32_t p = i - skipped;
        // A layout with too few markers leaves the remaining items out.
        if (!points || 2 * p + 1 >= points->count())
            break;
        int32_t label = itemLabel(i);
        bool selected = GameState::itemTouched && i == GameState::stateCounter;
        int32_t palette = selected ? 1 : 2;
        // The promotion items keep palette 5 whether selected or not.
        if (label == kPromoLabel || label == kPromoLinkLabel)
            palette = 5;
        if (font)
            font->setPalette(palette);
        int32_t x = points->get(2 * p);
        int32_t y = points->get(2 * p + 1);
        // Offsets apply only after a touch: the item under the stylus bounces, and the previously
        // chosen one slides back during its first seven ticks.
        if (step != 0 && GameState::itemTouched) {
            if (i == GameState::stateCounter)
                x += ScreenFurniture::rowBounce(t);
            else if (i == menuChosen && t <= 7)
                x += slideBack(t);
        }
        buttons->paintFrame(g, selected ? 3 : 2, x - 3, y, 0, 0, 0);
        GameText::drawCharsFont(ScreenFurniture::textChars(label), ScreenFurniture::kMenuFont, x, y, 3);
        // The promotion badge shows in step 1 until the promotion menu has been visited.
        if (step == 1 && label == kPromoLabel && SaveRecord::promoMenuVisited == 0)
            ScreenFurniture::paintSpriteAnim(kIconSprite, 16, x - 85, y);
        if (label == kCareerLabel && Career::completedObjectives >= 1) {
            ASprite* icons = ScreenFurniture::spriteAt(kIconSprite);
            int32_t w = 0;
            if (font) {
                font->measureText(Util::getString(kCareerLabel), nullptr);
                w = ASprite::textWidth;
            }
            // The objective badge sits right of the centred career label: half the label width,
            // plus the icon width, less 5.
            int32_t bx = x + tolv::jdiv(w, 2) + (icons ? icons->getFrameWidth(0) : 0) - 5;
            ScreenFurniture::paintSpriteFrame(kIconSprite, 0, bx, y);
            String* prefix = StaticClass::stringConstant(tolv::sc::kTimesPrefix);
            String* count = String::valueOf(static_cast<int32_t>(Career::completedObjectives));
            GameText::drawTextFont(prefix && count ? prefix->concat(count) : count, ScreenFurniture::kSmallFont, bx + 4, y - 1, 6);
        }
    }
}
