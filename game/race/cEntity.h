#pragma once
// cEntity: everything that moves in a race. One class serves the player's rider (kind 0, held in
// RaceStatics::player), the five opponents (kind 1, RaceStatics::opponents) and the five track objects that
// can be knocked loose and carried above the player (kind 4, RaceStatics::trackObjects). The entities
// are made once per level, reused by every race of the level and freed by the collector; all
// race code runs on the game thread.
//
// Units. Fixed point has 12 fractional bits (4096 = 1.0). Speeds are fixed metres per second,
// times fixed seconds. Along and across the track 256 units are one segment of 5 metres;
// heights use the same unit. turnAngle is in fixed degrees; the balance and the track's curve
// and slope use 2048 angle units per turn.
//
// Fields keep their declaration order (initFields zeroes them in it). The only reference
// fields are params, gearSpeeds and speedTable; objectFlags and animFlags are plain flags of the
// record, not arrays of the heap.
//
// The methods are split by concern: the lifecycle and the small helpers (EntityLifecycle.cpp),
// the motion and state steps (RiderMotion.cpp), ramps, rails and the balance (ElementSweep.cpp,
// RailBalance.cpp), rider states and the animation choice (RiderStates.cpp), the player step
// (PlayerControl.cpp, AirTricks.cpp) and the model collisions with the board frame
// (ModelCollisions.cpp). The track position, the opponent control, the track interaction, the
// scoring and the animation player are declared at the end; their files are the track-position,
// opponent, interaction, scoring and animation files of this folder.
// The renderer paints the entities (EntityPainting, game/render).

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class cEntity : public Object {
public:
    static constexpr int32_t kClassId = 120;

    // Entity kinds.
    static constexpr int32_t kPlayer = 0;
    static constexpr int32_t kOpponent = 1;
    static constexpr int32_t kTrackObject = 4;

    // Entries of params that the race reads.
    static constexpr int32_t kParamInertia = 0;
    static constexpr int32_t kParamMaxLateral = 2;
    static constexpr int32_t kParamHalfWidth = 8;
    static constexpr int32_t kParamLength = 13;
    static constexpr int32_t kParamCount = 16;
    static constexpr int32_t kGearCount = 5;

    // objectFlags entries.
    static constexpr int32_t kObjectContinues = 0;
    static constexpr int32_t kOnPlatform = 1;
    static constexpr int32_t kPlatformContinues = 2;
    // animFlags entries (F0..F4); F1 is the jumped-over-a-rider flag.
    static constexpr int32_t kAnimLeanSpecial = 0;
    static constexpr int32_t kJumpedOverRider = 1;
    static constexpr int32_t kFullLeanLeft = 2;
    static constexpr int32_t kFullLeanRight = 3;
    static constexpr int32_t kLeanSpecialDone = 4;

    static void listRefs(tolv::RefList& refs);

    // ---- Lifecycle (EntityLifecycle.cpp) -------------------------------------------------------
    // new cEntity(kind): null when the heap is exhausted. kind is taken as a signed byte.
    static cEntity* create(int8_t kind);
    void construct(int8_t kind);
    // The start values construct gives every field that does not start at 0.
    void startValues();
    // The record as construct left it, but for what the level load gave the rider: its kind and
    // the rider parameters (paramFlag, paramScaled, coastDecel, paramByte, maxLateralSpeed and
    // the params, gearSpeeds and speedTable tables). Every race starts its riders so.
    void startAsBuilt();
    // Zeroes every field; the three reference fields become null.
    void initFields();
    void reset(int32_t lap, int32_t segment, int32_t subPosition, int32_t distance);
    // Turns this fresh entity into an opponent with its own copies of the template's tables.
    void copyFrom(cEntity* model);
    bool isObjectSegment(int32_t segment);
    void resetEffect();
    int32_t getBalance();
    void refillBalance();
    int32_t steerToward(int32_t target);
    int32_t dodgeValue(int32_t x);
    int32_t dodgePlayer();
    void updatePlayerPass();
    void dropParams();
    void recordTakeOff();
    void addRailDistance();
    void forceTuck();
    void tickBlink(int32_t dt);
    static int32_t loopDistance(int32_t lapA, int32_t segA, int32_t subA, int32_t lapB, int32_t segB, int32_t subB);
    static int32_t loopSegments(int32_t lapA, int32_t segA, int32_t lapB, int32_t segB);
    int32_t trackLeftEdge();
    int32_t trackRightEdge();
    void checkTrackEdges();
    void followPlayer(int32_t dt);
    void knockDefault(int32_t dir);
    void knockFromWall();
    // params[8] + 6 x |lean|: the half-width every lateral overlap test uses.
    int32_t halfWidth();

    // ---- Motion (RiderMotion.cpp) ---------------------------------------------------------------
    void updatePhysics(int32_t dt, int32_t steerTarget);
private:
    // The steps of updatePhysics, in their order.
    void easeCameraAfterLanding();
    void limitBankAtWalls();
    void approachTargetSpeed(int32_t dt);
    void releaseSteering(int32_t dt);
    void steerToTarget(int32_t dt, int32_t steerTarget);
    void turnOnGround(int32_t dt);
    // The speed the motion uses: the player's speed less the excess over the soft cap.
    int32_t effectiveSpeed();
    void pushAroundBend(int32_t dt, int32_t v);
    void bankPlayer(int32_t dt);
    void moveAlongTrack(int32_t dt, int32_t v);
    void fallOrLand(int32_t dt);
    void touchDown();
    void finishMotionStep(int32_t dt);
public:
    void physicsStep(int32_t dt);
private:
    // The steps of physicsStep.
    void recoverFromKnock(int32_t dt);
    void moveSlidePosition(int32_t dt, int32_t n);
    void slowDownFallenPlayer(int32_t dt, int32_t n);
public:

    // ---- Ramps, rails and the balance (ElementSweep.cpp, RailBalance.cpp) --------------------------
    void sweepElements(int32_t dt);
private:
    // The steps of sweepElements and what they share (ElementSweep.cpp).
    struct ElementShape;
    struct SweepScan;
    static ElementShape shapeOf(int32_t e);
    void scanSegmentElements(SweepScan& scan, int32_t s);
    void mountRailFromAbove(SweepScan& scan);
    void rideOntoSurface(SweepScan& scan);
    void startRailBalance(const SweepScan& scan, int32_t s, int32_t n);
    void fallOffBalance(const SweepScan& scan, int32_t hw);
    void settleSurfaceHeight(const SweepScan& scan);
    void leaveRail();
    void scoreGrindTime(int32_t dt, const SweepScan& scan, int32_t hw);
public:
    void launchFromSurface(int32_t lastElement);
    void railBalanceStep(int32_t dt);
    void jumpOffRail(bool keyFiveReleased, bool keySevenHeld);
    void endBalance();

    // ---- Rider states and the animation choice (RiderStates.cpp) --------------------------------
    // The rider states: short episodes that interrupt the riding, started by setState and ended
    // by the state step when stateTimer runs out.
    enum : int32_t {
        kRiderFall = 0,          // a fall: the rider slides to the centre line, then starts again
        kRiderBumpLeft = 1,      // knocked by the track edge or a wall on the rider's left
        kRiderBumpRight = 2,     // the same on the rider's right
        kRiderHazardFall = 11,   // a fall in a hazard zone
        kRiderBump = 13,         // a bump of the track model met head or body on
        kRiderObjectBump = 14,   // an object too high to get onto
        kRiderGapFall = 15,      // a fall into a gap segment
        kRiderSlowDown = 16,     // a hit that slows the rider to 30 km/h
    };
    // setState's argument: -1, or this for a hard fall (three times as long) of kRiderFall.
    static constexpr int32_t kHardFallArg = 1000;
    void setState(int32_t s, int32_t arg);
    void setStateDefault(int32_t s);
    void edgeZonePush();
    void chooseAnim(int32_t dt);
    // The entry of the running trick's animation row that its phase shows, and whether it loops:
    // in phase 0 the start animation (entry 0, or entry 4 for a turning trick after an odd number
    // of repeats, which sets trickAltAnim), in phase 1 the hold animation (entry 1) looping, in
    // phase 2 the end animation (entry 2); -1 in any other phase. `turning` is entry 3 == 1.
    int32_t trickAnimEntry(bool turning, bool& loop);
    // effectAnim := -1, effectTime := 0, effectAlpha := 100.
    void stopEffect();

    // ---- Player step (PlayerControl.cpp, AirTricks.cpp) ------------------------------------------
    void updatePlayer(int32_t dt);
private:
    // The steps of updatePlayer.
    void beginPlayerStep(int32_t dt);
    // The keys on the ground; returns the steering target.
    int32_t groundControl(int32_t dt, int32_t jumpKey, bool up);
    int32_t steerFromKeys();
    void brakeOnCameraSegment();
    void jumpFromGround();
    void chooseTargetSpeed(int32_t dt);
    void leanAndRailSpeed(int32_t dt, int32_t steer);
public:
    // The air control of the player step; returns the steering target.
    int32_t airControl(int32_t dt);
    void throwSpray(int32_t dt);

    // ---- Model collisions and the board (ModelCollisions.cpp) ------------------------------------
    bool collideTrackElements(int32_t model, int32_t segment, int32_t element, bool flip, bool spareFlag,
        int32_t extentRight, int32_t extentLeft, int32_t leftEdge, int32_t rightEdge);
private:
    // The steps of collideTrackElements and what they share. Each step says how the walk over
    // the model's records goes on: with the next record, by testing the shape just read, or by
    // ending with the rider blocked (true) or clear (false).
    enum class RecordStep { Next, TestShape, Blocked, Clear };
    struct CollisionShape;
    struct ModelWalk;
    RecordStep readCollisionRecord(ModelWalk& walk, ShortArray* r);
    RecordStep readCollisionType(ModelWalk& walk, ShortArray* r);
    RecordStep readPolygon(ModelWalk& walk, ShortArray* r, int32_t recordKind);
    RecordStep testShape(ModelWalk& walk);
    RecordStep standOnPlatform(ModelWalk& walk);
    RecordStep applyHit(ModelWalk& walk);
    RecordStep hitWall(ModelWalk& walk);
    void knockBackOrThrow();
    RecordStep hitHardObstacle(ModelWalk& walk);
    void setFallSlide(const ModelWalk& walk, bool leftSide);
    void getOntoObject(const ModelWalk& walk);
public:
    // The board frame paintEffectSprite draws.
    int32_t boardFrame();
    void paintEffectSprite();

    // ---- Declared for the track position, opponent, interaction, scoring and animation files ---
    // Slot 6: starts an animation of the rider sprite (the animation player).
    virtual void setAnim(int32_t anim);
    void advance(int32_t distance);
    // A drop tag (depth < 0) on the eye's new segment: a fallen rider moves on 200 units, and the
    // rider is lifted by -depth above the lowered track and is airborne.
    void dropUnderEye(int32_t depth);
    int32_t forkBranch(int32_t segment);
    static int32_t trackDistance(cEntity* a, cEntity* b);
    // The wraps of the loop behind a rider at (lap, segment): its lap, less the one counted on
    // the lap line for a rider between the line and the loop's end.
    static int32_t wrapsDone(int32_t lap, int32_t segment);
    static int32_t previousTrackDistance(cEntity* a, cEntity* b);
    static void updateRankPair(cEntity* a, cEntity* b);
    bool projectToScreen(int32_t row);
    void updateAi(int32_t dt);
private:
    // The steps of updateAi (the opponent control file).
    void tickAiTimers(int32_t dt, int32_t halfWidth);
    // Sets the action from the distance to the player; returns that distance.
    int32_t classifyByPlayerDistance(cEntity* p);
    int32_t packRacerTarget(cEntity* p, int32_t base, int32_t target);
    int32_t paceByRaceTime(int32_t d, int32_t target);
    int32_t freeRunnerTarget(int32_t base, int32_t target);
    int32_t spaceFromOpponents(cEntity* p, int32_t d, int32_t target);
    void settleAiTargetSpeed(cEntity* p, int32_t target, int32_t base, int32_t n);
    void chooseAiTurn(cEntity* p, int32_t limit);
public:
    void trackInteract();
    void knockSideways(int32_t side, int32_t mode);
    void loseBalance(int32_t points);
    bool spanAhead(int32_t rows);
    void railStart();
    void scoreLanding();
    int32_t playAnim(int32_t anim, bool loop, int32_t dt);
    int32_t frameDurationOf();
    bool atAnimNearEnd();
    void stepEffect(int32_t dt);
    static void staticInit();

    // ---- Statics of the class --------------------------------------------------------------------
    // Metres per track unit, fixed 5/256 = 80.
    static inline tolv::Static<int32_t> unitLength;
    // 600.0: turn rate after construction and whenever steering stops (option off).
    static inline tolv::Static<int32_t> turnRateStart;
    // Limits of turnAngle in degrees: 35, and 70 while a hard turn is held.
    static inline tolv::Static<int32_t> maxTurnAngle;
    static inline tolv::Static<int32_t> maxTurnAngleWide;
    // Per-step limits that barrier elements put on the player's bank angle.
    static inline tolv::Static<int32_t> wallPushLeft;
    static inline tolv::Static<int32_t> wallPushRight;
    // Half of the player's speed above the soft cap; opponents use the player's last value.
    static inline tolv::Static<int32_t> speedExcess;
    // Lateral push of the bend in the last motion step.
    static inline tolv::Static<int32_t> curvePush;
    // Camera easing after a landing.
    static inline tolv::Static<bool> cameraEasing;
    static inline tolv::Static<int32_t> cameraEaseStep;
    static inline tolv::Static<int32_t> cameraEaseSteps;
    static inline tolv::Static<int32_t> viewOffsetStart;
    static inline tolv::Static<int32_t> viewOffsetTarget;
    static inline tolv::Static<int32_t> cameraDistanceStart;
    static inline tolv::Static<int32_t> cameraDistanceTarget;
    static inline tolv::Static<bool> cameraEaseOnLanding;
    // The player fell into a gap segment.
    static inline tolv::Static<bool> gapFallPending;
    // The position that keeps sliding down the track while the fallen player is down.
    static inline tolv::Static<bool> slideCheckPending;
    static inline tolv::Static<bool> slideOn;
    static inline tolv::Static<int32_t> slideSpeed;
    static inline tolv::Static<int32_t> slideSegment;
    static inline tolv::Static<int32_t> slideSubPosition;
    static inline tolv::Static<int32_t> slideLap;
    // Extra forward distance in percent of the speed (0).
    static inline tolv::Static<int32_t> forwardExtraPercent;
    static inline tolv::Static<int32_t> blinkTimer;
    static inline tolv::Static<int32_t> blinkValue;
    // The boost is running.
    static inline tolv::Static<bool> gearTwoSet;
    // A pack racer boosted in this race step (the pack's own, never the player's boost); each
    // step starts without one.
    static inline tolv::Static<bool> packBoostSet;
    static void startPackStep() { packBoostSet = false; }
    // The player overlapped a ramp in this sweep.
    static inline tolv::Static<bool> overRamp;
    // The last element the player's sweep met was a ramp.
    static inline tolv::Static<bool> onRampElement;
    static inline tolv::Static<bool> surfaceCameraSet;
    static inline tolv::Static<bool> restoreViewOnLeave;
    static inline tolv::Static<bool> skipLaunch;
    // Hard turn: held, its progression (0, 3, 9, 81) and side (1 right, -1 left, 0 none).
    static inline tolv::Static<bool> wideTurn;
    static inline tolv::Static<int32_t> wideBoost;
    static inline tolv::Static<int32_t> wideSide;
    // Four times the fixed time the jump key has been held.
    static inline tolv::Static<int64_t> jumpCharge;
    static inline tolv::Static<int32_t> forcedSpeedTime;
    static inline tolv::Static<int32_t> startSoundHold;
    // The effect of a track object the player hit: time left, sprite, animation and its x
    // offset from the rider on the screen.
    static inline tolv::Static<int32_t> hitEffectTime;
    static void endHitEffect() { hitEffectTime = 0; }
    static inline tolv::Static<int32_t> hitEffectSprite;
    static inline tolv::Static<int32_t> hitEffectAnim;
    static inline tolv::Static<int32_t> hitEffectOffsetX;
    // 120000: speed cap while grinding or after an element hit.
    static inline tolv::Static<int32_t> railSpeedCap;
    // The steering target of the player's last motion step.
    static inline tolv::Static<int32_t> lastSteer;
    static inline tolv::Static<int32_t> controlTimer;
    // A new race (also a restart on the same riders): no control pause nor hit effect left, the
    // boost off, a styled surface free to ease the camera again, no camera ease, gap fall, fallen
    // slide, hard turn, jump charge or forced speed running, and the player, the opponents and
    // the track objects as they were built (startAsBuilt): no stance switch, jumped-over flag,
    // long press held for the next launch or object ridden, the turn rates at their start.
    static void startRace();
    static void startControlTimer(int32_t time) { controlTimer = time; }
    // The player's control: the keys pause while the animation choice plays animation 75 out;
    // the opponents ahead, the focal length and the eye's distance as the last player step
    // began; the one-key patterns the held trick 12 switches with, made once (no allocation per
    // frame).
    static inline tolv::Static<bool> controlPause;
    static inline tolv::Static<int32_t> opponentsAheadPrev;
    static inline tolv::Static<int32_t> savedFocalLength;
    static inline tolv::Static<int32_t> savedCameraDistance;
    static inline tolv::Static<ObjectArray*> trickSwitchPatterns;
    // trunc(66 x 4096 / 1000) = 270: one tick of sprite time.
    static inline tolv::Static<int32_t> frameTimeUnit;
    // The rider sprite, and the board frames drawn under it.
    static inline tolv::Static<ASprite*> riderSprite;
    static inline tolv::Static<ASprite*> shadowSprite;
    // The sprites the level load prepared for the riders, and both let go with the race.
    static void useRiderSprite(ASprite* sprite);
    static void useShadowSprite(ASprite* sprite);
    static void dropRiderSprites();

    // ---- Fields, in declaration order ------------------------------------------------------------
    int32_t kind;
    bool active;
    int32_t aiAction;
    int32_t aiPhase;
    bool aiActionLocked;
    int32_t aiTargetLateral;
    int32_t aiSide;
    int32_t aiBaseSpeed;
    int32_t aiJumpTimer;
    int32_t racePosition;
    int32_t nudgeValue;
    int32_t nudgeHold;
    bool longRecovery;
    int32_t balance;
    int32_t balanceMax;
    bool bigAir;
    int32_t aiTimerA;
    int32_t aiTimerB;
    int32_t slowTimer;
    int32_t slowGuard;
    bool behindPlayer;
    ShortArray* params;
    int32_t paramByte;
    int32_t paramScaled;
    int32_t coastDecel;
    IntArray* gearSpeeds;
    IntArray* speedTable;
    int32_t nudgeTimer;
    bool paramFlag;
    int32_t gear;
    int32_t speed;
    int32_t targetSpeed;
    int32_t speedDelta;
    int32_t stepDistance;
    int32_t driftVelocity;
    int32_t knockVelocity;
    int32_t lateralStep;
    int32_t carveVelocity;
    int32_t carveTime;
    bool carving;
    int32_t maxLateralSpeed;
    int32_t lateralVelocity;
    int32_t lean;
    int32_t prevLean;
    int32_t segment;
    int32_t prevSegment;
    int32_t visibleRow;
    int32_t lateral;
    int32_t prevLateral;
    int32_t subPosition;
    int32_t prevSubPosition;
    int32_t height;
    int32_t platformHeight;
    int32_t prevHeight;
    int32_t jumpPeak;
    int32_t lastJumpPeak;
    int32_t surfaceHeight;
    int32_t apexHold;
    int32_t lap;
    int32_t prevLap;
    int32_t screenX;
    int32_t screenY;
    int32_t groundY;
    bool visible;
    int32_t scale;
    int32_t segmentSlope;
    int32_t slideVelocity;
    int32_t verticalSpeed;
    int32_t landingSpeed;
    bool landed;
    int32_t edgeOverlap;
    int32_t edgeSide;
    bool inState;
    int32_t aiStateTimer;
    int32_t stateTimer;
    bool fallen;
    bool hardFall;
    bool finishAnim;
    bool gapFall;
    bool elementCheck;
    int32_t state;
    int32_t hitSide;
    bool knocked;
    int32_t knockDir;
    int32_t followTimer;
    int32_t effectSprite;
    int32_t effectAnim;
    int32_t effectTime;
    int32_t effectDuration;
    bool effectLoop;
    int32_t effectAlpha;
    bool trickInput;
    // While set, a key release clears the trick combination's recorded keys. No race step sets
    // it, so a combination collects its keys across releases.
    bool trickKeyReset;
    bool airborne;
    bool grinding;
    bool overRail;
    int32_t railAnimBase;
    int32_t boostTimer;
    int32_t keyValue;
    bool jumpCharging;
    bool onSurface;
    bool rampJumpHeld;
    bool railLanding;
    bool railLeft;
    bool surfaceJumpHeld;
    int32_t surfaceElementType;
    bool elementHit;
    bool trickPending;
    int32_t trickId;
    int32_t trickPhase;
    int32_t trickTime;
    int32_t trickRepeat;
    bool facingLeft;
    bool facingNext;
    bool trickAltAnim;
    bool facingAtLastChange;
    // A turn of the rider's facing asked for; the race state carries it out after painting.
    bool turnRequest;
    bool leftRailFlag;
    int32_t knockMode;
    int32_t followDir;
    int32_t followPhase;
    int32_t touchedModel;
    bool onObject;
    int32_t objectSegment;
    int32_t objectLeft;
    int32_t objectRight;
    bool objectFlags[3];
    bool animFlags[5];
    int32_t animFrame;
    int32_t chosenAnim;
    // The player's stance switches in this race (the HUD counts them on the snow, as facingLeft
    // leaves facingAtLastChange); both start again with every race.
    int32_t directionChanges;
    int32_t turnReturnRate;
    int32_t turnRate;
    int32_t turnRateB;
    int32_t turnAngle;
    int32_t turnDir;
    int32_t turnRateTarget;
    int32_t anim;
    int32_t animTime;
    int32_t frameDuration;
    int32_t frame;
    int32_t frameCount;
    bool animDone;

    // params[i], 0 (with a log line) when the table is missing.
    int32_t param(int32_t i);
    bool isPlayer() const { return kind == kPlayer; }
};
