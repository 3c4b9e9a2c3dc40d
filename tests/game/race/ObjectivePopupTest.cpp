// The objective pop-up of a race: an objective met during the race springs the pop-up open over
// the HUD with the objective's text, once per race and one at a time, through the state
// machine's frame; a trick's score burst neither restarts nor hides it.

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/TouchInput.h"
#include "game/data/LoadStatics.h"
#include "game/machine/RaceStates.h"
#include "game/machine/StateMachine.h"
#include "game/race/Objective.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceView.h"
#include "game/sprites/ASpriteInstance.h"
#include "tests/game/race/RaceProgressFixture.h"

#include <string>

class ObjectivePopupTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        installTexts({ { 203, u"Ride up ~ ramps" } });
        makePlayer(4, 0, 1);
        RaceStatics::raceOver = 0;
        RaceStatics::rampsEntered = 0;
        // Objectives 2 and 5 are met during the race once the rider has ridden up 2 ramps and 1
        // ramp; the others wait for the end of the race.
        ObjectArray* list = ObjectArray::create(Objective::kClassId, Objective::kCount);
        for (int32_t i = 0; i < Objective::kCount; ++i) {
            int32_t ramps = i == 2 ? 2 : (i == 5 ? 1 : 99);
            Objective* o = Objective::create(1, 13, ramps, 1, 203, true, 0, 0);
            o->shown = 1;
            list->set(i, o);
        }
        Career::objectives = list;
        Career::objectiveNewFlags = BoolArray::create(Objective::kCount);
        BoolArray* active = BoolArray::create(Objective::kCount);
        for (int32_t i = 0; i < Objective::kCount; ++i)
            active->set(i, 1);
        Career::objectiveActive = active;
        // The objective pop-up (sprite 25: one animation of 4 frames) and the score burst
        // (sprite 21: animations 0 and 1).
        LoadStatics::anim25 = ASpriteInstance::create();
        LoadStatics::anim25->sprite = animSprite({ 4 }, 2);
        LoadStatics::anim21 = ASpriteInstance::create();
        LoadStatics::anim21->sprite = animSprite({ 2, 2 }, 2);
        RaceView::hudBanner = nullptr;
        RaceView::hudBannerText = nullptr;
        TouchInput::pointerReleasedFlag = 0;
        GameState::resumedThisFrame = 0;
    }

    void TearDown() override
    {
        Career::objectives = nullptr;
        Career::objectiveActive = nullptr;
        LoadStatics::anim25 = nullptr;
        LoadStatics::anim21 = nullptr;
        RaceView::hudBanner = nullptr;
        RaceView::hudBannerText = nullptr;
        RaceProgressTest::TearDown();
    }

    // One frame of the race through the state machine: the state that hands back to the race
    // (nothing else to run), then the race's epilogue.
    static void frame()
    {
        GameState::gameState = GameState::kStateRaceStart;
        StateMachine::runStateMachine();
        ASSERT_EQ(GameState::gameState, GameState::kStateRace);
    }

    static bool active(int32_t i) { return Career::objectiveActive->get(i) != 0; }
    static std::string bannerText() { return plain(RaceView::hudBannerText); }
    // Time is added after the frames are stepped, so the second call moves the animation on.
    static void advancePopup(int32_t dt)
    {
        LoadStatics::anim25->update(dt);
        LoadStatics::anim25->update(0);
    }
    static void finishPopup() { advancePopup(1 << 20); }
};

TEST_F(ObjectivePopupTest, AnObjectiveMetInTheRaceOpensThePopupWithItsTextOnceAndOneAtATime)
{
    ASpriteInstance* popup = LoadStatics::anim25;
    frame();
    EXPECT_EQ(RaceView::hudBanner.get(), nullptr) << "nothing met, nothing shown";

    RaceStatics::rampsEntered = 1;
    frame();
    ASSERT_EQ(Career::objectiveNewFlags->get(5), 1);
    ASSERT_EQ(RaceView::hudBanner.get(), popup);
    EXPECT_EQ(bannerText(), "Ride up 1 ramps");
    EXPECT_EQ(RaceView::hudBannerX, 320);
    EXPECT_EQ(RaceView::hudBannerY, 162);
    EXPECT_EQ(RaceView::hudBannerFont, 1);
    EXPECT_EQ(popup->x, 200);
    EXPECT_EQ(popup->y, 90);
    EXPECT_EQ(popup->anim, 0);
    EXPECT_FALSE(popup->finished);
    EXPECT_FALSE(active(5));

    // A second objective met while the pop-up plays waits for it to end.
    RaceStatics::rampsEntered = 2;
    frame();
    ASSERT_EQ(Career::objectiveNewFlags->get(2), 1);
    EXPECT_EQ(bannerText(), "Ride up 1 ramps");
    EXPECT_TRUE(active(2));
    finishPopup();
    frame();
    EXPECT_EQ(bannerText(), "Ride up 2 ramps");
    EXPECT_FALSE(popup->finished);
    EXPECT_FALSE(active(2));

    // Each is announced once in the race.
    finishPopup();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(popup->finished);
    EXPECT_EQ(bannerText(), "Ride up 2 ramps");
}

TEST_F(ObjectivePopupTest, ATrickScoreBurstLeavesTheObjectivePopupPlaying)
{
    ASpriteInstance* popup = LoadStatics::anim25;
    RaceStatics::rampsEntered = 1;
    frame();
    ASSERT_EQ(RaceView::hudBanner.get(), popup);
    const int32_t aframe = popup->aframe;
    advancePopup(600);
    ASSERT_NE(popup->aframe, aframe);
    const int32_t playing = popup->aframe;

    RaceView::showScorePopup(300, 150, 1);
    EXPECT_EQ(popup->x, 200) << "the pop-up stays where it opened";
    EXPECT_EQ(popup->aframe, playing) << "and is not restarted";
    EXPECT_EQ(RaceView::hudBanner.get(), popup);
    EXPECT_EQ(bannerText(), "Ride up 1 ramps");
    EXPECT_EQ(LoadStatics::anim21->anim, 1) << "the burst plays its own sprite";

    // Without a pop-up showing the burst is the banner, without text.
    finishPopup();
    RaceView::showScorePopup(300, 150, 0);
    EXPECT_EQ(RaceView::hudBanner.get(), LoadStatics::anim21.get());
    EXPECT_EQ(RaceView::hudBannerText.get(), nullptr);
}
