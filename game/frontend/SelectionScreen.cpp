/*
 * Runs the event selection screen as one update and one paint per frame. updateSelectionScreen
 * first counts the frame with EventProgress::countScreenFrame, then lets arrow boxes, icon boxes
 * and soft keys move SceneSelection's selected slot within 0..5. A change of slot reloads the
 * event's objectives (career) or drops them (quick race) and returns to page 0. paintSelectScreen
 * draws the shifted middle block with the same 80-pixel quick-race offset that the touch boxes
 * use. Painting also changes state: paintEventCarousel and paintEventInfo mark new events open and
 * save the game once EventProgress::screenFrames reaches the unlock animation's length.
 */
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

// Null when the objective list is empty or its first entry is not an Objective.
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

// Util::touchPoints holds x, y pairs, one per icon, and box i is the open square from (x, y) to (x
// + 60, y + 60). The first box containing the point decides: a point over it while the stylus is
// still down returns -1 at once. A trailing unpaired x is ignored.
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
    if (javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics()) {
        g->setColor(kUnderlineColour);
        g->drawLine(x, y, x + w, y);
    }
}

void SelectionScreen::selectSlot(int32_t slot)
{
    SceneSelection::selectEvent(slot);
}

void SelectionScreen::updateSelectionScreen()
{
    EventProgress::countScreenFrame();
    // This shift must match the translate in paintSelectScreen, or the arrow boxes would miss the
    // drawn arrows.
    int32_t dy = ScreenFurniture::inCareer() ? 0 : kQuickRaceShift;
    int32_t before = SceneSelection::selectedEventSlot;
    int32_t slot = before;

    // The left arrow clamps at slot 0, and the right arrow below clamps at kLastSlot and clicks
    // only when it can still move.
    if (releasedInside(0, 56 + dy, 90, 65)) {
        EventProgress::playClick();
        slot = slot - 1 < 0 ? 0 : slot - 1;
    }
    if (releasedInside(550, 32 + dy, 90, 65)) {
        if (slot < kLastSlot)
            EventProgress::playClick();
        slot = slot + 1 > kLastSlot ? kLastSlot : slot + 1;
    }
    // An icon tap overrides any arrow step from the same frame and is echoed to the debug log.
    int32_t touched = hitTestTouchBoxes();
    if (touched >= 0 && touched <= kLastSlot) {
        slot = touched;
        String* prefix = StaticClass::stringConstant(tolv::sc::kSelectedSlotMessage);
        String* number = String::valueOf(slot);
        debugLine(prefix && number ? prefix->concat(number) : number);
    }
    // The selection and the shown event are refreshed every frame, even when the slot is
    // unchanged.
    selectSlot(slot);
    EventProgress::showEvent(SceneSelection::selectedTrack, slot);

    if (slot != before) {
        if (ScreenFurniture::inCareer())
            ObjectiveSetup::setupEventObjectives(EventProgress::currentEvent);
        else
            Career::dropObjectives();
        FrontEndStatics::showObjectivePage(0);
    }

    // The back key leaves the screen from the event page. On an objectives page it only returns to
    // page 0, and the rest of the frame still runs.
    if (softKeyReleased(14)) {
        ScreenFurniture::playCue(ScreenFurniture::kCueBack);
        if (FrontEndStatics::objectivePage == 0) {
            GameState::returnToPreviousState();
            return;
        }
        FrontEndStatics::showObjectivePage(0);
    }
    ScreenFurniture::touchPageArrows();

    // A locked event ignores the confirm key. In the career the first press shows objectives page
    // 1, and a press from any other page starts the event.
    if (softKeyReleased(13) && EventProgress::isEventOpen(EventProgress::currentEvent)) {
        ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        if (ScreenFurniture::inCareer() && FrontEndStatics::objectivePage == 0) {
            FrontEndStatics::showObjectivePage(1);
            return;
        }
        startEvent();
    }
}

void SelectionScreen::startEvent()
{
    // Starting marks the event open and saves before the state change, so the progress is stored
    // even if the race is abandoned.
    EventProgress::setEventState(EventProgress::currentEvent, Career::kEventOpen);
    ScreenFurniture::saveGame();
    if (!ScreenFurniture::inCareer())
        Career::dropObjectives();
    GameState::setState(GameState::kStateRaceSetup);
}

void SelectionScreen::paintSelectScreen()
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    g->setClip(0, 0, 640, 480);
    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
    // The background frame is painted only when the icon sprite slot is loaded.
    if (ScreenFurniture::spriteAt(kIconSprite))
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    ScreenFurniture::paintTitle(kEventsTitleText);
    paintTrackBanner();

    int32_t shift = ScreenFurniture::inCareer() ? 0 : kQuickRaceShift;
    // Everything up to the matching translate back is drawn 80 pixels lower in a quick race.
    g->translate(0, shift);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 3, 0, 26);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawCharsFont(ScreenFurniture::textChars(kEventNames + EventProgress::eventKind(EventProgress::currentEvent)), ScreenFurniture::kMenuFont, 70, 124, 20);
    int32_t slot = SceneSelection::selectedEventSlot;
    // An arrow is drawn only where there is a slot to step to.
    if (slot > 0)
        ScreenFurniture::paintSpriteAnim(kArrowSprite, 0, 30, 88);
    if (slot < kLastSlot)
        ScreenFurniture::paintSpriteAnim(kArrowSprite, 2, 610, 58);
    paintEventCarousel(320, 45);
    g->translate(0, -shift);

    if (ScreenFurniture::inCareer()) {
        // The box arrows replace the unlock conditions only for an open event on a track with no
        // new event still waiting to open.
        if (!EventProgress::groupHasNewEvent(SceneSelection::selectedTrack) && EventProgress::isEventOpen(EventProgress::currentEvent))
            TextBoxes::paintTextBoxArrows();
        else
            paintEventInfo();
    }
    paintObjectiveCount(560, 30);
    // A locked event gets kind -1 on the left, which draws no confirm button.
    ScreenFurniture::paintSoftKeys(EventProgress::isEventOpen(EventProgress::currentEvent) ? 1 : -1, 2, false);
}

// True only when row `event` of Career::objectiveRecords is a BoolArray holding at least
// kObjectivesPerEvent entries and the first kObjectivesPerEvent are all set; a bad index or row
// gives false.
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
    ASprite* icons = ScreenFurniture::spriteAt(kEventSprite);
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!icons || !g)
        return;
    // The track's events are consecutive, kEventsPerTrack per track. Each icon's frame is twice
    // its kind, or kLockedFrame when locked; the current event adds 1 and takes palette 2, and a
    // completed event's palette 3 overrides that.
    int32_t first = SceneSelection::selectedTrack * EventProgress::kEventsPerTrack;
    for (int32_t k = 0; k < EventProgress::kEventsPerTrack; ++k) {
        int32_t event = first + k;
        int32_t frame = EventProgress::eventKind(event) * 2;
        int32_t palette = 0;
        if (!EventProgress::isEventOpen(event))
            frame = kLockedFrame;
        if (event == EventProgress::currentEvent) {
            frame += 1;
            palette = 2;
        }
        if (allObjectivesDone(event))
            palette = 3;
        icons->setPalette(palette);
        // With x 320 and y 45, icon k = 2 lands at (260, 50): each step is 60 right and 5 up.
        icons->paintFrame(g, frame, x - 180 + 60 * k, y + 15 - 5 * k, 0, 0, 0);
    }
    // The "new" markers blink; once the unlock animation has had its time the events open.
    bool opened = false;
    // The marker shows on frames 0 and 1 of every 4 and hides on 2 and 3.
    bool blinkOn = tolv::jrem(EventProgress::screenFrames, 4) < 2;
    bool unlockDone = EventProgress::screenFrames >= EventProgress::unlockAnimLength();
    for (int32_t k = 0; k < EventProgress::kEventsPerTrack; ++k) {
        int32_t event = first + k;
        if (!EventProgress::isEventStateNew(event))
            continue;
        if (blinkOn) {
            icons->setPalette(0);
            icons->paintFrame(g, event == EventProgress::currentEvent ? kNewMarker + 1 : kNewMarker, x - 180 + 60 * k, y + 15 - 5 * k, 0, 0, 0);
        }
        if (unlockDone) {
            EventProgress::setEventState(event, Career::kEventOpen);
            opened = true;
        }
    }
    // One save covers every event opened in this pass.
    if (opened)
        ScreenFurniture::saveGame();
}

void SelectionScreen::paintTrackBanner()
{
    int32_t track = SceneSelection::selectedTrack;
    ScreenFurniture::paintSpriteFrame(kBannerSprite, track, 0, 2);
    // The quick race paints frame GameTables::mapLayoutB of the banner sprite over the track
    // banner.
    if (!ScreenFurniture::inCareer())
        ScreenFurniture::paintSpriteFrame(kBannerSprite, GameTables::mapLayoutB, 0, 2);
    // The track name comes from a different text table while the level is loading.
    int32_t names = GameState::gameState == GameState::kStateLevelLoad ? kRaceTrackNames : kTrackNames;
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawCharsFont(ScreenFurniture::textChars(names + track), ScreenFurniture::kMenuFont, 105, 390, 20);
}

void SelectionScreen::paintObjectiveCount(int32_t x, int32_t y)
{
    String* text = String::valueOf(static_cast<int32_t>(Career::completedObjectives));
    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont);
    int32_t w = 0;
    int32_t h = 0;
    if (font && text) {
        // The width and height are read back from ASprite's static fields after measureText; they
        // stay 0 without a font or text.
        font->measureText(text, nullptr);
        w = ASprite::textWidth;
        h = ASprite::textHeight;
    }
    if (javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics()) {
        g->setColor(251, 209, 68);
        // The yellow field ends 2 pixels past x and starts w pixels before it, centred on y: with
        // w 30 and x 560 it spans x 530..561, and the icon sits at 516.
        g->fillRect(x - w, y - tolv::jdiv(h, 2), w + 2, h + 2);
    }
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 5);
    GameText::drawTextFont(text, ScreenFurniture::kMenuFont, x + 2, y, 10);
    ScreenFurniture::paintSpriteFrame(kIconSprite, kObjectiveIcon, x - w - 14, y);
}

void SelectionScreen::paintEventInfo()
{
    ASprite* font = ScreenFurniture::screenFont(ScreenFurniture::kMenuFont);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    CharArray* heading = ScreenFurniture::textChars(kLockedHeading);
    int32_t w = 0;
    if (font && heading) {
        font->measureText(String::create(heading), nullptr);
        w = ASprite::textWidth;
    }
    GameText::drawCharsFont(heading, ScreenFurniture::kMenuFont, 320, 165, 17);
    // The underline is 10 pixels wider than the heading and centred: a 200-pixel heading gives a
    // 210-pixel line from x 215.
    drawHLine(tolv::jdiv(640 - (w + 10), 2), 186, w + 10);

    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    GameText::drawCharsFont(ScreenFurniture::textChars(kLockedLineA), ScreenFurniture::kMenuFont, 320, 202, 17);
    GameText::drawCharsFont(ScreenFurniture::textChars(kLockedLineB), ScreenFurniture::kMenuFont, 320, 300, 17);

    int32_t threshold = 0;
    // The threshold is the number of completed objectives needed for the current event, and 0 when
    // the event has no entry.
    if (IntArray* thresholds = Career::unlockThresholds; thresholds && EventProgress::currentEvent >= 0 && EventProgress::currentEvent < thresholds->count())
        threshold = thresholds->get(EventProgress::currentEvent);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawTextFont(String::valueOf(threshold), ScreenFurniture::kMenuFont, 320, 259, 24);
    ScreenFurniture::paintSpriteFrame(kIconSprite, kThresholdIcon, 387, 259);

    // Without a new event the lock is drawn closed. Otherwise the opening animation plays on
    // screenFrames, the jingle fires on frame 2, and the event opens and is saved once the
    // animation has run. The state check keeps that save to the first such frame.
    if (!EventProgress::groupHasNewEvent(SceneSelection::selectedTrack)) {
        ScreenFurniture::paintSpriteFrame(kArrowSprite, kLockFrame, 520, 120);
    } else {
        if (ASprite* locks = ScreenFurniture::spriteAt(kArrowSprite); locks && ScreenFurniture::screenGraphics())
            CachedFrames::paintAnim(ScreenFurniture::screenGraphics(), locks, ScreenFurniture::kUnlockAnim, EventProgress::screenFrames, 520, 120);
        if (EventProgress::screenFrames == 2) {
            EventProgress::playUnlockJingle();
            debugLine(StaticClass::stringConstant(tolv::sc::kNewEventMessage));
        }
        if (EventProgress::screenFrames >= EventProgress::unlockAnimLength() && EventProgress::eventState(EventProgress::currentEvent) != Career::kEventOpen) {
            EventProgress::setEventState(EventProgress::currentEvent, Career::kEventOpen);
            ScreenFurniture::saveGame();
        }
    }

    // The shortfall text is shown only for a locked event that still lacks objectives, filled into
    // text 43 by the first objective.
    int32_t missing = threshold - Career::completedObjectives;
    if (!EventProgress::isEventOpen(EventProgress::currentEvent) && missing > 0) {
        if (Objective* objective = firstObjective()) {
            ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
            GameText::drawTextWrapped(objective->getText(kMissingTemplate, missing), ScreenFurniture::kMenuFont, 320, 330, 480, 17);
        }
    }
}
