/*
 * Runs and paints the choice screen over the career's choice tables: Career::choiceItems rows of
 * (state, value) pairs, read and written through getItemState and setItemState, and
 * Career::riderChoices, one taken item per category. updateChoiceScreen turns stylus releases on
 * the arrow boxes, the category boxes and the soft-key zones into changes of
 * FrontEndStatics::choiceCategory and choiceIndex, recolours the rider preview and sets
 * choiceRepaintPending. paintChoiceScreen draws from the same statics. Both calls read the latch,
 * so a change made by one update is painted only after the next update clears it.
 */
#include "game/frontend/ChoiceScreen.h"

#include "game/base/Career.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/data/SpriteLoading.h"
#include "game/frontend/ScreenFurniture.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/frontend/FrontEndStatics.h"

namespace {

constexpr int32_t kChoiceTitleText = 284;
constexpr int32_t kFirstCategoryText = 285;

// The category's row of Career::choiceItems, or null when the table or row is missing; item i's
// state sits at index 2i.
IntArray* categoryItems(int32_t category)
{
    return game_tables::intRowAt(Career::choiceItems, category);
}

// A box test on the stylus point with the choice screen's comparisons: strict on x, inclusive
// top and exclusive bottom on y.
bool pointerInBox(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    int32_t px = 0;
    int32_t py = 0;
    if (!TouchInput::pointerPoint(px, py))
        return false;
    return left < px && px < right && top <= py && py < bottom;
}

bool releasedInBox(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // True only on a frame when the stylus was lifted and the stylus point lies inside the box.
    return pointerInBox(left, right, top, bottom) && TouchInput::pointerReleasedFlag;
}

// The category box (60 x 60 at Util::touchPoints) the stylus was lifted in, or -1.
int32_t releasedCategoryBox()
{
    IntArray* boxes = Util::touchPoints;
    if (!boxes || !TouchInput::pointerReleasedFlag)
        return -1;
    // touchPoints holds an x, y pair per box; the loop stops at the last whole pair or the sixth
    // box, whichever comes first, so a short table offers fewer boxes.
    for (int32_t i = 0; 2 * i + 1 < boxes->count() && i < ChoiceScreen::kCategories; ++i) {
        if (TouchInput::isPointerInRect(boxes->get(2 * i), boxes->get(2 * i + 1), 60, 60))
            return i;
    }
    return -1;
}

void playUnlessBusy(int32_t sound)
{
    // The cue plays only when Util::isSoundPlayingGuarded(1) is false; otherwise the change is
    // silent.
    if (!Util::isSoundPlayingGuarded(1))
        ScreenFurniture::playCue(sound);
}

void preview(int32_t category, int32_t item)
{
    // Recolours the rider preview sprite with the given item of the category; the last argument is
    // always 0 here.
    SpriteLoading::applyColourChoice(kRiderPreviewSprite, category, item, 0);
}

}

int32_t ChoiceScreen::choiceItemCount(int32_t category)
{
    IntArray* items = categoryItems(category);
    // An odd trailing int is not an item: a row of 7 ints gives 3 items.
    return items ? items->count() / 2 : 0;
}

int32_t ChoiceScreen::getItemState(int32_t category, int32_t item)
{
    IntArray* items = categoryItems(category);
    // Missing or out-of-range items read as state 0, locked, so callers can probe any index.
    if (!items || item < 0 || 2 * item >= items->count())
        return 0;
    return items->get(2 * item);
}

void ChoiceScreen::setItemState(int32_t category, int32_t item, int32_t state)
{
    IntArray* items = categoryItems(category);
    if (items && item >= 0 && 2 * item < items->count())
        items->set(2 * item, state);
}

bool ChoiceScreen::isCategoryEmpty(int32_t category)
{
    // A category with no items counts as empty, as does one whose items are all locked.
    for (int32_t i = 0; i < choiceItemCount(category); ++i) {
        if (getItemState(category, i) != 0)
            return false;
    }
    return true;
}

bool ChoiceScreen::categoryHasState2(int32_t category)
{
    for (int32_t i = 0; i < choiceItemCount(category); ++i) {
        if (getItemState(category, i) == Career::kChoiceNew)
            return true;
    }
    return false;
}

int32_t ChoiceScreen::takenChoice(int32_t category)
{
    IntArray* taken = Career::riderChoices;
    // 0, the first item, is returned when the table or the category is missing.
    if (!taken || category < 0 || category >= taken->count())
        return 0;
    return taken->get(category);
}

int32_t ChoiceScreen::nextFilledCategory(int32_t from, int32_t step)
{
    // A start outside 0..5 ends at once: from category 0 the left search starts at -1 and returns
    // -1, which also hides the left arrow in paintChoiceScreen.
    for (int32_t c = from; c >= 0 && c < kCategories; c += step) {
        if (!isCategoryEmpty(c))
            return c;
    }
    return -1;
}

void ChoiceScreen::enterChoiceScreen()
{
    IntArray* choices = Career::riderChoices;
    // Every category's taken item is applied in turn, so the preview starts in all current
    // choices; browsing then begins at category 0 on its taken item.
    for (int32_t i = 0; choices && i < choices->count(); ++i)
        SpriteLoading::applyColourChoice(kRiderPreviewSprite, i, choices->get(i), 0);
    FrontEndStatics::browseCategory(0, choices ? choices->get(0) : 0);
}

int32_t ChoiceScreen::updateChoiceScreen()
{
    // Second frame of a change: the latch is cleared and input is ignored, so paintChoiceScreen,
    // which skipped the previous frame, now draws the new state.
    if (choiceRepaintPending) {
        choiceRepaintPending = 0;
        return 0;
    }
    // Kept so the block below can detect any change made by the four arrow boxes, whatever
    // combination fired this frame.
    int32_t oldCategory = FrontEndStatics::choiceCategory;
    int32_t oldItem = FrontEndStatics::choiceIndex;

    // Left arrow box: the previous non-empty category, or the current one when none exists; either
    // way the browsed item becomes that category's taken one. At category 3 with category 2 empty
    // it jumps to 1.
    if (releasedInBox(0, 90, 57, 121)) {
        int32_t c = nextFilledCategory(FrontEndStatics::choiceCategory - 1, -1);
        int32_t category = c >= 0 ? c : FrontEndStatics::choiceCategory.get();
        FrontEndStatics::browseCategory(category, takenChoice(category));
    }
    // Right arrow box, mirrored: the next non-empty category above the current one.
    if (releasedInBox(550, 640, 33, 97)) {
        int32_t c = nextFilledCategory(FrontEndStatics::choiceCategory + 1, 1);
        int32_t category = c >= 0 ? c : FrontEndStatics::choiceCategory.get();
        FrontEndStatics::browseCategory(category, takenChoice(category));
    }
    // Item arrows step within 0..count-1; locked items are browsed like any other.
    if (releasedInBox(377, 469, 133, 175) && FrontEndStatics::choiceIndex > 0)
        FrontEndStatics::browseChoice(FrontEndStatics::choiceIndex - 1);
    if (releasedInBox(377, 469, 306, 348) && FrontEndStatics::choiceIndex < choiceItemCount(FrontEndStatics::choiceCategory) - 1)
        FrontEndStatics::browseChoice(FrontEndStatics::choiceIndex + 1);

    if (FrontEndStatics::choiceCategory != oldCategory || FrontEndStatics::choiceIndex != oldItem) {
        playUnlessBusy(ScreenFurniture::kCueArrow);
        if (FrontEndStatics::choiceCategory != oldCategory) {
            preview(FrontEndStatics::choiceCategory, takenChoice(FrontEndStatics::choiceCategory));
            choiceRepaintPending = 1;
        }
        // An available item (state 1 or 2) is previewed over the taken one just applied; a locked
        // item leaves the preview as it was.
        if (getItemState(FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex) >= Career::kChoiceAvailable) {
            preview(FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex);
            choiceRepaintPending = 1;
        }
    }

    // Back zone: saves, goes to the main menu at step 0 and skips the rest of this frame's input.
    if (TouchInput::isPointerInZone(14) && TouchInput::pointerReleasedFlag) {
        ScreenFurniture::playCue(ScreenFurniture::kCueBack);
        ScreenFurniture::saveGame();
        GameState::setState(GameState::kStateMainMenu);
        GameState::setSubState(0);
        return 0;
    }
    if (TouchInput::isPointerInZone(13) && TouchInput::pointerReleasedFlag) {
        // The latch is set whether or not the item can be taken, so either outcome is repainted on
        // the next frame.
        choiceRepaintPending = 1;
        int32_t state = getItemState(FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex);
        if (state >= Career::kChoiceAvailable) {
            playUnlessBusy(ScreenFurniture::kCueTaken);
            // The taken index and the cleared new flag are both written before saveGame, so one
            // save holds both.
            if (IntArray* taken = Career::riderChoices; taken && FrontEndStatics::choiceCategory < taken->count())
                taken->set(FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex);
            if (state == Career::kChoiceNew)
                setItemState(FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex, Career::kChoiceAvailable);
            ScreenFurniture::saveGame();
        } else {
            playUnlessBusy(ScreenFurniture::kCueLocked);
        }
    }

    // A release on a category icon box; tapping the current category changes nothing.
    int32_t box = releasedCategoryBox();
    if (box >= 0 && box != FrontEndStatics::choiceCategory) {
        // A tapped category shows its taken item, as the arrows do: the browsed index of the
        // previous category may lie beyond this category's items.
        FrontEndStatics::browseCategory(box, takenChoice(box));
        // Category taps come after the change check above, so their preview and latch are set
        // here, without the arrow cue.
        preview(box, FrontEndStatics::choiceIndex);
        choiceRepaintPending = 1;
    }
    return 0;
}

void ChoiceScreen::paintChoiceScreen()
{
    // Pairs with the early return in updateChoiceScreen: the frame of a change leaves the previous
    // picture on screen.
    if (choiceRepaintPending)
        return;
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    int32_t category = FrontEndStatics::choiceCategory;
    int32_t item = FrontEndStatics::choiceIndex;
    int32_t count = choiceItemCount(category);
    int32_t state = getItemState(category, item);

    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 3, 0, 26);
    ScreenFurniture::paintTitle(kChoiceTitleText);
    paintCategoryIcons(320, 45);
    // Each category arrow shows only when the search in its direction finds a non-empty category,
    // matching what a tap on that arrow box would do.
    if (nextFilledCategory(category - 1, -1) >= 0)
        ScreenFurniture::paintSpriteAnim(kArrowSprite, 0, 35, 86);
    if (nextFilledCategory(category + 1, 1) >= 0)
        ScreenFurniture::paintSpriteAnim(kArrowSprite, 2, 610, 46);

    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    // Category names are consecutive texts: category 2 uses text 287.
    GameText::drawSlantedText(ScreenFurniture::textChars(kFirstCategoryText + category), ScreenFurniture::kMenuFont, 105, 121, 20, -1);

    if (ASprite* picture = ScreenFurniture::spriteAt(kItemSprite)) {
        // The item picture's palette is its state: 0 locked, 1 available, 2 new.
        picture->setPalette(state);
        picture->paintFrame(g, 0, 353, 165, 0, 0, 0);
    }
    if (state >= Career::kChoiceAvailable) {
        ScreenFurniture::paintSpriteAnim(kRiderPreviewSprite, 0, 416, 231);
        if (item == takenChoice(category))
            ScreenFurniture::paintSpriteFrame(kIconSprite, 22, 495, 179);
        // The new marker blinks by GameState::frameCount: shown on frames 0 to 9 of every 20,
        // hidden on 10 to 19.
        if (state == Career::kChoiceNew && GameState::frameCount % 20 < 10) {
            if (ASprite* markers = ScreenFurniture::spriteAt(kEventSprite))
                markers->setPalette(0);
            ScreenFurniture::paintSpriteFrame(kEventSprite, 24, 549, 186);
        }
    } else {
        // Locked items show frame 4 of the arrow sprite where the rider preview would be.
        ScreenFurniture::paintSpriteFrame(kArrowSprite, 4, 416, 231);
    }

    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 2);
    // The counter is 1-based: the third of five items shows counterText(3, 5).
    GameText::drawCharsFont(ScreenFurniture::counterText(item + 1, count), ScreenFurniture::kTextFont, 423, 286, 3);
    if (item > 0)
        ScreenFurniture::paintSpriteAnim(kIconSprite, 12, 421, 165);
    if (item < count - 1)
        ScreenFurniture::paintSpriteAnim(kIconSprite, 14, 421, 303);
    // The take key is offered only for an available item that is not already taken; -1 is passed
    // otherwise.
    bool offerTake = state >= Career::kChoiceAvailable && item != takenChoice(category);
    ScreenFurniture::paintSoftKeys(offerTake ? 1 : -1, 2, false);
}

void ChoiceScreen::paintCategoryIcons(int32_t x, int32_t y)
{
    ASprite* icons = ScreenFurniture::spriteAt(kCategorySprite);
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!icons || !g)
        return;
    for (int32_t i = 0; i < kCategories; ++i) {
        // With x 320 and y 45, box 0 sits at (140, 60) and box 5 at (440, 35): each box is 60
        // right and 5 up from the previous, forming the rising row.
        int32_t ix = x - 180 + 60 * i;
        int32_t iy = y + 15 - 5 * i;
        bool selected = i == FrontEndStatics::choiceCategory;
        // Palette 2 marks the selected category, 1 an empty one, 0 the rest; the selected icon
        // also uses the odd frame 2i + 1.
        icons->setPalette(selected ? 2 : (isCategoryEmpty(i) ? 1 : 0));
        icons->paintFrame(g, selected ? 2 * i + 1 : 2 * i, ix, iy, 0, 0, 0);
        if (ChoiceScreen::categoryHasState2(i)) {
            if (ASprite* markers = ScreenFurniture::spriteAt(kEventSprite)) {
                markers->setPalette(0);
                // The new marker uses frame 25 over the selected icon and 24 over the others.
                markers->paintFrame(g, selected ? 25 : 24, ix + 1, iy + 5, 0, 0, 0);
            }
        }
    }
}
