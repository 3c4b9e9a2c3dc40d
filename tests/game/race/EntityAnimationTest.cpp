// The entity's animation player, the trick-end hook, the effect timer and the class's start
// values.

#include "game/base/GameTables.h"
#include "game/base/GameState.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

class EntityAnimationTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        // Animation 0: 3 frames of 2 ticks; 1: 4 frames whose last lasts 0 ticks; 2: 3 frames all
        // 0 ticks; 3: 6 frames; 4: 2 frames.
        cEntity::riderSprite = animSprite({ 3, 4, 3, 6, 2 }, 2, { { 1, 3, 0 }, { 2, 0, 0 }, { 2, 1, 0 }, { 2, 2, 0 } });
        m_e = entityAt(cEntity::kOpponent, 1, 4, 0);
    }
    cEntity* m_e = nullptr;
    static constexpr int32_t kTick = 270;
};

TEST_F(EntityAnimationTest, StartValues)
{
    cEntity::staticInit();
    EXPECT_EQ(cEntity::frameTimeUnit, 270);
    EXPECT_EQ(cEntity::unitLength, 80);
    EXPECT_EQ(cEntity::turnRateStart, 600 * 4096);
    EXPECT_EQ(cEntity::maxTurnAngle, 35);
    EXPECT_EQ(cEntity::maxTurnAngleWide, 70);
    EXPECT_EQ(cEntity::railSpeedCap, 120000);
    EXPECT_EQ(cEntity::cameraEaseSteps, 20);
}

TEST_F(EntityAnimationTest, NewAnimationStartsAtDtAndSetAnimAtTheFrameStep)
{
    m_e->playAnim(0, true, 100);
    EXPECT_EQ(m_e->anim, 0);
    EXPECT_EQ(m_e->animTime, 100);
    EXPECT_EQ(m_e->frameDuration, 2 * kTick);
    EXPECT_EQ(m_e->frameCount, 3);
    GameState::frameTick = 204;
    m_e->setAnim(3);
    EXPECT_EQ(m_e->anim, 3);
    EXPECT_EQ(m_e->frame, 0);
    EXPECT_EQ(m_e->animTime, 204);
    EXPECT_EQ(m_e->frameCount, 6);
}

TEST_F(EntityAnimationTest, LoopingAndHoldingTheLastFrame)
{
    m_e->playAnim(0, true, 0);
    int32_t frame = 0;
    for (int32_t i = 0; i < 3; ++i)
        frame = m_e->playAnim(0, true, 2 * kTick);
    EXPECT_EQ(frame, 2);
    frame = m_e->playAnim(0, true, 2 * kTick);
    EXPECT_EQ(frame, 0); // wrapped
    cEntity* n = entityAt(cEntity::kOpponent, 1, 4, 0);
    n->playAnim(0, false, 0);
    n->playAnim(0, false, 2 * kTick);
    n->playAnim(0, false, 2 * kTick);
    EXPECT_EQ(n->frame, 1);
    EXPECT_FALSE(n->animDone);
    n->playAnim(0, false, 2 * kTick - 1);
    EXPECT_EQ(n->frame, 2);
    EXPECT_FALSE(n->animDone); // on the last frame, its time not yet run out
    n->playAnim(0, false, 1);
    EXPECT_TRUE(n->animDone);
    n->playAnim(0, false, 2 * kTick);
    EXPECT_EQ(n->frame, 2); // held
}

TEST_F(EntityAnimationTest, ZeroTickFramesNeverHang)
{
    // A 0-tick last frame of a held animation, and an animation of 0-tick frames only.
    cEntity* a = entityAt(cEntity::kOpponent, 1, 4, 0);
    a->playAnim(1, false, 0);
    for (int32_t i = 0; i < 10; ++i)
        a->playAnim(1, false, 2 * kTick);
    EXPECT_EQ(a->frame, 3);
    EXPECT_TRUE(a->animDone);
    // Every frame 0 ticks: a step passes the whole round once and comes back to the first
    // frame, keeping the time it was given; held, it ends on the last frame, done.
    cEntity* b = entityAt(cEntity::kOpponent, 1, 4, 0);
    b->playAnim(2, true, 0);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(b->playAnim(2, true, kTick), 0) << "step " << i;
        EXPECT_EQ(b->animTime, i * kTick) << "step " << i;
    }
    cEntity* c = entityAt(cEntity::kOpponent, 1, 4, 0);
    c->playAnim(2, false, 0);
    EXPECT_EQ(c->playAnim(2, false, kTick), 2);
    EXPECT_TRUE(c->animDone);
}

TEST_F(EntityAnimationTest, AnimationsTheSpriteLacksPlayNothing)
{
    m_e->playAnim(40, false, 0);
    EXPECT_EQ(m_e->frameCount, 0);
    EXPECT_EQ(m_e->frameDuration, 0);
    m_e->playAnim(40, false, 100);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(EntityAnimationTest, NearEnd)
{
    m_e->trickPhase = 2;
    EXPECT_TRUE(m_e->atAnimNearEnd());
    m_e->trickPhase = -1;
    m_e->chosenAnim = 1; // 4 frames: never near its end
    m_e->animFrame = 2;
    EXPECT_FALSE(m_e->atAnimNearEnd());
    m_e->chosenAnim = 3; // 6 frames: the second-to-last frame's id (34)
    m_e->animFrame = 4;
    EXPECT_TRUE(m_e->atAnimNearEnd());
    m_e->animFrame = 3;
    EXPECT_FALSE(m_e->atAnimNearEnd());
}

TEST_F(EntityAnimationTest, TrickAnimationEndIsRecordedForThePlayer)
{
    // A trick whose start animation is animation 4.
    GameTables::trickAnims->set(0, intArray({ 4, -1, -1, 0, 4 }));
    cEntity* p = makePlayer();
    TrickScoring::trickAnimSeen = 0;
    TrickScoring::trickAnimEnd = -1;
    GameState::frameCount = 500;
    p->playAnim(4, false, 0);
    EXPECT_TRUE(TrickScoring::trickAnimSeen);
    p->playAnim(4, false, 2 * kTick);
    p->playAnim(4, false, 2 * kTick);
    EXPECT_TRUE(p->animDone);
    EXPECT_EQ(TrickScoring::trickAnimEnd, 500);
}

TEST_F(EntityAnimationTest, EffectTimer)
{
    m_e->effectAnim = 2;
    m_e->effectDuration = 1000;
    m_e->effectLoop = true;
    m_e->stepEffect(1200);
    EXPECT_EQ(m_e->effectTime, 200);
    m_e->effectLoop = false;
    m_e->stepEffect(900);
    EXPECT_EQ(m_e->effectAnim, -1);
    EXPECT_EQ(m_e->effectTime, 0);
    EXPECT_EQ(m_e->effectAlpha, 100);
    m_e->stepEffect(5000); // stopped: nothing moves
    EXPECT_EQ(m_e->effectTime, 0);
}
