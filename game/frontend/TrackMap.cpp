/*
 * Runs the track map. updateTrackMap steps a sub-state machine through enter, intro, moving and
 * then waiting or input; paintTrackMap draws the map, every track marker, the banner and the
 * description. Entering reads the marker positions, refreshes each track's group status and
 * selects track 0. The intro sets a scroll target at the track's point, and the moving step ends
 * by snapping the scroll to it. While waiting, takeInput hit-tests the markers: a tap selects and
 * scrolls to a track, and a second tap on the selected unlocked track calls enterTrack.
 */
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

// True when both coordinates of track t exist (x at 2t, y at 2t + 1); false for a null array.
bool hasPoint(IntArray* points, int32_t t) { return points && 2 * t + 1 < points->count(); }

}

void TrackMap::initTrackMap()
{
    // The intro plays while mapIntroKey differs from mapIntroSeen; finishing it copies the key
    // over, so later visits skip it.
    mapIntroKey = 1;
}

void TrackMap::readMarkers()
{
    // A sprite without the marker frames leaves the arrays empty: no track can be drawn or hit.
    ASprite* markers = ScreenFurniture::spriteAt(kMarkerSprite);
    ASprite* highlights = ScreenFurniture::spriteAt(kArrowSprite);
    FrontEndStatics::keepItemPoints(markers ? ASprite::getFrameMarkers(markers, kTrackPointsFrame, nullptr, 0, -1) : nullptr);
    mapBadgePoints = highlights ? ASprite::getFrameMarkers(highlights, kBadgePointsFrame, nullptr, 0, -1) : nullptr;
}

void TrackMap::chooseScreenLayout()
{
    // Career keeps the layout (5, 5). Quick races choose by the track's flag, then by the variant.
    // Variant 2 gives a = 0, which paintTrack shows with the glow sprite instead of an arrow
    // animation; any other variant keeps (5, 5).
    int32_t a = 5;
    int32_t b = 5;
    if (!ScreenFurniture::inCareer()) {
        if (game_tables::valueAt(GameTables::trackFlags, SceneSelection::selectedTrack) == 1) {
            a = 9;
            b = 4;
        } else {
            switch (static_cast<int32_t>(SceneSelection::trackVariant)) {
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
    GameTables::chooseMapLayout(a, b);
}

int32_t TrackMap::pickQuickRaceSlot(int32_t track)
{
    // Each of the five slots is tried once: a track none of whose slots 0..4 is open has no
    // quick race (the walk would otherwise never end).
    int32_t slot = Util::randomRange(0, 4);
    for (int32_t tries = 0; tries < kQuickSlots; ++tries) {
        if (slot >= 0 && slot < kQuickSlots && EventProgress::isThresholdReached(slot + track * EventProgress::kEventsPerTrack))
            return slot;
        slot = tolv::jrem(slot + 1, kQuickSlots);
    }
    return -1;
}

void TrackMap::updateTrackMap()
{
    // screenFrames counts up to the unlock animation's length and then holds there, the value that
    // ends the unlock in paintTrack.
    if (EventProgress::screenFrames < EventProgress::unlockAnimLength())
        EventProgress::countScreenFrame();
    IntArray* points = FrontEndStatics::mainMenuPoints;
    int32_t t = SceneSelection::selectedTrack;
    switch (static_cast<int32_t>(GameState::subState)) {
    case kStepEnter:
        readMarkers();
        // The group status of every track is updated before the markers are painted with
        // trackStatus.
        for (int32_t track = 0; track < EventProgress::kTrackCount; ++track)
            EventProgress::updateGroupStatus(track);
        EventProgress::restartScreenFrames();
        mapMoving = 0;
        GameState::setStateTicks(0);
        SceneSelection::selectTrack(0);
        GameState::setSubState(kStepIntro);
        // A redraw is requested only when the intro has not yet been seen for the current key.
        if (mapIntroKey != mapIntroSeen)
            GameState::requestRedraw();
        chooseScreenLayout();
        break;
    case kStepIntro:
        GameState::setStateTicks(GameState::stateTicks + 1);
        // When the intro has been seen, the ticks jump by kIntroFrames, so the check below passes
        // on the first frame.
        if (mapIntroKey == mapIntroSeen)
            GameState::setStateTicks(GameState::stateTicks + kIntroFrames);
        if (GameState::stateTicks > kIntroFrames - 1) {
            GameState::setStateTicks(0);
            GameState::setSubState(kStepMoving);
            // The target is the track's point less (320, 240), half the 640×480 screen: a point at
            // (500, 300) gives (180, 60).
            mapTargetX = game_tables::valueAt(points, 2 * t) - 320;
            mapTargetY = game_tables::valueAt(points, 2 * t + 1) - 240;
            mapIntroSeen = mapIntroKey;
        }
        break;
    case kStepMoving:
        GameState::setStateTicks(GameState::stateTicks + 1);
        // Being at the target already ends the move at once; otherwise it ends after kMoveFrames
        // ticks. Either way the scroll is snapped to the target.
        if (mapScrollX == mapTargetX && mapScrollY == mapTargetY)
            GameState::setStateTicks(kMoveFrames);
        if (GameState::stateTicks >= kMoveFrames) {
            mapScrollX = mapTargetX;
            mapScrollY = mapTargetY;
            GameState::setSubState(kStepWaiting);
            GameState::requestRedraw();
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
    IntArray* points = FrontEndStatics::mainMenuPoints;
    // Each point is hit-tested with 50-pixel half sizes, and indices at or past the track count
    // are dropped.
    int32_t h = TouchInput::hitTestCentres(points, kHitHalf, kHitHalf, kHitHalf);
    if (h >= EventProgress::kTrackCount)
        h = -1;
    // Any hit plays the click, even one on the selected track while it is locked, which then does
    // nothing more.
    if (h >= 0)
        EventProgress::playClick();
    if (h >= 0 && h == SceneSelection::selectedTrack) {
        // When enterTrack returns false (no open quick-race slot), control falls through to the
        // back check and the release reset.
        if (EventProgress::trackStatus(h) != EventProgress::kTrackLocked && enterTrack(h))
            return;
    } else if (h >= 0) {
        GameState::setSubState(kStepMoving);
        GameState::requestRedraw();
        SceneSelection::selectTrack(h);
        GameState::setStateTicks(0);
        chooseScreenLayout();
        // Retargeting after a tap uses the offsets (480, 192), not the intro's (320, 240).
        mapTargetX = game_tables::valueAt(points, 2 * h) - 480;
        mapTargetY = game_tables::valueAt(points, 2 * h + 1) - 192;
        mapMoving = 1;
    }
    // Back goes to the main menu with the sub state at kStepEnter, so the next map visit starts
    // over; the music is stopped and the back cue played.
    if (TouchInput::pointerReleasedFlag && TouchInput::isPointerInZone(14)) {
        GameState::setState(GameState::kStateMainMenu);
        GameState::requestRedraw();
        GameState::setSubState(kStepEnter);
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        ScreenFurniture::playCue(ScreenFurniture::kCueBack);
    }
    // The map's state keeps the stylus flags from frame to frame: a release is taken once, or
    // the tap that selected a track would enter it as soon as the map had moved.
    TouchInput::forgetRelease();
}

bool TrackMap::enterTrack(int32_t track)
{
    // Career always takes event 0; a quick race needs an open slot, and without one nothing is
    // changed.
    int32_t slot = 0;
    if (!ScreenFurniture::inCareer()) {
        slot = pickQuickRaceSlot(track);
        if (slot < 0)
            return false;
    }
    trackChosen = 1;
    chosenTrack = track;
    if (!ScreenFurniture::inCareer())
        SceneSelection::chooseWeather(game_tables::valueAt(GameTables::trackFlags, track));
    EventProgress::restartScreenFrames();
    if (!ScreenFurniture::inCareer()) {
        // A quick race drops the career objectives and goes straight to race setup with the chosen
        // slot.
        Career::dropObjectives();
        SceneSelection::selectEvent(slot);
        EventProgress::showEvent(track, slot);
        GameState::setState(GameState::kStateRaceSetup);
    } else {
        // Career opens event selection at objective page 0, unlocks events and shows event 0;
        // setupEventObjectives then reads EventProgress::currentEvent after showEvent.
        GameState::setState(GameState::kStateSelection);
        FrontEndStatics::showObjectivePage(0);
        Career::unlockEvents();
        SceneSelection::selectEvent(0);
        EventProgress::showEvent(track, 0);
        ObjectiveSetup::setupEventObjectives(EventProgress::currentEvent);
    }
    mapMoving = 0;
    ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
    return true;
}

void TrackMap::paintTrackMap()
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    // The clip covers the whole 640×480 screen before the map frame is drawn at the origin.
    g->setClip(0, 0, 640, 480);
    if (ASprite* map = ScreenFurniture::spriteAt(kMapSprite)) {
        map->setPalette(0);
        map->paintFrame(g, 0, 0, 0, 0, 0, 0);
    }
    ScreenFurniture::paintTitle(kMapTitleText);
    IntArray* points = FrontEndStatics::mainMenuPoints;
    IntArray* badges = mapBadgePoints;
    for (int32_t t = 0; t < EventProgress::kTrackCount; ++t)
        paintTrack(t, points, badges);
    SelectionScreen::paintTrackBanner();
    if (ScreenFurniture::inCareer())
        SelectionScreen::paintObjectiveCount(560, 30);
    // The description text id is 99 plus the selected track, wrapped at 420 pixels and drawn at
    // (110, 468); a null wrap draws nothing.
    CharArray* description = GameText::wrapForFont(ScreenFurniture::textChars(kDescriptionText + SceneSelection::selectedTrack), ScreenFurniture::kTextFont, 420);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 5);
    GameText::drawWrappedText(description ? String::create(description) : nullptr, ScreenFurniture::kTextFont, 110, 468, 6);
    ScreenFurniture::paintSoftKeys(-1, 2, false);
}

void TrackMap::paintTrack(int32_t t, IntArray* points, IntArray* badges)
{
    ASprite* markers = ScreenFurniture::spriteAt(kMarkerSprite);
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    // Nothing is drawn for a track when the marker sprite, the graphics or its point is missing.
    if (!markers || !g || !hasPoint(points, t))
        return;
    int32_t px = points->get(2 * t);
    int32_t py = points->get(2 * t + 1);
    int32_t status = EventProgress::trackStatus(t);
    // Locked tracks use the locked palette. The selected track takes the selected palette only
    // when its status is above locked, so a selected locked track keeps the locked look while its
    // animation and shadow offset still change.
    int32_t mode = status == EventProgress::kTrackLocked ? kModeLocked : kModeNormal;
    int32_t anim = t;
    int32_t shadowOffset = 2;
    if (t == SceneSelection::selectedTrack) {
        if (status > EventProgress::kTrackLocked)
            mode = kModeSelected;
        anim = t + 4;
        shadowOffset = 5;
    }
    // A sprite short of the track's animations draws no marker for it.
    if (anim >= markers->getAnimCount())
        return;
    // The shadow is animation t drawn with palette 3, 2 pixels lower, or 5 when selected.
    markers->setPalette(kShadowPalette);
    markers->paintAnimFrame(g, t, 0, px, py + shadowOffset, 0, 0, 0);
    int32_t frames = markers->getAFrameCount(anim);
    markers->setPalette(mode);
    if (frames > 0)
        markers->paintAnimFrame(g, anim, tolv::jrem(tolv::jdiv(static_cast<int32_t>(GameState::frameCount), 3), frames), px, py, 0, 0, 0);
    markers->setPalette(0);
    // The centre comes from frame t's size and places the highlight, the padlock and the unlock
    // animation.
    int32_t cx = px + tolv::jdiv(markers->getFrameWidth(t), 2);
    int32_t cy = py + tolv::jdiv(markers->getFrameHeight(t), 2);

    if (mode == kModeSelected) {
        int32_t a = GameTables::mapLayoutA;
        // For the highlight, career always uses kCareerHighlight; a quick race uses mapLayoutA,
        // where 0 means glow sprite animation 0.
        if (ScreenFurniture::inCareer())
            GameDrawing::paintAnim(kArrowSprite, kCareerHighlight, GameState::frameCount, cx, cy);
        else if (a == 0)
            GameDrawing::paintAnim(kGlowSprite, 0, GameState::frameCount, cx, cy);
        else
            GameDrawing::paintAnim(kArrowSprite, a, GameState::frameCount, cx, cy);
    } else if (mode == kModeLocked) {
        ScreenFurniture::paintSpriteFrame(kArrowSprite, kPadlockFrame, cx, cy);
    }
    if (status == EventProgress::kTrackAllNew) {
        // The jingle starts at screenFrames 2, as the unlock animation plays.
        if (EventProgress::screenFrames == 2)
            EventProgress::playUnlockJingle();
        GameDrawing::paintAnim(kArrowSprite, ScreenFurniture::kUnlockAnim, EventProgress::screenFrames, cx, cy);
        // Once the unlock animation has run its length, the group's new events become announced,
        // the track's group status entry is set to mixed and the game is saved.
        if (EventProgress::screenFrames >= EventProgress::unlockAnimLength()) {
            EventProgress::replaceEventStateInGroup(t, Career::kEventNew, EventProgress::kEventAnnounced);
            if (IntArray* statuses = GameTables::groupStatus; statuses && t < statuses->count())
                statuses->set(t, EventProgress::kTrackMixed);
            ScreenFurniture::saveGame();
        }
    }
    // A badge is painted on tracks with new events (all new or mixed) that have a badge point.
    if ((status == EventProgress::kTrackAllNew || status == EventProgress::kTrackMixed) && hasPoint(badges, t))
        GameDrawing::paintAnim(kArrowSprite, kBadgeAnim, GameState::frameCount, badges->get(2 * t), badges->get(2 * t + 1));
}
