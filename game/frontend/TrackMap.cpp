#include "game/frontend/TrackMap.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/data/SceneSelection.h"
#include "game/race/ObjectiveSetup.h"
#include "game/sprites/GameDrawing.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"

#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

namespace {

constexpr int32_t kTrackPointsFrame = 4;
constexpr int32_t kBadgePointsFrame = 31;
constexpr int32_t kPadlockFrame = 4;
constexpr int32_t kCareerHighlight = 5;
constexpr int32_t kBadgeAnim = 6;
constexpr int32_t kShadowPalette = 3;
constexpr int32_t kMapTitleText = 283;
constexpr int32_t kDescriptionText = 99;
constexpr int32_t kHitHalf = 50;
constexpr int32_t kQuickSlots = 5;

enum : int32_t { kModeNormal = 0, kModeSelected = 1, kModeLocked = 2 };

bool hasPoint(IntArray* points, int32_t t) { return points && 2 * t + 1 < points->count(); }

}

void TrackMap::initTrackMap()
{
    mapIntroKey = 1;
}

void TrackMap::readMarkers()
{
    // A sprite without the marker frames leaves the arrays empty: no track can be drawn or hit.
    ASprite* markers = spriteAt(kMarkerSprite);
    ASprite* highlights = spriteAt(kArrowSprite);
    mainMenuPoints = markers ? ASprite::getFrameMarkers(markers, kTrackPointsFrame, nullptr, 0, -1) : nullptr;
    mapBadgePoints = highlights ? ASprite::getFrameMarkers(highlights, kBadgePointsFrame, nullptr, 0, -1) : nullptr;
}

void TrackMap::chooseScreenLayout()
{
    int32_t a = 5;
    int32_t b = 5;
    if (!ScreenFurniture::inCareer()) {
        if (game_tables::valueAt(GameTables::screenLayout, SceneSelection::selectedTrack) == 1) {
            a = 9;
            b = 4;
        } else {
            switch (static_cast<int32_t>(SceneSelection::lightingVariant)) {
            case 0:
            case 1:
                a = 7;
                b = 5;
                break;
            case 3:
                a = 8;
                b = 6;
                break;
            case 2:
                a = 0;
                b = 7;
                break;
            default:
                break;
            }
        }
    }
    GameTables::layoutValueA = a;
    GameTables::layoutValueB = b;
}

int32_t TrackMap::pickQuickRaceSlot(int32_t track)
{
    // Each of the five slots is tried once: a track none of whose slots 0..4 is open has no
    // quick race (the walk would otherwise never end).
    int32_t slot = Util::randomRange(0, 4);
    for (int32_t tries = 0; tries < kQuickSlots; ++tries) {
        if (slot >= 0 && slot < kQuickSlots && isThresholdReached(slot + track * kEventsPerTrack))
            return slot;
        slot = tolv::jrem(slot + 1, kQuickSlots);
    }
    return -1;
}

void TrackMap::updateTrackMap()
{
    if (screenFrames < unlockAnimLength())
        screenFrames += 1;
    IntArray* points = mainMenuPoints;
    int32_t t = SceneSelection::selectedTrack;
    switch (static_cast<int32_t>(GameState::subState)) {
    case kStepEnter:
        readMarkers();
        for (int32_t track = 0; track < kTrackCount; ++track)
            updateGroupStatus(track);
        screenFrames = 0;
        mapMoving = 0;
        GameState::stateTicks = 0;
        SceneSelection::selectedTrack = 0;
        GameState::subState = kStepIntro;
        if (mapIntroKey != mapIntroSeen)
            GameState::redrawAll = 1;
        chooseScreenLayout();
        break;
    case kStepIntro:
        GameState::stateTicks += 1;
        if (mapIntroKey == mapIntroSeen)
            GameState::stateTicks += kIntroFrames;
        if (GameState::stateTicks > kIntroFrames - 1) {
            GameState::stateTicks = 0;
            GameState::subState = kStepMoving;
            mapTargetX = game_tables::valueAt(points, 2 * t) - 320;
            mapTargetY = game_tables::valueAt(points, 2 * t + 1) - 240;
            mapIntroSeen = mapIntroKey;
        }
        break;
    case kStepMoving:
        GameState::stateTicks += 1;
        if (mapScrollX == mapTargetX && mapScrollY == mapTargetY)
            GameState::stateTicks = kMoveFrames;
        if (GameState::stateTicks >= kMoveFrames) {
            mapScrollX = mapTargetX;
            mapScrollY = mapTargetY;
            GameState::subState = kStepWaiting;
            GameState::redrawAll = 1;
        }
        break;
    case kStepInput:
    case kStepWaiting:
        takeInput();
        break;
    default:
        break;
    }
}

void TrackMap::takeInput()
{
    IntArray* points = mainMenuPoints;
    int32_t h = TouchInput::hitTestCentres(points, kHitHalf, kHitHalf, kHitHalf);
    if (h >= kTrackCount)
        h = -1;
    if (h >= 0)
        playClick();
    if (h >= 0 && h == SceneSelection::selectedTrack) {
        if (trackStatus(h) != kTrackLocked && enterTrack(h))
            return;
    } else if (h >= 0) {
        GameState::subState = kStepMoving;
        GameState::redrawAll = 1;
        SceneSelection::selectedTrack = h;
        GameState::stateTicks = 0;
        chooseScreenLayout();
        mapTargetX = game_tables::valueAt(points, 2 * h) - 480;
        mapTargetY = game_tables::valueAt(points, 2 * h + 1) - 192;
        mapMoving = 1;
    }
    if (TouchInput::pointerReleasedFlag && TouchInput::isPointerInZone(14)) {
        GameState::setState(GameState::kStateMainMenu);
        GameState::redrawAll = 1;
        GameState::subState = kStepEnter;
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        playCue(kCueBack);
    }
    // The map's state keeps the stylus flags from frame to frame: a release is taken once, or
    // the tap that selected a track would enter it as soon as the map had moved.
    TouchInput::pointerReleasedFlag = 0;
}

bool TrackMap::enterTrack(int32_t track)
{
    int32_t slot = 0;
    if (!ScreenFurniture::inCareer()) {
        slot = pickQuickRaceSlot(track);
        if (slot < 0)
            return false;
    }
    trackChosen = 1;
    chosenTrack = track;
    if (!ScreenFurniture::inCareer())
        SceneSelection::weatherOn = game_tables::valueAt(GameTables::screenLayout, track);
    screenFrames = 0;
    if (!ScreenFurniture::inCareer()) {
        Career::objectives = nullptr;
        SceneSelection::selectedEventIndex = slot;
        currentEvent = slot + track * kEventsPerTrack;
        GameState::setState(GameState::kStateRaceSetup);
    } else {
        GameState::setState(GameState::kStateSelection);
        popupPage = 0;
        Career::unlockEvents();
        SceneSelection::selectedEventIndex = 0;
        currentEvent = track * kEventsPerTrack;
        ObjectiveSetup::setupEventObjectives(currentEvent);
    }
    mapMoving = 0;
    playCue(kCueChoose);
    return true;
}

void TrackMap::paintTrackMap()
{
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!g)
        return;
    selectFontPalette(kMenuFont, 3);
    g->setClip(0, 0, 640, 480);
    if (ASprite* map = spriteAt(kMapSprite)) {
        map->setPalette(0);
        map->paintFrame(g, 0, 0, 0, 0, 0, 0);
    }
    paintTitle(kMapTitleText);
    IntArray* points = mainMenuPoints;
    IntArray* badges = mapBadgePoints;
    for (int32_t t = 0; t < kTrackCount; ++t)
        paintTrack(t, points, badges);
    paintTrackBanner();
    if (ScreenFurniture::inCareer())
        paintObjectiveCount(560, 30);
    CharArray* description = GameText::wrapForFont(textChars(kDescriptionText + SceneSelection::selectedTrack), kTextFont, 420);
    selectFontPalette(kTextFont, 5);
    GameText::drawWrappedText(description ? String::create(description) : nullptr, kTextFont, 110, 468, 6);
    paintSoftKeys(-1, 2, false);
}

void TrackMap::paintTrack(int32_t t, IntArray* points, IntArray* badges)
{
    ASprite* markers = spriteAt(kMarkerSprite);
    javax_microedition_lcdui_Graphics* g = screenGraphics();
    if (!markers || !g || !hasPoint(points, t))
        return;
    int32_t px = points->get(2 * t);
    int32_t py = points->get(2 * t + 1);
    int32_t status = trackStatus(t);
    int32_t mode = status == kTrackLocked ? kModeLocked : kModeNormal;
    int32_t anim = t;
    int32_t shadowOffset = 2;
    if (t == SceneSelection::selectedTrack) {
        if (status > kTrackLocked)
            mode = kModeSelected;
        anim = t + 4;
        shadowOffset = 5;
    }
    // A sprite short of the track's animations draws no marker for it.
    if (anim >= markers->getAnimCount())
        return;
    markers->setPalette(kShadowPalette);
    markers->paintAnimFrame(g, t, 0, px, py + shadowOffset, 0, 0, 0);
    int32_t frames = markers->getAFrameCount(anim);
    markers->setPalette(mode);
    if (frames > 0)
        markers->paintAnimFrame(g, anim, tolv::jrem(tolv::jdiv(static_cast<int32_t>(GameState::frameCount), 3), frames), px, py, 0, 0, 0);
    markers->setPalette(0);
    int32_t cx = px + tolv::jdiv(markers->getFrameWidth(t), 2);
    int32_t cy = py + tolv::jdiv(markers->getFrameHeight(t), 2);

    if (mode == kModeSelected) {
        int32_t a = GameTables::layoutValueA;
        if (ScreenFurniture::inCareer())
            GameDrawing::paintAnim(kArrowSprite, kCareerHighlight, GameState::frameCount, cx, cy);
        else if (a == 0)
            GameDrawing::paintAnim(kGlowSprite, 0, GameState::frameCount, cx, cy);
        else
            GameDrawing::paintAnim(kArrowSprite, a, GameState::frameCount, cx, cy);
    } else if (mode == kModeLocked) {
        paintSpriteFrame(kArrowSprite, kPadlockFrame, cx, cy);
    }
    if (status == kTrackAllNew) {
        if (screenFrames == 2)
            playUnlockJingle();
        GameDrawing::paintAnim(kArrowSprite, ScreenFurniture::kUnlockAnim, screenFrames, cx, cy);
        if (screenFrames >= unlockAnimLength()) {
            replaceEventStateInGroup(t, Career::kEventNew, kEventAnnounced);
            if (IntArray* statuses = GameTables::groupStatus; statuses && t < statuses->count())
                statuses->set(t, kTrackMixed);
            saveGame();
        }
    }
    if ((status == kTrackAllNew || status == kTrackMixed) && hasPoint(badges, t))
        GameDrawing::paintAnim(kArrowSprite, kBadgeAnim, GameState::frameCount, badges->get(2 * t), badges->get(2 * t + 1));
}
