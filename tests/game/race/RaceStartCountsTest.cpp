// A race started again on the riders and statics of an earlier one (a restart from the pause
// menu, a restart from the results, a second entry of the event) starts every count, sum and
// latch of the race from its start value: nothing the abandoned attempt counted, filled or left
// waiting reaches the new race's objectives, speed or picture.

#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/SoundSettings.h"
#include "game/data/LoadStatics.h"
#include "game/race/Objective.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceView.h"
#include "game/race/RidingModes.h"
#include "game/race/Spray.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/render/RaceHud.h"
#include "game/sprites/ASpriteInstance.h"
#include "tests/game/race/RaceProgressFixture.h"

#include "classlib/util/Random.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A value of the race: how a race leaves it (set to what a ride could have left), how it is read,
// and what a race starts from.
struct Left {
    const char* what;
    std::function<void()> leave;
    std::function<int64_t()> read;
    int64_t start;
};

}

class RaceStartCountsTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        installTexts();
        // The event with the opponents, so they race and are set up again too.
        makeOpponentRace();
        Career::makeRaceStats();
        TrickScoring::initTrickScoring();
        // One of the event's objectives: the kickers ridden over, exactly two.
        Career::objectives = ObjectArray::create(1);
        static_cast<ObjectArray*>(Career::objectives)->set(0, Objective::create(1, 13, 2, 0, 200, true, 0, 0));
        // The HUD's animations the level load makes: the objective card, the score burst and the
        // balance warning, over sprites of two animations of three frames.
        LoadStatics::keepRaceAnims(raceAnim(), raceAnim(), raceAnim());
        Spray::initSprayArrays();
    }

    static ASpriteInstance* raceAnim()
    {
        ASpriteInstance* instance = ASpriteInstance::create();
        instance->sprite = animSprite({ 3, 3 }, 2);
        return instance;
    }
    static ASpriteInstance* objectiveCard() { return LoadStatics::anim25; }
    static ASpriteInstance* scoreBurst() { return LoadStatics::anim21; }

    static cEntity* player() { return RaceStatics::player; }
    static Objective* objective() { return static_cast<Objective*>(static_cast<ObjectArray*>(Career::objectives)->get(0)); }
};

TEST_F(RaceStartCountsTest, ARaceStartedAgainOnTheSameRidersStartsEveryCountAndLatchAfresh)
{
    // The first race is set up as the level load sets it up.
    RaceSetup::initRace();
    RaceHud::resetRaceHud();

    const std::vector<Left> table = {
        // The race's counts and sums.
        { "ramps entered (the kicker bonus)", [] { RaceStatics::rampsEntered = 3; }, [] { return RaceStatics::rampsEntered.get(); }, 0 },
        { "boost meter", [] { RaceStatics::boostMeter = 13128; }, [] { return RaceStatics::boostMeter.get(); }, 0 },
        { "falls", [] { RaceStatics::fallCount = 2; }, [] { return RaceStatics::fallCount.get(); }, 0 },
        { "stance switches", [] { player()->directionChanges = 4; }, [] { return player()->directionChanges; }, 0 },
        { "opponents that passed the fallen player", [] { Entity::passedWhileDown = 2; }, [] { return Entity::passedWhileDown.get(); }, 0 },
        { "tuck boost gathered", [] { RidingModes::tuckBoost = 40000; }, [] { return RidingModes::tuckBoost.get(); }, 0 },
        { "jump charge", [] { cEntity::jumpCharge = 8000; }, [] { return cEntity::jumpCharge.get(); }, 0 },
        { "combos lost (a combination cut short by the restart)", [] { TrickScoring::trickInProgress = 1; },
          [] { return Career::raceStats->get(12); }, 0 },
        { "combination running", [] { TrickScoring::trickInProgress = 1; }, [] { return TrickScoring::trickInProgress.get(); }, 0 },
        { "held trick time", [] { TrickScoring::trickTime = 5000; }, [] { return TrickScoring::trickTime.get(); }, 0 },
        { "race record's chained tricks", [] { TrickScoring::raceEventRecord->set(2, 5); },
          [] { return TrickScoring::raceEventRecord->get(2); }, 0 },
        { "combination keys recorded", [] { TrickScoring::comboCount = 3; }, [] { return TrickScoring::comboCount.get(); }, 0 },
        { "combination keys being recorded (the last press was in the air)", [] { TrickScoring::comboRecording = 1; },
          [] { return TrickScoring::comboRecording.get(); }, 0 },
        // The repetition penalty's counts: the new race's first combination pays for none of the
        // tricks of the race before.
        { "uses of a trick in the running combination", [] { GameTables::trickUses->set(17, 2); },
          [] { return GameTables::trickUses->get(17); }, 0 },
        { "uses of a trick in the combination before", [] { GameTables::trickUsesBefore->set(17, 1); },
          [] { return GameTables::trickUsesBefore->get(17); }, 0 },
        // The turn rates a ride left on the riders: the first steer turns as in a fresh race.
        { "player's turn rate", [] { player()->turnRate = 718363; }, [] { return player()->turnRate; }, 600 * 4096 },
        { "player's second turn rate", [] { player()->turnRateB = 125000; }, [] { return player()->turnRateB; }, 600 * 4096 },
        { "player's turn return rate", [] { player()->turnReturnRate = 285600; }, [] { return player()->turnReturnRate; }, 0 },
        { "an opponent's turn rate", [] { opponent(3)->turnRate = 184000; }, [] { return opponent(3)->turnRate; }, 600 * 4096 },
        { "player's trick time", [] { player()->trickTime = 900; }, [] { return player()->trickTime; }, 0 },
        { "player's trick repeats", [] { player()->trickRepeat = 3; }, [] { return player()->trickRepeat; }, 0 },
        // What a landing reads of the jump before it.
        { "take-off time", [] { RaceStatics::takeOffTime = 5000; }, [] { return RaceStatics::takeOffTime.get(); }, -1 },
        { "take-off position", [] { RaceStatics::takeOffPosition = 9000; }, [] { return RaceStatics::takeOffPosition.get(); }, 0 },
        { "rail start", [] { RaceStatics::railStartPosition = 4000; }, [] { return RaceStatics::railStartPosition.get(); }, 0 },
        { "rail start marker", [] { RaceStatics::railStartMarker = 4100; }, [] { return RaceStatics::railStartMarker.get(); }, -1 },
        { "rail distance", [] { RaceStatics::railDistance = 100; }, [] { return RaceStatics::railDistance.get(); }, 0 },
        { "landing mode", [] { RaceStatics::landingMode = 1; }, [] { return RaceStatics::landingMode.get(); }, 0 },
        { "trick animation seen", [] { TrickScoring::trickAnimSeen = 1; }, [] { return TrickScoring::trickAnimSeen.get(); }, 0 },
        { "trick animation end", [] { TrickScoring::trickAnimEnd = 300; }, [] { return TrickScoring::trickAnimEnd.get(); }, -1 },
        { "last jump's peak", [] { player()->lastJumpPeak = 1200; }, [] { return player()->lastJumpPeak; }, 0 },
        { "big air", [] { player()->bigAir = true; }, [] { return player()->bigAir; }, 0 },
        // Latches that wait for a later moment of the race.
        { "jumped over a rider (its bonus)", [] { player()->animFlags[cEntity::kJumpedOverRider] = true; },
          [] { return player()->animFlags[cEntity::kJumpedOverRider]; }, 0 },
        { "full lean left", [] { player()->animFlags[cEntity::kFullLeanLeft] = true; },
          [] { return player()->animFlags[cEntity::kFullLeanLeft]; }, 0 },
        { "facing at the last stance switch", [] { player()->facingAtLastChange = true; }, [] { return player()->facingAtLastChange; }, 0 },
        { "facing after the running trick", [] { player()->facingNext = true; }, [] { return player()->facingNext; }, 0 },
        { "trick's other start animation", [] { player()->trickAltAnim = true; }, [] { return player()->trickAltAnim; }, 0 },
        // A race starts its riders as they were built: no trick phase and no object ridden yet
        // read 0, as in a fresh race's countdown (the first step on the snow makes the phase -1).
        { "trick phase", [] { player()->trickPhase = 2; }, [] { return player()->trickPhase; }, 0 },
        { "long press held for a ramp", [] { player()->rampJumpHeld = true; }, [] { return player()->rampJumpHeld; }, 0 },
        { "long press held off a surface", [] { player()->surfaceJumpHeld = true; }, [] { return player()->surfaceJumpHeld; }, 0 },
        { "left a rail", [] { player()->leftRailFlag = true; }, [] { return player()->leftRailFlag; }, 0 },
        { "rail jump-off timer", [] { player()->boostTimer = 2800; }, [] { return player()->boostTimer; }, 0 },
        { "jump key frames", [] { player()->keyValue = 20; }, [] { return player()->keyValue; }, 0 },
        { "riding an object", [] { player()->onObject = true; }, [] { return player()->onObject; }, 0 },
        { "object ridden", [] { player()->objectSegment = 112; }, [] { return player()->objectSegment; }, 0 },
        { "on a platform", [] { player()->objectFlags[cEntity::kOnPlatform] = true; },
          [] { return player()->objectFlags[cEntity::kOnPlatform]; }, 0 },
        { "touching a model", [] { player()->elementCheck = true; }, [] { return player()->elementCheck; }, 0 },
        { "an opponent facing left", [] { opponent(0)->facingLeft = true; }, [] { return opponent(0)->facingLeft; }, 0 },
        { "an opponent's trick phase", [] { opponent(2)->trickPhase = 2; }, [] { return opponent(2)->trickPhase; }, 0 },
        { "styled launch awaiting its landing", [] { cEntity::cameraEaseOnLanding = true; }, [] { return cEntity::cameraEaseOnLanding.get(); }, 0 },
        { "camera ease after a landing", [] { cEntity::cameraEasing = true; }, [] { return cEntity::cameraEasing.get(); }, 0 },
        { "camera ease step", [] { cEntity::cameraEaseStep = 7; }, [] { return cEntity::cameraEaseStep.get(); }, 0 },
        { "styled surface met", [] { cEntity::surfaceCameraSet = true; }, [] { return cEntity::surfaceCameraSet.get(); }, 0 },
        { "gap fall", [] { cEntity::gapFallPending = true; }, [] { return cEntity::gapFallPending.get(); }, 0 },
        { "fallen slide check", [] { cEntity::slideCheckPending = true; }, [] { return cEntity::slideCheckPending.get(); }, 0 },
        { "fallen slide", [] { cEntity::slideOn = true; }, [] { return cEntity::slideOn.get(); }, 0 },
        { "fallen slide speed", [] { cEntity::slideSpeed = 900; }, [] { return cEntity::slideSpeed.get(); }, 0 },
        { "over a ramp", [] { cEntity::overRamp = true; }, [] { return cEntity::overRamp.get(); }, 0 },
        { "last element a ramp", [] { cEntity::onRampElement = true; }, [] { return cEntity::onRampElement.get(); }, 0 },
        { "view restored on leaving", [] { cEntity::restoreViewOnLeave = true; }, [] { return cEntity::restoreViewOnLeave.get(); }, 0 },
        { "launch skipped", [] { cEntity::skipLaunch = true; }, [] { return cEntity::skipLaunch.get(); }, 0 },
        { "hard turn", [] { cEntity::wideTurn = true; }, [] { return cEntity::wideTurn.get(); }, 0 },
        { "hard turn's progression", [] { cEntity::wideBoost = 9; }, [] { return cEntity::wideBoost.get(); }, 0 },
        { "hard turn's side", [] { cEntity::wideSide = 1; }, [] { return cEntity::wideSide.get(); }, 0 },
        { "forced speed", [] { cEntity::forcedSpeedTime = 2000; }, [] { return cEntity::forcedSpeedTime.get(); }, 0 },
        { "keys paused", [] { cEntity::controlPause = true; }, [] { return cEntity::controlPause.get(); }, 0 },
        { "boost running", [] { cEntity::gearTwoSet = true; }, [] { return cEntity::gearTwoSet.get(); }, 0 },
        { "pack racer boosting", [] { cEntity::packBoostSet = true; }, [] { return cEntity::packBoostSet.get(); }, 0 },
        { "hit effect", [] { cEntity::hitEffectTime = 500; }, [] { return cEntity::hitEffectTime.get(); }, 0 },
        { "objective's combination pending", [] { objective()->pending = 1; }, [] { return objective()->pending; }, 0 },
        { "objective's progress", [] { objective()->progress = 3; }, [] { return objective()->progress; }, 0 },
        // The rider's state when the restart came.
        { "balancing on a rail", [] { RaceStatics::balanceActive = true; }, [] { return RaceStatics::balanceActive.get(); }, 0 },
        { "balance angle", [] { RaceStatics::balanceAngle = 700; }, [] { return RaceStatics::balanceAngle.get(); }, 512 },
        { "balance push", [] { RaceStatics::balancePush = 5000; }, [] { return RaceStatics::balancePush.get(); }, 0 },
        { "balance velocity", [] { RaceStatics::balanceVelocity = 9000; }, [] { return RaceStatics::balanceVelocity.get(); }, 0 },
        { "balance delay", [] { RaceStatics::balanceDelay = -3; }, [] { return RaceStatics::balanceDelay.get(); }, 0 },
        { "autopilot", [] { RaceStatics::autoPilot = true; }, [] { return RaceStatics::autoPilot.get(); }, 0 },
        { "focal ease", [] { RaceStatics::cameraEaseRemaining = 3000; }, [] { return RaceStatics::cameraEaseRemaining.get(); }, 0 },
        { "take-off spray's arc", [] { RaceStatics::sprayArc = true; }, [] { return RaceStatics::sprayArc.get(); }, 0 },
        { "spray thrown", [] { RaceStatics::sprayDone = true; }, [] { return RaceStatics::sprayDone.get(); }, 0 },
        { "long spray", [] { RaceStatics::sprayLong = true; }, [] { return RaceStatics::sprayLong.get(); }, 0 },
        { "no take-off spray", [] { RaceStatics::sprayJump = true; }, [] { return RaceStatics::sprayJump.get(); }, 0 },
        { "fall slide right", [] { RaceStatics::lateralNudgeRight = 300; }, [] { return RaceStatics::lateralNudgeRight.get(); }, 0 },
        { "fall slide left", [] { RaceStatics::lateralNudgeLeft = 300; }, [] { return RaceStatics::lateralNudgeLeft.get(); }, 0 },
        { "fall slide step", [] { RaceStatics::lateralNudgeStep = 60; }, [] { return RaceStatics::lateralNudgeStep.get(); }, 0 },
        { "gap restart", [] { RaceStatics::respawning = true; }, [] { return RaceStatics::respawning.get(); }, 0 },
        { "respawn's black screen", [] { RaceStatics::respawnTimer = 500; }, [] { return RaceStatics::respawnTimer.get(); }, 0 },
        { "fast stance", [] { RaceStatics::ridingMode = 1; }, [] { return RaceStatics::ridingMode.get(); }, 0 },
        { "race over", [] { RaceStatics::raceOver = 1; }, [] { return RaceStatics::raceOver.get(); }, 0 },
        // The picture's.
        { "points flying to the score", [] { TrickScoring::trickPointsShown = true; }, [] { return TrickScoring::trickPointsShown.get(); }, 0 },
        { "points' flight", [] { TrickScoring::trickFlyTime = 4; }, [] { return TrickScoring::trickFlyTime.get(); }, 0 },
        { "trick axis latch", [] { TrickScoring::trickAxis1 = 1; }, [] { return TrickScoring::trickAxis1.get(); }, 0 },
        { "camera tilt", [] { RaceView::cameraTilt = -60; }, [] { return RaceView::cameraTilt.get(); }, 0 },
        { "camera pitch", [] { RaceView::cameraPitch = 40; }, [] { return RaceView::cameraPitch.get(); }, 0 },
        { "camera pull-back", [] { RaceView::pullBackActive = 1; }, [] { return RaceView::pullBackActive.get(); }, 0 },
        { "pull-back distance", [] { RaceView::pullBackDistance = 30; }, [] { return RaceView::pullBackDistance.get(); }, 0 },
        { "camera lift latch", [] { RaceView::liftLatched = 1; }, [] { return RaceView::liftLatched.get(); }, 0 },
        { "eye's previous segment (a new segment entered)", [] { RaceView::previousCameraSegment = 3; },
          [] { return RaceView::previousCameraSegment - RaceView::cameraSegment; }, 0 },
        { "lap completed", [] { RaceView::raceWord = -1; }, [] { return RaceView::raceWord.get(); }, 0 },
        { "screen shake", [] { SoundSettings::shakeTime = 300; }, [] { return SoundSettings::shakeTime.get(); }, 0 },
        { "result banner's time", [] { RaceHud::resultBannerTime = 40; }, [] { return RaceHud::resultBannerTime.get(); }, 0 },
        { "a puff of spray in the air", [] { static_cast<BoolArray*>(Spray::sprayActive)->set(0, 1); },
          [] { return static_cast<BoolArray*>(Spray::sprayActive)->get(0); }, 0 },
        // A banner of the race left behind (an objective card shown just before the restart).
        { "HUD banner", [] { RaceView::setHudBannerText(CharArray::create(4), 320, 160, 1, LoadStatics::anim25, 0); },
          [] { return RaceView::hudBanner.get() != nullptr; }, 0 },
        { "HUD banner's text", [] { RaceView::setHudBannerText(CharArray::create(4), 320, 160, 1, LoadStatics::anim25, 0); },
          [] { return RaceView::hudBannerText.get() != nullptr; }, 0 },
        { "objective card's animation frame", [] { objectiveCard()->setAnim(0); objectiveCard()->aframe = 2; },
          [] { return objectiveCard()->aframe; }, 0 },
        { "objective card's animation running", [] { objectiveCard()->setAnim(0); }, [] { return objectiveCard()->finished; }, 1 },
        { "score burst's animation running", [] { scoreBurst()->setAnim(1); }, [] { return scoreBurst()->finished; }, 1 },
    };

    // The first race ends with all of them left ...
    for (const Left& row : table)
        row.leave();
    // ... and the race is started again on the same riders, as every race set-up path does.
    RaceSetup::initRace();
    RaceHud::resetRaceHud();

    for (const Left& row : table)
        EXPECT_EQ(row.read(), row.start) << row.what << " is not back at its start value";
}

namespace {

// The bytes of a rider's record, kind to the last field (the span its construction zeroes).
std::vector<uint8_t> recordBytes(cEntity* e)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&e->kind);
    const auto* end = reinterpret_cast<const uint8_t*>(&e->animDone) + sizeof(e->animDone);
    return std::vector<uint8_t>(first, end);
}

// Every field of the record but its kind and what the level load gave it (the rider parameters)
// set to 0x01 bytes, as no race leaves it (bytes of 1 keep the flags true or false).
void scribble(cEntity* e)
{
    ShortArray* params = e->params;
    IntArray* speeds = e->gearSpeeds;
    IntArray* table = e->speedTable;
    const bool flag = e->paramFlag;
    const int32_t scaled = e->paramScaled, decel = e->coastDecel, side = e->paramByte, lateral = e->maxLateralSpeed;
    auto* first = reinterpret_cast<uint8_t*>(&e->active);
    auto* end = reinterpret_cast<uint8_t*>(&e->animDone) + sizeof(e->animDone);
    std::memset(first, 1, static_cast<size_t>(end - first));
    e->params = params;
    e->gearSpeeds = speeds;
    e->speedTable = table;
    e->paramFlag = flag;
    e->paramScaled = scaled;
    e->coastDecel = decel;
    e->paramByte = side;
    e->maxLateralSpeed = lateral;
}

// The words (4 bytes from the record's kind on) in which two records differ.
std::string differingWords(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::string out;
    for (size_t i = 0; i < a.size() && i < b.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], std::min<size_t>(4, a.size() - i)) != 0)
            out += " +" + std::to_string(i);
    }
    return out;
}

}

TEST_F(RaceStartCountsTest, EveryRiderStartsARaceStartedAgainAsItStartedTheFirst)
{
    std::vector<cEntity*> riders = { player() };
    for (int32_t i = 0; i < 5; ++i) {
        riders.push_back(opponent(i));
        riders.push_back(static_cast<cEntity*>(static_cast<ObjectArray*>(RaceStatics::trackObjects)->get(i)));
    }
    // The opponents' base speeds draw on the generator: both races draw the same values.
    CoreMaths::random = java_util_Random::create(7);
    RaceSetup::initRace();
    std::vector<std::vector<uint8_t>> first;
    for (cEntity* e : riders)
        first.push_back(recordBytes(e));

    for (cEntity* e : riders)
        scribble(e);
    CoreMaths::random = java_util_Random::create(7);
    RaceSetup::initRace();

    for (size_t i = 0; i < riders.size(); ++i)
        EXPECT_EQ(recordBytes(riders[i]), first[i]) << "rider " << i << " (kind " << riders[i]->kind
                                                   << ") differs in the words at bytes" << differingWords(recordBytes(riders[i]), first[i]);
}
