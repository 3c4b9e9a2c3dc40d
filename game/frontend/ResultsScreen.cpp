/*
 * Drives the end-of-race results through GameState::subState. The steps are two timed pauses, the
 * score breakdown, a run of result pages, an optional credits notice, the results menu and the
 * statistics page. updateResultsScreen advances the steps on frame ticks and stylus releases.
 * paintResultsScreen paints each step over the menu background and hands result pages, by
 * Career::resultsPage, to ObjectivePages, RewardPages and StatsPages. The remaining methods are
 * helpers those painters share: checked sprite frames and animations, font metrics, strings with a
 * constant prefix, the page title and the tally badge.
 */
#include "game/frontend/ResultsScreen.h"

#include "game/base/Career.h"
#include "game/base/CareerObjective.h"
#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/ObjectivePages.h"
#include "game/frontend/RewardPages.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/sprites/GameDrawing.h"
#include "game/sprites/NumberFormat.h"
#include "platform/lcdui/Graphics.h"
#include "game/frontend/StatsPages.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/Objective.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrickScoring.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

#include <algorithm>

namespace {

constexpr int32_t kMenuRows = 4;

// Row r of Career::scoreRows holds the text id, value, divisor (0 for a whole number) and unit
// text index, in the order paintScoreBreakdown reads them.
IntArray* scoreRow(int32_t r)
{
    return game_tables::intRowAt(Career::scoreRows, r);
}

// The jiggle offset pair k (k = 0..2) of GameTables::pageOffsets.
void jiggle(int32_t k, int32_t& ox, int32_t& oy)
{
    // An offset out of the table's range is 0, which means no jiggle.
    ox = game_tables::valueAt(GameTables::pageOffsets, 2 * k, 0);
    oy = game_tables::valueAt(GameTables::pageOffsets, 2 * k + 1, 0);
}

void drawNumber(String* text, int32_t font, int32_t palette, int32_t x, int32_t y, int32_t anchor)
{
    ScreenFurniture::selectFontPalette(font, palette);
    GameText::drawTextFont(text, font, x, y, anchor);
}

}

int32_t ResultsScreen::resultsEvent()
{
    return SceneSelection::selectedEvent();
}

void ResultsScreen::placeScore()
{
    // When the score is placed in the table, the name cursor is set to 0.
    if (Career::placeRaceScore(resultsEvent()))
        ResultsStatics::moveNameCursor(0);
}

void ResultsScreen::updateResultsScreen(int32_t frameTicks)
{
    // Saved before any step change, so it holds the step this update started in; resumeResultsMenu
    // reads it.
    resultsStepSaved = GameState::subState;
    switch (GameState::subState) {
    case 0:
        resultsTimer = kFirstPause;
        GameState::setSubState(1);
        break;
    case 1:
    case 3:
        // Example: a timer of 100 with 40-tick frames runs out on the third update (60, 20, -20).
        resultsTimer = resultsTimer - frameTicks;
        if (resultsTimer <= 0)
            GameState::setSubState(GameState::subState + 1);
        break;
    case 2:
        resultsTimer = kSecondPause;
        GameState::setSubState(3);
        break;
    case 4:
        GameState::setSubState(5);
        // The breakdown values are computed once, before step 5 paints them.
        Career::computeScoreBreakdown();
        // The breakdown counts its values up from its page's first frame in every race's
        // results, not only in the first of a run: the last results left the page clock at
        // their last page's end.
        Career::restartPageAnim();
        break;
    case 5:
        // Leaving the breakdown waits for a stylus release.
        if (!TouchInput::pointerReleasedFlag)
            break;
        ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        GameState::setSubState(6);
        if (Career::careerMode) {
            // Career results open on the objective pages from objective 0; quick races place their
            // score and show the high scores.
            ResultsScreen::setObjectiveCounter(0);
            Career::showResultsPage(kPageObjectives);
        } else {
            placeScore();
            Career::showResultsPage(kPageHighScores);
        }
        break;
    case 6:
        // Each update in step 6 goes to advanceResultsTally.
        advanceResultsTally();
        break;
    case 7:
        if (TouchInput::pointerReleasedFlag) {
            SaveRecord::openCreditsFromCareer();
            GameState::setStateWithReturn(GameState::kStateLeaveRace, GameState::kStateCredits);
        }
        break;
    case 8:
        updateResultsMenu();
        break;
    case 9:
        // Zones 13 and 14 both leave the statistics page for the menu, with the back cue.
        if (TouchInput::isPointerInZone(13) || TouchInput::isPointerInZone(14)) {
            ScreenFurniture::playCue(ScreenFurniture::kCueBack);
            GameState::setSubState(8);
        }
        break;
    default:
        break;
    }
}

void ResultsScreen::resumeResultsMenu()
{
    // The question is asked from the menu, so the step saved before it is the menu's. Going
    // back to the breakdown instead would place a quick race's score in the table once more.
    GameState::setSubState(resultsStepSaved == 8 ? 8 : 5);
    Career::showResultsPage(kPageRewards);
}

int32_t ResultsScreen::menuItem(int32_t row)
{
    // Career and quick races each have their own menu list; a row outside the list gives -1.
    IntArray* list = Career::careerMode ? GameTables::menuRootB : GameTables::menuRootA;
    return game_tables::valueAt(list, row, -1);
}

void ResultsScreen::updateResultsMenu()
{
    // Four rows, 68 apart, matching the buttons paintResultsMenu draws at 135 + 68i.
    int32_t row = TouchInput::hitTestRows(220, 115, 192, 40, 0, 68, kMenuRows);
    if (row < 0)
        return;
    IntArray* selection = LifecycleStatics::menuSelections;
    if (!selection)
        return;
    // The row selected while the stylus was down acts when it is lifted over a row.
    if (TouchInput::pointerReleasedFlag)
        actOnMenuItem(menuItem(selection->get(0)));
    else
        selection->set(0, row);
}

void ResultsScreen::actOnMenuItem(int32_t item)
{
    switch (item) {
    case kItemRestart:
    case kItemLeave:
        ResultsStatics::confirmMenuItem(item);
        // Restart and leave ask first: the item goes to ResultsStatics::confirmMenuItem and a
        // question opens with text 37 or 36. Its default of -1 preselects the second button.
        MessageBox::openMessageBox(ScreenFurniture::textChars(item == kItemRestart ? 37 : 36), 0, -1);
        GameState::setState(GameState::kStateRaceConfirm);
        break;
    case kItemContinueQuick:
    case kItemContinueCareer:
        GameState::setStateWithReturn(GameState::kStateLeaveRace, GameState::kStateTrackMap);
        break;
    case kItemStatistics:
        GameState::setSubState(9);
        // Statistics fills the table, shows its page with the clock restarted, and takes input in
        // step 9.
        Career::fillRaceStatsTable();
        Career::showResultsPage(kPageStatistics);
        Career::restartPageAnim();
        StatsPages::openStatsPage();
        break;
    default:
        break;
    }
}

void ResultsScreen::paintResultsScreen()
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    g->setClip(0, 0, 640, 480);
    // A shake paints the background with the origin at (0, 5). The origin is then reset to (0, 0),
    // and the pages apply their own shifts.
    if (ResultsStatics::pageShake)
        g->translate(-g->getTranslateX(), 5 - g->getTranslateY());
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
    g->translate(-g->getTranslateX(), -g->getTranslateY());
    switch (GameState::subState) {
    case 1:
        // During the first pause the menu selection is reset to row 0.
        if (IntArray* selection = LifecycleStatics::menuSelections)
            selection->set(0, 0);
        break;
    case 5:
        paintScoreBreakdown();
        break;
    case 6:
        paintResultsPage();
        break;
    case 7:
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
        GameText::drawTextWrapped(ScreenFurniture::textChars(180), ScreenFurniture::kMenuFont, 320, 130, 620, 17);
        ScreenFurniture::paintSoftKey();
        break;
    case 8:
        paintResultsMenu();
        break;
    case 9:
        StatsPages::paintStatsPage();
        ScreenFurniture::paintSoftKeys(-1, 2, false);
        break;
    default:
        break;
    }
}

void ResultsScreen::paintResultsMenu()
{
    // -1 when there is no selection table, so no row is lit.
    int32_t selected = game_tables::valueAt(LifecycleStatics::menuSelections, 0, -1);
    for (int32_t i = 0; i < kMenuRows; ++i) {
        int32_t y = 135 + 68 * i;
        bool lit = i == selected;
        paintIcon(kButtonSprite, lit ? 3 : 2, 320, y);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, lit ? 1 : 2);
        GameText::drawCharsFont(ScreenFurniture::textChars(menuItem(i)), ScreenFurniture::kMenuFont, 320, y, 3);
    }
}

void ResultsScreen::paintResultsPage()
{
    switch (Career::resultsPage) {
    case kPageObjectives:
    case kPageObjectivesLater:
        ObjectivePages::paintObjectivePage();
        break;
    case kPageStamps:
    case kPageStampsLast:
        ObjectivePages::paintObjectiveStampPage();
        break;
    case kPageUnlocks:
        RewardPages::paintUnlockPage();
        break;
    case kPageRewards:
        RewardPages::paintRewardPage();
        break;
    case kPageHighScores:
        RewardPages::paintHighScorePage();
        break;
    default:
        break;
    }
}

void ResultsScreen::paintScoreBreakdown()
{
    const int32_t t = Career::pageAnimCounter;
    paintPageTitle(128, t);
    const int32_t rowStep = lineHeight(ScreenFurniture::kMenuFont);
    int32_t y = 120;
    // Row r enters at frame 10r and slides in over 15 frames; its number then counts up over 10
    // more. Example: row 1 at t = 30 gives k = 5, and half its value is shown.
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t s = 10 * r;
        if (t < s)
            break;
        IntArray* row = scoreRow(r);
        if (!row || row->count() < 4)
            continue;
        const int32_t dx = ScreenFurniture::slideOffset(200, s, s + 15, t);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
        const int32_t lines = GameText::drawTextWrapped(ScreenFurniture::textChars(row->get(0)), ScreenFurniture::kMenuFont, 53 - dx, y, 427, 36);
        const int32_t divisor = row->get(2);
        if (t > s + 15) {
            const int32_t k = t - s - 15;
            const int32_t v = tolv::jdiv(std::min(k, 10) * row->get(1), 10);
            String* text = divisor != 0 ? NumberFormat::formatDecimal(v, divisor) : NumberFormat::formatNumber(v);
            int32_t ox = 0;
            int32_t oy = 0;
            // The first three frames of a count take jiggle offsets 0 to 2.
            if (k < 3)
                jiggle(k, ox, oy);
            drawNumber(text, ScreenFurniture::kMenuFont, v < 0 ? 5 : 1, 550 + ox, y + oy, 40);
        }
        // A nonzero divisor formats the value as a decimal and prints the divisor under it.
        if (divisor != 0) {
            String* per = withConstant(tolv::sc::kEmptyText, withConstant(tolv::sc::kDivisorPrefix, NumberFormat::formatNumber(divisor)));
            GameText::drawTextFont(per, ScreenFurniture::kTextFont, 550, y + 18, 40);
        }
        ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 3);
        GameText::drawCharsFont(ScreenFurniture::textChars(game_tables::valueAt(GameTables::pageTextIds, row->get(3), -1)), ScreenFurniture::kTextFont, 570, y, 36);
        y += rowStep * lines + 15;
    }
    // From frame 50 the total counts up to Career::raceScore by frame 80 (half of it at frame 65),
    // then jiggles in frames 80 to 82 with a doubled vertical offset.
    if (t >= 50) {
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
        GameText::drawCharsFont(ScreenFurniture::textChars(74), ScreenFurniture::kMenuFont, 320, 300, 33);
        const int32_t v = tolv::jdiv((std::min(t, 80) - 50) * Career::raceScore, 30);
        int32_t ox = 0;
        int32_t oy = 0;
        if (t >= 80 && t <= 82)
            jiggle(t - 80, ox, oy);
        drawNumber(NumberFormat::formatNumber(v), ScreenFurniture::kMenuFont, v < 0 ? 5 : 4, 400 + ox, 320 + 2 * oy, 40);
        GameText::drawCharsFont(ScreenFurniture::textChars(game_tables::valueAt(GameTables::pageTextIds, 0, -1)), ScreenFurniture::kTextFont, 420, 320, 36);
    }
    ScreenFurniture::paintSoftKey();
    Career::pageFramePainted(t);
}

void ResultsScreen::paintTotalBadge(int32_t x, int32_t y)
{
    const int32_t total = Career::tallyTotal;
    // The badge is drawn 6 px off in any paint where the total differs from the last one painted,
    // so it jolts each time the tally grows.
    const int32_t j = totalShown == total ? 0 : 6;
    paintIcon(kIconSprite, 0, x - j, y);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 5);
    GameText::drawTextFont(withConstant(tolv::sc::kEmptyText, String::valueOf(total)), ScreenFurniture::kMenuFont, x + 50, y - j, 3);
    totalShown = total;
}

void ResultsScreen::paintIconNumber(int32_t x, int32_t y)
{
    int32_t points = 0;
    BoolArray* flags = Career::objectiveNewFlags;
    ObjectArray* list = Career::objectives;
    // Only indices inside both the flag array and the objective list are summed; each achieved
    // objective adds its completion value.
    for (int32_t i = 0; flags && list && i < flags->count() && i < list->count(); ++i) {
        Object* o = list->get(i);
        auto* objective = o ? tolv::asInterface<CareerObjective>(o) : nullptr;
        if (objective && objective->isAchieved())
            points += objective->completionValue();
    }
    paintIcon(kIconSprite, 0, x - 30, y);
    String* text = withConstant(tolv::sc::kEmptyText, String::valueOf(points));
    String* suffix = StaticClass::stringConstant(tolv::sc::kPointsSuffix);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    GameText::drawTextFont(text && suffix ? text->concat(suffix) : text, ScreenFurniture::kMenuFont, x + 5, y, 3);
}

void ResultsScreen::paintIcon(int32_t slot, int32_t frame, int32_t x, int32_t y)
{
    ASprite* sprite = ScreenFurniture::spriteAt(slot);
    if (!sprite)
        return;
    // A frame the sprite lacks is logged and not drawn.
    if (frame < 0 || frame >= sprite->getFrameCount()) {
        tolv::log("results: sprite %d has no frame %d\n", slot, frame);
        return;
    }
    ScreenFurniture::paintSpriteFrame(slot, frame, x, y);
}

void ResultsScreen::paintIconAnimOnce(int32_t slot, int32_t anim, int32_t time, int32_t x, int32_t y)
{
    ASprite* sprite = ScreenFurniture::spriteAt(slot);
    if (!sprite)
        return;
    // An animation the sprite lacks is logged and not drawn.
    if (anim < 0 || anim >= sprite->getAnimCount()) {
        tolv::log("results: sprite %d has no animation %d\n", slot, anim);
        return;
    }
    GameDrawing::paintAnimOnce(slot, anim, time, x, y);
}

void ResultsScreen::paintIconAnim(int32_t slot, int32_t anim, int32_t time, int32_t x, int32_t y)
{
    ASprite* sprite = ScreenFurniture::spriteAt(slot);
    if (!sprite)
        return;
    if (anim < 0 || anim >= sprite->getAnimCount()) {
        tolv::log("results: sprite %d has no animation %d\n", slot, anim);
        return;
    }
    GameDrawing::paintAnim(slot, anim, time, x, y);
}

int32_t ResultsScreen::lineHeight(int32_t font)
{
    ASprite* f = ScreenFurniture::screenFont(font);
    // 0 when the font is not loaded.
    return f ? f->getFontHeight() + f->getLineSpacing() : 0;
}

int32_t ResultsScreen::textWidth(String* text, int32_t font)
{
    ASprite* f = ScreenFurniture::screenFont(font);
    if (!f || !text)
        return 0;
    // measureText leaves its result in ASprite::textWidth, so the read must follow the call.
    f->measureText(text, nullptr);
    return ASprite::textWidth;
}

String* ResultsScreen::withConstant(int32_t constant, String* s)
{
    // A null s gives the constant alone, and a missing constant gives s unchanged.
    String* c = StaticClass::stringConstant(constant);
    if (!c)
        return s;
    return s ? c->concat(s) : c;
}

void ResultsScreen::paintPageTitle(int32_t textId, int32_t t)
{
    GameText::drawSlantedTitle(textId, ScreenFurniture::kMenuFont, 21, 16, 20, -1, ScreenFurniture::slideOffset(200, 0, 4, t));
}

void ResultsScreen::setObjectiveCounter(int32_t objective)
{
    // Opens the pages first, then takes the measured value from the chosen objective's kind.
    Career::openObjectivePages(objective);
    ObjectArray* list = Career::objectives;
    Object* o = list && objective >= 0 && objective < list->count() ? list->get(objective) : nullptr;
    // Only an object whose class id is exactly Objective's sets the value; any other object, or a
    // kind not listed, leaves objectiveValue as it was.
    if (o && o->classId == Objective::kClassId) {
        switch (static_cast<Objective*>(o)->kind) {
        case 3:
            objectiveValue = Career::score;
            break;
        case 26:
            objectiveValue = Career::raceScore;
            break;
        case 14:
            objectiveValue = TrickScoring::grabPointsTotal;
            break;
        case 1:
            objectiveValue = RaceProgressStatics::opponentsAhead;
            break;
        case 2:
            objectiveValue = static_cast<int32_t>(RaceTiming::raceTimeMs.get());
            break;
        case 28:
            objectiveValue = game_tables::valueAt(Career::raceStats, 4);
            break;
        default:
            break;
        }
    }
    // Resetting the slots lets every animation on the new pages record its start frame again.
    Career::resetMenuValues();
}
