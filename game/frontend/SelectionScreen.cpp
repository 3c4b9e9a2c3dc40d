#include "game/frontend/SelectionScreen.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/TextBoxes.h"
#include "game/race/ObjectiveSetup.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/race/Objective.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/frontend/ScreenFurniture.h"

#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

constexpr int32_t kEventsTitleText = 40;
constexpr int32_t kLockedHeading = 39;
constexpr int32_t kLockedLineA = 41;
constexpr int32_t kLockedLineB = 42;
constexpr int32_t kMissingTemplate = 43;
constexpr int32_t kTrackNames = 95;
constexpr int32_t kRaceTrackNames = 117;
constexpr int32_t kEventNames = 104;

constexpr int32_t kLockedFrame = 20;
constexpr int32_t kNewMarker = 24;
constexpr int32_t kLockFrame = 4;
constexpr int32_t kObjectiveIcon = 1;
constexpr int32_t kThresholdIcon = 30;
constexpr int32_t kQuickRaceShift = 80;
constexpr int32_t kLastSlot = 5;

bool releasedInside(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return TouchInput::pointerReleasedFlag && TouchInput::isPointerInRect(x, y, w, h);
}

bool softKeyReleased(int32_t zone) { return TouchInput::pointerReleasedFlag && TouchInput::isPointerInZone(zone); }

void debugLine(String* text)
{
    if (text)
        Util::debugPrintln(text);
}

Objective* firstObjective()
{
    ObjectArray* list = Career::objectives;
    if (!list || list->count() < 1)
        return nullptr;
    Object* first = list->get(0);
    if (!first || first->classId != Objective::kClassId)
        return nullptr;
    return static_cast<Objective*>(first);
}

}

int32_t SelectionScreen::hitTestTouchBoxes()
{
    IntArray* boxes = Util::touchPoints;
    int32_t px = 0;
    int32_t py = 0;
    if (!boxes || !TouchInput::pointerPoint(px, py))
        return -1;
    for (int32_t i = 0; 2 * i + 1 < boxes->count(); ++i) {
        int32_t x = boxes->get(2 * i);
        int32_t y = boxes->get(2 * i + 1);
        if (x < px && px < x + 60 && y < py && py < y + 60)
            return TouchInput::pointerReleasedFlag ? i : -1;
    }
    return -1;
}

void SelectionScreen::drawHLine(int32_t x, int32_t y, int32_t w)
{
    if (javax_microedition_lcdui_Graphics* g = screenGraphics()) {
        g->setColor(kUnderlineColour);
        g->drawLine(x, y, x + w, y);
    }
}

void SelectionScreen::selectSlot(int32_t slot)
{
    SceneSelection::selectedEventIndex = slot;
}

void SelectionScreen::updateSelectionScreen()
{
    screenFrames += 1;
    int32_t dy = ScreenFurniture::inCareer() ? 0 : kQuickRaceShift;
    int32_t before = SceneSelection::selectedEventIndex;
    int32_t slot = before;

    if (releasedInside(0, 56 + dy, 90, 65)) {
        playClick();
        slot = slot - 1 < 0 ? 0 : slot - 1;
    }
    if (releasedInside(550, 32 + dy, 90, 65)) {
        if (slot < kLastSlot)
            playClick();
        slot = slot + 1 > kLastSlot ? kLastSlot : slot + 1;
    }
    int32_t touched = hitTestTouchBoxes();
    if (touched >= 0 && touched <= kLastSlot) {
        slot = touched;
        String* prefix = StaticClass::stringConstant(tolv::sc::kSelectedSlotMessage);
        String* number = String::valueOf(slot);
        debugLine(prefix && number ? prefix->concat(number) : number);
    }
    selectSlot(slot);
    currentEvent = slot + SceneSelection::selectedTrack * kEventsPerTrack;

    if (slot != before) {
        if (ScreenFurniture::inCareer())
            ObjectiveSetup::setupEventObjectives(currentEvent);
        else
            Career::objectives = nullptr;
        popupPage = 0;
    }

    if (softKeyReleased(14)) {
        playCue(kCueBack);
        if (popupPage == 0) {
            GameState::returnToPreviousState();
            return;
        }
        popupPage = 0;
    }
    ScreenFurniture::touchPageArrows();

    if (softKeyReleased(13) && isEventOpen(currentEvent)) {
        playCue(kCueChoose);
        if (ScreenFurniture::inCareer() && popupPage == 0) {
            popupPage = 1;
            return;
        }
        startEvent();
    }
}

void SelectionScreen::startEvent()
{
    setEventState(currentEvent, Career::kEventOpen);
    saveGame();
    if (!ScreenFurniture::inCareer())
        Career::objectives = nullptr;
    GameState::setState(GameState::kStateRaceSetup);
}

void SelectionScreen::paintSelectScreen()
{
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!g)
        return;
    g->setClip(0, 0, 640, 480);
    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
    if (spriteAt(kIconSprite))
        paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    paintTitle(kEventsTitleText);
    paintTrackBanner();

    int32_t shift = ScreenFurniture::inCareer() ? 0 : kQuickRaceShift;
    g->translate(0, shift);
    paintSpriteFrame(kBackgroundSprite, 3, 0, 26);
    selectFontPalette(kMenuFont, 2);
    GameText::drawCharsFont(textChars(kEventNames + eventKind(currentEvent)), kMenuFont, 70, 124, 20);
    int32_t slot = SceneSelection::selectedEventIndex;
    if (slot > 0)
        paintSpriteAnim(kArrowSprite, 0, 30, 88);
    if (slot < kLastSlot)
        paintSpriteAnim(kArrowSprite, 2, 610, 58);
    paintEventCarousel(320, 45);
    g->translate(0, -shift);

    if (ScreenFurniture::inCareer()) {
        if (!groupHasNewEvent(SceneSelection::selectedTrack) && isEventOpen(currentEvent))
            TextBoxes::paintTextBoxArrows();
        else
            paintEventInfo();
    }
    paintObjectiveCount(560, 30);
    paintSoftKeys(isEventOpen(currentEvent) ? 1 : -1, 2, false);
}

bool SelectionScreen::allObjectivesDone(int32_t event)
{
    ObjectArray* records = Career::objectiveRecords;
    if (!records || event < 0 || event >= records->count())
        return false;
    Object* row = records->get(event);
    if (!row || row->classId != BoolArray::kClassId)
        return false;
    auto* flags = static_cast<BoolArray*>(row);
    if (flags->count() < Career::kObjectivesPerEvent)
        return false;
    for (int32_t j = 0; j < Career::kObjectivesPerEvent; ++j) {
        if (!flags->get(j))
            return false;
    }
    return true;
}

void SelectionScreen::paintEventCarousel(int32_t x, int32_t y)
{
    ASprite* icons = spriteAt(kEventSprite);
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!icons || !g)
        return;
    int32_t first = SceneSelection::selectedTrack * kEventsPerTrack;
    for (int32_t k = 0; k < kEventsPerTrack; ++k) {
        int32_t event = first + k;
        int32_t frame = eventKind(event) * 2;
        int32_t palette = 0;
        if (!isEventOpen(event))
            frame = kLockedFrame;
        if (event == currentEvent) {
            frame += 1;
            palette = 2;
        }
        if (allObjectivesDone(event))
            palette = 3;
        icons->setPalette(palette);
        icons->paintFrame(g, frame, x - 180 + 60 * k, y + 15 - 5 * k, 0, 0, 0);
    }
    // The "new" markers blink; once the unlock animation has had its time the events open.
    bool opened = false;
    bool blinkOn = tolv::jrem(screenFrames, 4) < 2;
    bool unlockDone = screenFrames >= unlockAnimLength();
    for (int32_t k = 0; k < kEventsPerTrack; ++k) {
        int32_t event = first + k;
        if (!isEventStateNew(event))
            continue;
        if (blinkOn) {
            icons->setPalette(0);
            icons->paintFrame(g, event == currentEvent ? kNewMarker + 1 : kNewMarker, x - 180 + 60 * k, y + 15 - 5 * k, 0, 0, 0);
        }
        if (unlockDone) {
            setEventState(event, Career::kEventOpen);
            opened = true;
        }
    }
    if (opened)
        saveGame();
}

void SelectionScreen::paintTrackBanner()
{
    int32_t track = SceneSelection::selectedTrack;
    paintSpriteFrame(kBannerSprite, track, 0, 2);
    if (!ScreenFurniture::inCareer())
        paintSpriteFrame(kBannerSprite, GameTables::layoutValueB, 0, 2);
    int32_t names = GameState::gameState == GameState::kStateLevelLoad ? kRaceTrackNames : kTrackNames;
    selectFontPalette(kMenuFont, 2);
    GameText::drawCharsFont(textChars(names + track), kMenuFont, 105, 390, 20);
}

void SelectionScreen::paintObjectiveCount(int32_t x, int32_t y)
{
    String* text = String::valueOf(static_cast<int32_t>(Career::completedObjectives));
    ASprite* font = screenFont(kMenuFont);
    int32_t w = 0;
    int32_t h = 0;
    if (font && text) {
        font->measureText(text, nullptr);
        w = ASprite::textWidth;
        h = ASprite::textHeight;
    }
    if (javax_microedition_lcdui_Graphics* g = screenGraphics()) {
        g->setColor(251, 209, 68);
        g->fillRect(x - w, y - tolv::jdiv(h, 2), w + 2, h + 2);
    }
    selectFontPalette(kMenuFont, 5);
    GameText::drawTextFont(text, kMenuFont, x + 2, y, 10);
    paintSpriteFrame(kIconSprite, kObjectiveIcon, x - w - 14, y);
}

void SelectionScreen::paintEventInfo()
{
    ASprite* font = screenFont(kMenuFont);
    selectFontPalette(kMenuFont, 2);
    CharArray* heading = textChars(kLockedHeading);
    int32_t w = 0;
    if (font && heading) {
        font->measureText(String::create(heading), nullptr);
        w = ASprite::textWidth;
    }
    GameText::drawCharsFont(heading, kMenuFont, 320, 165, 17);
    drawHLine(tolv::jdiv(640 - (w + 10), 2), 186, w + 10);

    selectFontPalette(kMenuFont, 3);
    GameText::drawCharsFont(textChars(kLockedLineA), kMenuFont, 320, 202, 17);
    GameText::drawCharsFont(textChars(kLockedLineB), kMenuFont, 320, 300, 17);

    int32_t threshold = 0;
    if (IntArray* thresholds = Career::unlockThresholds; thresholds && currentEvent >= 0 && currentEvent < thresholds->count())
        threshold = thresholds->get(currentEvent);
    selectFontPalette(kMenuFont, 2);
    GameText::drawTextFont(String::valueOf(threshold), kMenuFont, 320, 259, 24);
    paintSpriteFrame(kIconSprite, kThresholdIcon, 387, 259);

    if (!groupHasNewEvent(SceneSelection::selectedTrack)) {
        paintSpriteFrame(kArrowSprite, kLockFrame, 520, 120);
    } else {
        if (ASprite* locks = spriteAt(kArrowSprite); locks && screenGraphics())
            CachedFrames::paintAnim(screenGraphics(), locks, ScreenFurniture::kUnlockAnim, screenFrames, 520, 120);
        if (screenFrames == 2) {
            playUnlockJingle();
            debugLine(StaticClass::stringConstant(tolv::sc::kNewEventMessage));
        }
        if (screenFrames >= unlockAnimLength() && eventState(currentEvent) != Career::kEventOpen) {
            setEventState(currentEvent, Career::kEventOpen);
            saveGame();
        }
    }

    int32_t missing = threshold - Career::completedObjectives;
    if (!isEventOpen(currentEvent) && missing > 0) {
        if (Objective* objective = firstObjective()) {
            selectFontPalette(kMenuFont, 4);
            GameText::drawTextWrapped(objective->getText(kMissingTemplate, missing), kMenuFont, 320, 330, 480, 17);
        }
    }
}
