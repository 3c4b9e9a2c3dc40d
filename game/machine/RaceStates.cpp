// The countdown (63), the race (60), the end pause (61, 62) and the fall and respawn (64), with
// the overlays of the countdown and GO, and the dispatch of every race state.

#include "game/base/HalvixPlayer.h"
#include "game/machine/RaceStates.h"

#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/machine/StateMachine.h"
#include "game/machine/StateDrawing.h"
#include "game/base/TouchInput.h"
#include "game/data/LoadStatics.h"
#include "game/data/TrackTables.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceUpdate.h"
#include "game/race/RidingModes.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/GameDrawing.h"
#include "platform/lcdui/Graphics.h"
#include "game/race/Objective.h"
#include "game/race/cEntity.h"
#include "game/sprites/GameText.h"
#include "game/render/Particles.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"
#include "game/render/SkyTerrain.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceView.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"

namespace {

// Fixed-point 1.0 with 12 fraction bits, as used by the countdown camera ease.
constexpr int32_t kOne = 4096;
constexpr int32_t kZoneKindMask = 0x7000;
// In placeAfterFall, a segment whose flags, masked with kZoneKindMask, equal this value moves the
// rider to the segment after RaceStatics::lastSafeSegment.
constexpr int32_t kSafeZoneKind = 0x4000;
constexpr int32_t kElementKindMask = 0xF000;
constexpr int32_t kRailKind = 0xB000;
// The top four bits of an element's type select how it is tested for overlap. Kinds other than
// these two are skipped.
constexpr int32_t kModelKind = 0x3000;
// How far a respawned rider is pushed off an element it would stand in.
constexpr int32_t kElementPush = 320;
// A rail counts as overlapping when it comes within this margin of the rider's half-width on
// either side.
constexpr int32_t kElementMargin = 80;
// The lap banner: shown this long (ms), blinking 700 ms on and 300 ms off, at (320, 82).
constexpr int32_t kLapBannerMs = 4000;
// The banner is drawn while the remaining time modulo 1000 is below 700. For example, 3650 ms
// gives 650, which is shown; 3800 ms gives 800, which is hidden.
constexpr int32_t kLapBannerOnMs = 700;

int32_t clampInt(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Any game key 1..14 released since the last frame.
bool keyReleasedThisFrame()
{
    // A negative snapshot value counts as a release. The first one found among keys 1 to 14 ends
    // the search.
    for (int32_t k = 1; k <= 14; ++k) {
        if (KeyInput::snapshotOf(k) < 0)
            return true;
    }
    return false;
}

}

void RaceStates::runRaceState(int32_t state)
{
    switch (state) {
    case GameState::kStatePauseMenu:
        updatePauseMenu();
        break;
    case GameState::kStateRaceConfirm:
        updateConfirmation();
        break;
    case GameState::kStateRaceOptions:
        updateRaceOptions();
        break;
    case GameState::kStateRaceRetry:
        updateRetry();
        break;
    case GameState::kStateRaceHelp:
        updateRaceHelp();
        break;
    case GameState::kStateObjectivesPopup:
        updateObjectivesPopup();
        break;
    case GameState::kStateRace:
        updateRace();
        break;
    case GameState::kStateRaceEndPause:
        updateEndPause();
        break;
    // State kStateRaceStart does no work of its own and hands over to the race at once.
    case GameState::kStateRaceStart:
        GameState::setState(GameState::kStateRace);
        break;
    case GameState::kStateCountdown:
        updateCountdown();
        break;
    case GameState::kStateRespawn:
        updateRespawn();
        break;
    default:
        break;
    }
}

// ---- Overlays ------------------------------------------------------------------------------------

int32_t RaceStates::overlayAlpha(int32_t t)
{
    int32_t fade = Game::overlayFadeTime;
    // Alpha rises as t * 256 / fade until the fade time ends, then is 255, and is always clamped
    // to 1..150. For example, with a fade of 1000 and t of 300, 76800 / 1000 gives 76.
    int32_t alpha = t < fade ? tolv::jdiv(t << 8, fade) : 255;
    return clampInt(alpha, 1, 150);
}

int32_t RaceStates::overlayScale(int32_t t)
{
    int32_t start = Game::overlayScaleStart;
    int32_t end = Game::overlayScaleEnd;
    int32_t zoom = Game::overlayZoomTime;
    if (t < zoom)
        return start + tolv::jdiv((end - start) * t, zoom);
    return end;
}

void RaceStates::drawOverlay(int32_t slot, int32_t t)
{
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    // The alpha is set on the slot once, so the main copy and the echo share it.
    CachedFrames::setCachedFrameAlpha(slot, overlayAlpha(t));
    int32_t scale = overlayScale(t);
    CachedFrames::drawScaledFrame(g, slot, scale, scale, 321, 241, 0);
    // The echo is the same frame drawn one pixel up and left, with the scale it had
    // overlayEchoDelay earlier.
    if (t > Game::overlayEchoDelay) {
        int32_t echo = overlayScale(t - Game::overlayEchoDelay);
        CachedFrames::drawScaledFrame(g, slot, echo, echo, 320, 240, 0);
    }
}

// ---- Countdown (63) --------------------------------------------------------------------------------

void RaceStates::easeCountdownCamera(int32_t k, int32_t t)
{
    int32_t d = Game::countdownStepTime;
    // f spreads the three countdown steps over one ease from 0 to 4096, because step k starts at k
    // * d out of 3d. Worked example: k = 1 and t = d/2 give f = 2048, so e = 1024. That gives a
    // slope offset of -7 and an approach of 74; the approach runs from 0 up to 990.
    int32_t f = tolv::jdiv((t + k * d) << 12, 3 * d);
    if (f > kOne)
        f = kOne;
    int32_t e = ((kOne - f) * (kOne - f)) >> 12;
    int32_t approach = tolv::jdiv(((kOne - e) * 1100 >> 12) * 9, 100);
    RaceView::closeInForCountdown(GameTables::cameraSlopeOffset + ((-28 * e) >> 12), approach, cameraDistanceOffset, Game::cameraDistanceBase);
}

void RaceStates::updateCountdown()
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    int32_t dt = GameState::frameTick;
    // The rider is steered to the centre line until GO.
    RaceStatics::engageAutoPilot();
    // A rider who is off the ground at the countdown is marked airborne. startAirborne records
    // this until GO clears it.
    if (p->height != 0) {
        p->airborne = true;
        startAirborne = 1;
    }
    p->chooseAnim(dt);
    if (tolv::exceptionPending())
        return;
    TrackModel::animateSceneryRecords();
    // phaseTimer counts only once raceStartPhase has reached 3.
    if (GameState::raceStartPhase >= 3)
        phaseTimer += dt;

    const int32_t base = Game::cameraDistanceBase;
    int32_t overlay = -1;
    switch (GameState::raceStartPhase) {
    case kPhaseStart:
        // A new countdown (also after a restart) starts every step from its beginning, and the
        // objectives of the new race are evaluated again.
        phaseTimer = 0;
        objectivesFinal = 0;
        // The finish of an earlier race holds back the race music only until that race's
        // results; this race's music restarts as usual until its own finish.
        raceOverMusicTime = 0;
        // The lap table, the best lap and the banner's lap belong to this race.
        bestLapMs = 0;
        lapBannerLap = 0;
        lapBannerTime = 0;
        phaseCounter = 0;
        RaceView::placeCameraAt(cameraDistanceOffset + RidingModes::lerpLong(phaseCounter, 8, base + 80, base));
        p->setAnim(80);
        phaseCounter += 1;
        GameState::setRaceStartPhase(kPhaseApproach);
        break;
    case kPhaseApproach:
        RaceView::placeCameraAt(cameraDistanceOffset + RidingModes::lerpLong(phaseCounter, 8, base + 80, base));
        phaseCounter += 1;
        // phaseCounter is 2 after the first approach frame, so the countdown normally goes
        // straight to kPhaseThree. GO is chosen here only if the counter has already passed 8.
        GameState::setRaceStartPhase(phaseCounter <= 8 ? kPhaseThree : kPhaseGo);
        if (Util::isSoundPlayingGuarded(0))
            Util::stopSound(0);
        break;
    case kPhaseThree:
    case kPhaseTwo:
    case kPhaseOne:
        // A step that ends hands over to the next one within the same frame.
        for (;;) {
            // k is 0, 1 or 2 for three, two and one. It also offsets the ease in
            // easeCountdownCamera.
            int32_t k = GameState::raceStartPhase - kPhaseThree;
            easeCountdownCamera(k, phaseTimer);
            if (k > 0)
                RaceStatics::raiseViewOffset(k);
            overlay = k == 0 ? kSlotThree : (k == 1 ? kSlotTwo : kSlotOne);
            if (phaseTimer <= Game::countdownStepTime)
                break;
            // Any time beyond the step length is dropped, because the next step starts from 0.
            phaseTimer = 0;
            GameState::setRaceStartPhase(GameState::raceStartPhase + 1);
            if (GameState::raceStartPhase == kPhaseGo) {
                RaceView::levelCamera();
                overlay = -1;
                break;
            }
        }
        break;
    case kPhaseGo:
        // This frame sets goOverlay and restarts phaseTimer, so updateRace draws the GO overlay
        // from its beginning. The player starts in gear 1, under the control timer.
        RaceView::placeCameraAt(cameraDistanceOffset + base);
        p->speed = 0;
        Util::playSound(12, 1, 1);
        goOverlay = 1;
        phaseTimer = 0;
        cEntity::startControlTimer(kStartControlTime);
        p->gear = 1;
        p->airborne = false;
        p->trickInput = false;
        RaceStatics::releaseAutoPilot();
        startAirborne = 0;
        GameState::setState(GameState::kStateRace);
        break;
    default:
        break;
    }

    // The scene and HUD are painted in every phase, including the frame that switches to the race.
    SkyTerrain::updateHorizon(dt);
    RaceScene::paintRaceScene();
    if (tolv::exceptionPending())
        return;
    RaceCamera::setClipInCamera(0, 0, 640, 480);
    if (overlay >= 0)
        drawOverlay(overlay, phaseTimer);
    RaceHud::paintHud();
}

// ---- Race (60) -----------------------------------------------------------------------------------------

void RaceStates::finishRace()
{
    RaceStatics::markRaceOver();
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    // A non-zero value starts the count that waitAfterFinish checks against kRaceOverTimeout.
    raceOverMusicTime = 1;
    Util::playSound(7, 0, 1);
    IntArray* stats = Career::raceStats;
    // The statistics are written only while riderStateFlag is off and the array holds at least
    // kRaceStatCount slots.
    if (!LoadStatics::riderStateFlag && stats && stats->count() >= Career::kRaceStatCount) {
        stats->set(1, Career::score);
        // Jump length is stored scaled by 18/256; for example, 512 becomes 36.
        stats->set(3, tolv::jdiv(Career::totalJumpLength * 18, 256));
        // The rail-ride points, which the trick scoring keeps apart from the statistics.
        stats->set(7, TrickScoring::grabPointsTotal);
        int32_t runs = stats->get(10);
        // Slot 11 is slot 1 divided by slot 10. A zero slot 10 is treated as 1, so the score
        // itself is stored.
        stats->set(11, tolv::jdiv(stats->get(1), runs == 0 ? 1 : runs));
        stats->set(9, tolv::jdiv(stats->get(9) * 18, 256));
    }
    // The objectives are judged once, here; nothing after the finish changes them.
    settleObjectives();
    if (tolv::exceptionPending())
        return;
    // Events are unlocked before the result is recorded, and both happen only after the objectives
    // have been settled.
    Career::unlockEvents();
    Career::recordEventResult();
    raceOverTime = 0;
}

void RaceStates::waitAfterFinish()
{
    cEntity* p = RaceStatics::player;
    int32_t dt = GameState::frameTick;
    raceOverMusicTime += dt;
    // The rider coasts to a stop on the centre line.
    RaceStatics::engageAutoPilot();
    p->gear = 0;
    p->targetSpeed = 0;
    p->trickInput = false;
    // A finish music that never reports its end, or a rider that never comes to a stop, holds
    // the results only until the time-out after the finish.
    bool overdue = raceOverMusicTime >= kRaceOverTimeout;
    // The results wait until the rider is down and stopped, the wait time has passed and channel 0
    // is silent, or until the timeout is reached.
    if ((p->height <= 0 && p->speed <= 0) || overdue) {
        int32_t wait = SaveRecord::musicOn ? kRaceOverWaitMusic : kRaceOverWaitSilent;
        bool waiting = raceOverTime < wait || Util::isSoundPlayingGuarded(0);
        if (waiting && !overdue) {
            RaceScene::paintRaceScene();
            raceOverTime += dt;
        } else {
            RaceScene::paintRaceScene();
            // Leaves through the sprite reload (state 40) from load step 0, which then returns to
            // the results.
            GameState::setLoadStep(0);
            GameState::setStateWithReturn(GameState::kStateSpriteReload, GameState::kStateResults);
        }
    }
    if (tolv::exceptionPending())
        return;
    // saveLoad runs on every frame of the wait, including the frame that changes state.
    SaveRecord::saveLoad(true, true);
}

void RaceStates::updateLapBanner()
{
    cEntity* p = RaceStatics::player;
    int32_t lap = p->lap;
    // The banner starts once per new lap. For example, prevLap 1, lap 2 and lapBannerLap 0 show it
    // for 4000 ms and record 2. A bestLapMs of 0 means no lap has been timed yet.
    if (p->prevLap >= 1 && lap > lapBannerLap && lap != p->prevLap) {
        lapBannerTime = kLapBannerMs;
        lapBannerLap = lap;
        RaceView::markLapCompleted();
        if (bestLapMs == 0 || bestLapMs > RaceTiming::lapTimeMs)
            bestLapMs = RaceTiming::lapTimeMs;
        // A lap beyond the table's laps keeps its time out of the table.
        RaceTiming::closeLap(p->prevLap - 1);
    }
    // The banner is cancelled while racePhase is non-zero or secondRaceWord is anything other than
    // -1.
    if (RaceTiming::racePhase != 0 || RaceView::secondRaceWord != -1) {
        lapBannerTime = 0;
        return;
    }
    if (lapBannerTime < 1 || RaceStatics::raceOver)
        return;
    // frameTick is in 4096ths of a second, so a tick of 4096 takes 1000 ms off the banner time.
    lapBannerTime -= (GameState::frameTick * 1000) >> 12;
    if (tolv::jrem(lapBannerTime, 1000) >= kLapBannerOnMs)
        return;
    String* text = lapBannerText;
    if (!text)
        return;
    // The char array is rebuilt only when lapBannerText refers to a different string from the one
    // it was built from.
    if (lapBannerCharsSource.get() != text) {
        lapBannerChars = text->toCharArray();
        lapBannerCharsSource = text;
    }
    GameText::drawCharsFont(lapBannerChars, 1, 320, 82, 3);
}

void RaceStates::easeCameraToGear()
{
    if (RaceStatics::cameraEaseRemaining < 1)
        return;
    // The ease is run down before the remaining time is read. A zero cameraEaseTime then leaves
    // distance, focal length and lift unchanged.
    RaceStatics::runDownFocalEase(GameState::frameTick);
    int32_t r = RaceStatics::cameraEaseRemaining;
    int32_t e = Game::cameraEaseTime;
    if (e == 0)
        return;
    cEntity* p = RaceStatics::player;
    int32_t gear = p->gear;
    // After a riding-mode switch the camera swings to the base distance. Otherwise it eases to the
    // distance that the current gear's table entry gives.
    if (RaceStatics::ridingModeSwitched)
        RaceView::swingForModeSwitch(r, e, Game::cameraDistanceBase);
    else
        RaceView::easeDistanceToGear(game_tables::valueAt(TrackTables::cameraDistanceByGear, gear), cameraDistanceOffset, r, e);
    RaceView::easeFocalToGear(game_tables::valueAt(TrackTables::focalByGear, gear), r, e);
    RenderStatics::easeGearEffect(game_tables::valueAt(TrackTables::cameraLiftByGear, gear), r, e);
}

void RaceStates::applyNudges()
{
    cEntity* p = RaceStatics::player;
    p->lateral += RaceStatics::stepFallSlides();
}

void RaceStates::updateRace()
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    int32_t dt = GameState::frameTick;

    // 1. Idle time.
    RaceTiming::countIdleTime(keyReleasedThisFrame(), dt);

    // 2, 3. The finish, and the wait for the stopped rider and the finish music.
    if (!RaceStatics::raceOver && p->lap > RaceProgressStatics::lapCount && !p->airborne)
        finishRace();
    if (tolv::exceptionPending())
        return;
    if (RaceStatics::raceOver)
        waitAfterFinish();
    if (tolv::exceptionPending())
        return;

    // 4, 5. Timers.
    RaceTiming::tickSlowMotion();
    // Race time stops at the finish, while slow motion and the object zoom go on ticking.
    if (!RaceStatics::raceOver)
        RaceTiming::addRaceTime((dt * 1000) >> 12);
    // The object zoom shrinks by 200 units per second of frameTick.
    TrackTables::shrinkObjectZoom((dt * 200) >> 12);

    // 6. The simulation step.
    TrackModel::animateSceneryRecords();
    RaceUpdate::raceUpdate(dt);
    if (tolv::exceptionPending())
        return;
    RaceOverlays::updateScreenShake(GameState::frameTick);
    if (tolv::exceptionPending())
        return;
    RaceUpdate::updateRaceClock(dt);
    Particles::randomizeParticles();

    // 7. The camera pitch follows the slope of the camera's segment.
    IntArray* slopes = TrackTables::segmentSlope;
    int32_t segment = RaceView::cameraSegment;
    // The slope is followed only when the camera segment is a valid index into the slope table.
    if (slopes && segment >= 0 && segment < slopes->count())
        RaceView::followSlope(slopes->get(segment), kSlopeFollow, GameTables::cameraSlopeOffset);

    // 8, 9. The scene, a turn the rider asked for, and the GO overlay.
    RaceScene::paintRaceScene();
    if (tolv::exceptionPending())
        return;
    // The turn is applied after painting, so the new facing first shows on the next frame.
    if (p->turnRequest) {
        p->facingLeft = !p->facingLeft;
        p->turnRequest = false;
    }
    if (goOverlay) {
        phaseTimer += dt;
        RaceCamera::setClipInCamera(0, 0, 640, 480);
        drawOverlay(kSlotGo, phaseTimer);
        // The GO overlay stays for two countdown step lengths after GO.
        if (phaseTimer > 2 * Game::countdownStepTime)
            goOverlay = 0;
    }

    // 10, 11. The HUD and the lap banner with the lap times.
    RaceHud::paintHud();
    RaceOverlays::prepareRaceOverlay();
    if (tolv::exceptionPending())
        return;
    updateLapBanner();

    // 12 - 14. Camera ease after a gear change, the sideways pushes, the track edges.
    easeCameraToGear();
    applyNudges();
    // The rider is clamped between the track edges only while finishAnim is set.
    if (p->finishAnim)
        p->lateral = clampInt(p->lateral, p->trackLeftEdge(), p->trackRightEdge());

    // 15. Touch controls.
    GameState::redrawDone();
    if (p->airborne)
        RaceOverlays::paintTouchAirControls();
    else
        RaceOverlays::paintTouchGroundControls();
}

// ---- End pause (61) --------------------------------------------------------------------------------

void RaceStates::updateEndPause()
{
    SoundSettings::endScreenShake();
    RaceCamera::setCameraTranslation(0, 0);
    RaceScene::paintRace();
    if (tolv::exceptionPending())
        return;
    raceEndDelay -= GameState::frameTick;
    if (raceEndDelay > 0)
        return;
    // Slot 5 of the key snapshot is cleared only when the snapshot has more than five entries.
    if (ByteArray* snapshot = KeyInput::keySnapshot; snapshot && snapshot->count() > 5)
        snapshot->set(5, 0);
    RaceStatics::releaseAutoPilot();
    RaceStatics::startRespawnTimer(Game::respawnDelay);
    // The respawn returns to the race, and event counter 15 counts each pass through here.
    GameState::setStateWithReturn(GameState::kStateRespawn, GameState::kStateRace);
    IntArray* counters = LifecycleStatics::eventCounters;
    if (counters && counters->count() > 15)
        counters->set(15, counters->get(15) + 1);
}

// ---- Fall and respawn (64) -------------------------------------------------------------------------

void RaceStates::placeAfterFall(bool)
{
    cEntity* p = RaceStatics::player;
    int32_t n = TrackTables::trackSegmentCount;
    if (n < 1)
        return;
    if ((game_tables::valueAt(TrackTables::segmentFlags, p->segment) & kZoneKindMask) == kSafeZoneKind)
        p->segment = tolv::jrem(tolv::jrem(RaceStatics::lastSafeSegment + 1, n) + n, n);
    int32_t x = p->lateral;
    int32_t w = p->halfWidth();
    int32_t segment = p->segment;
    // The rider is reset three segments back, or on the same segment when it is 3 or less. For
    // example, segment 10 becomes 7.
    p->reset(p->lap, segment > 3 ? segment - 3 : segment, p->subPosition, 0);
    if (tolv::exceptionPending())
        return;

    // Out of the elements of the new segment the rider would stand in.
    segment = p->segment;
    if (segment >= 0 && segment < n) {
        int32_t first = game_tables::valueAt(TrackTables::segmentFirstElement, segment);
        int32_t end = game_tables::valueAt(TrackTables::segmentFirstElement, segment + 1);
        // The elements of segment s run from its first element up to, but not including, the first
        // element of s + 1. Each overlapping element pushes again, measured from the lateral
        // position taken before the reset.
        for (int32_t i = first; i < end; ++i) {
            int32_t kind = game_tables::valueAt(TrackTables::elementType, i) & kElementKindMask;
            bool overlaps = false;
            if (kind == kRailKind)
                overlaps = x - w - kElementMargin < game_tables::valueAt(TrackTables::elementRight, i) && x + w + kElementMargin >= game_tables::valueAt(TrackTables::elementLeft, i);
            else if (kind == kModelKind)
                overlaps = x - w < p->objectRight && x + w >= p->objectLeft;
            if (overlaps)
                p->lateral += x > 0 ? kElementPush : -kElementPush;
        }
    }

    // Well before a steep segment ahead, so the rider reaches it at speed.
    if (p->segment != 0) {
        // The search looks from one segment behind to 29 ahead. On the first steep segment found,
        // the rider is moved back by (30 - d) × 256; for example, d = 5 advances by -6400.
        for (int32_t d = -1; d < 30; ++d) {
            int32_t s = tolv::jrem(tolv::jrem(p->segment + d, n) + n, n);
            if (game_tables::valueAt(TrackTables::segmentSlope, s) == kSteepSlope) {
                p->advance((d - 30) << 8);
                break;
            }
        }
    }
}

void RaceStates::clearRiderForStart()
{
    cEntity* p = RaceStatics::player;
    p->speed = 0;
    p->verticalSpeed = 0;
    p->slideVelocity = 0;
    p->fallen = false;
    p->inState = false;
    p->gapFall = false;
    p->finishAnim = false;
    p->stopEffect();
    // Setting prevLateral to the lateral position means the respawned rider starts with no
    // sideways motion between frames.
    p->prevLateral = p->lateral;
    KeyInput::releaseAllKeys();
    // Returns to the state saved by the caller, which is the race after the end pause.
    GameState::setState(GameState::returnState);
    TouchInput::forgetRelease();
    RaceStatics::gapRestartDone();
}

void RaceStates::updateRespawn()
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    if (RaceStatics::respawning) {
        state_drawing::blackScreen();
        // The screen stays black until the respawn countdown goes negative. Only then is the rider
        // placed.
        if (RaceStatics::countDownRespawn(GameState::frameTick) >= 0)
            return;
        placeAfterFall(true);
        if (tolv::exceptionPending())
            return;
    } else {
        // Without a pending respawn, the wait is skipped and the rider is cleared on this same
        // frame.
        RaceStatics::skipRespawnWait();
    }
    clearRiderForStart();
}

void RaceStates::settleObjectives()
{
    ObjectiveSetup::updateObjectives();
    // objectivesFinal stays 1 until the next countdown's kPhaseStart clears it.
    objectivesFinal = 1;
}

CharArray* RaceStates::concatChars(CharArray* a, CharArray* b)
{
    // A null array counts as empty. The result is null only when the new array cannot be created.
    int32_t na = a ? a->count() : 0;
    int32_t nb = b ? b->count() : 0;
    CharArray* out = CharArray::create(na + nb);
    if (!out)
        return nullptr;
    for (int32_t i = 0; i < na; ++i)
        out->set(i, a->get(i));
    for (int32_t i = 0; i < nb; ++i)
        out->set(na + i, b->get(i));
    return out;
}
