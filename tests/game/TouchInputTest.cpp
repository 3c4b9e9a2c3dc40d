// Touch input: the landscape point, the flags, the strict hit boxes and zones, the race controls.

#include "game/base/CoreMaths.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/base/TouchInput.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "tests/game/ManagedArrays.h"
#include "tests/runtime/RuntimeFixture.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/SpriteWriter.h"

#include <algorithm>
#include <vector>

// Each test starts with fresh key arrays and the main-menu state.
class TouchInputTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        GameState::gameState = GameState::kStateMainMenu;
    }

    // The stylus at a landscape point, through the portrait screen the platform reports.
    static void press(int lx, int ly) { InputEvents::onPointerPressed(480 - ly, lx); }
    // The platform is given (480 - ly, lx), and the stored point turns it back, so pointerX and
    // pointerY read lx and ly.
    static void drag(int lx, int ly) { InputEvents::onPointerDragged(480 - ly, lx); }
    static void release(int lx, int ly) { InputEvents::onPointerReleased(480 - ly, lx); }
    // 1 after a press and -1 after a release, as the race-control tests read it.
    static int key(int gameKey) { return KeyInput::keyState->get(gameKey); }
};

TEST_F(TouchInputTest, PointsAreStoredLandscapeWithOneFlagAtATime)
{
    // Portrait (10, 600) is landscape (600, 480 - 10 = 470).
    InputEvents::onPointerPressed(10, 600);
    EXPECT_EQ(TouchInput::pointerX, 600);
    EXPECT_EQ(TouchInput::pointerY, 470);
    EXPECT_EQ(TouchInput::pointerDownX, 600);
    EXPECT_EQ(TouchInput::pointerPressedFlag, 1);
    EXPECT_EQ(TouchInput::pointerReleasedFlag, 0);
    InputEvents::onPointerDragged(20, 610);
    EXPECT_EQ(TouchInput::pointerX, 610);
    EXPECT_EQ(TouchInput::pointerDownX, 600) << "a drag keeps the press-start point";
    InputEvents::onPointerReleased(20, 610);
    EXPECT_EQ(TouchInput::pointerReleasedX, 610);
    // 480 - 20 = 460.
    EXPECT_EQ(TouchInput::pointerReleasedY, 460);
    EXPECT_EQ(TouchInput::pointerPressedFlag, 0);
    EXPECT_EQ(TouchInput::pointerReleasedFlag, 1);
    // The release also clears the press-start point.
    EXPECT_EQ(TouchInput::pointerDownX, 0);
    // A later press clears the release even though no state consumed it.
    InputEvents::onPointerPressed(0, 0);
    EXPECT_EQ(TouchInput::pointerReleasedFlag, 0);
}

TEST_F(TouchInputTest, BoxesAndZonesAreStrictlyInside)
{
    struct Case {
        int32_t state;
        int32_t zone;
        int x;
        int y;
        bool inside;
    };
    // In the menu, zone 13 holds x 1 to 89 and reaches y 479 but not 400. The borders themselves
    // are outside, as x 0 and x 90, and x 550 for zone 14, show.
    const Case table[] = {
        { GameState::kStateMainMenu, 13, 1, 440, true },
        { GameState::kStateMainMenu, 13, 0, 440, false },  // on the left border
        { GameState::kStateMainMenu, 13, 90, 440, false }, // on the right border
        { GameState::kStateMainMenu, 13, 89, 479, true },
        { GameState::kStateMainMenu, 13, 45, 400, false },
        { GameState::kStateMainMenu, 14, 551, 401, true },
        { GameState::kStateMainMenu, 14, 550, 440, false },
        { GameState::kStateRace, 13, 30, 30, true },   // in a race the left zone is the pause box
        { GameState::kStateRace, 13, 45, 440, false },
        { GameState::kStateRace, 13, 70, 30, false },
        { GameState::kStateNoRacePause, 13, 45, 440, true },  // except in kStateNoRacePause
        { GameState::kStateRespawn, 14, 600, 440, true },
    };
    for (const Case& c : table) {
        GameState::gameState = c.state;
        // The release puts the point where the zone check looks.
        release(c.x, c.y);
        EXPECT_EQ(TouchInput::isPointerInZone(c.zone), c.inside) << c.state << " zone " << c.zone << " at " << c.x << "," << c.y;
    }
    // With the pointers cleared, no rectangle matches, however large.
    TouchInput::clearPointers();
    EXPECT_FALSE(TouchInput::isPointerInRect(-1000, -1000, 3000, 3000)) << "no pointer, no hit";
}

TEST_F(TouchInputTest, GridRowsCentresAndPoints)
{
    // Rows of a grid 8 high, 2 of them skipped from the 3rd on.
    auto gridAt = [](int row) {
        // Row r is probed at y = 50 r + 20, inside the 40-high band that starts at 50 r.
        release(50, row * 50 + 20);
        return TouchInput::hitTestGrid(0, 0, 100, 40, 0, 50, 8, 2, 3);
    };
    // Row 4 is at or past 3, so it reports 4 + 2 = 6; row 2 lies before it and reports 2.
    EXPECT_EQ(gridAt(4), 6);
    EXPECT_EQ(gridAt(2), 2);
    EXPECT_EQ(gridAt(5), 7);
    // Row 6 would report 8, past the 8 rows.
    EXPECT_EQ(gridAt(6), -1) << "past the rows left after the skip";
    release(50, 20);
    // Row 0, skipped by 2 from row 0, reports 2, which is past a 2-row grid; rows with count 0
    // never hit.
    EXPECT_EQ(TouchInput::hitTestGrid(0, 0, 100, 40, 0, 50, 2, 2, 0), -1);
    EXPECT_EQ(TouchInput::hitTestRows(0, 0, 100, 40, 0, 50, 0), -1);
    release(50, 170);
    // y 170 lies in row 3's band, 150 to 190, and 3 is below the count of 4.
    EXPECT_EQ(TouchInput::hitTestRows(0, 0, 100, 40, 0, 50, 4), 3);

    // Two centres as x, y pairs, (100, 100) and (300, 200); a hit reports the pair index.
    IntArray* centres = IntArray::create(4);
    centres->set(0, 100);
    centres->set(1, 100);
    centres->set(2, 300);
    centres->set(3, 200);
    press(300, 200);
    EXPECT_EQ(TouchInput::hitTestCentres(centres, 20, 0, 0), -1) << "never while the stylus is down";
    release(300, 200);
    EXPECT_EQ(TouchInput::hitTestCentres(centres, 20, 0, 0), 1);
    EXPECT_EQ(TouchInput::hitTestCentres(centres, 20, 50, 0), -1) << "the offset moves the boxes";
    // hitTestPoints reads the same pairs, with separate sizes.
    EXPECT_EQ(TouchInput::hitTestPoints(centres, 20, 20, 0, 0), 1);
    EXPECT_EQ(TouchInput::hitTestPoints(centres, 20, 20, 1, 0), -1) << "the skip leaves out the last points";
    release(100, 100);
    EXPECT_EQ(TouchInput::hitTestPoints(centres, 20, 20, 1, 0), 1) << "index 0 at or past `at` reports plus the skip";
    EXPECT_EQ(TouchInput::hitTestPoints(centres, 20, 20, 1, 1), 0);
}

// The control sprite in slot 7: markers of the control frames, pair j at (100 j, 100) in the
// ground frames 33 and 34 and at (60 j, 300) in the air frame 32; pair 0 unused.
class RaceControlsTest : public TouchInputTest {
protected:
    void SetUp() override
    {
        TouchInputTest::SetUp();
        // The boot's square-root table: a tap's distance from a control is measured with it.
        CoreMaths::sqrtTable = intArray(tools::sqrtTable(tools::kSqrtEntries));
        // The control sprite goes in slot 7 of the sprite table, the slot the comment above names.
        LifecycleStatics::sprites = ObjectArray::create(37);
        LifecycleStatics::sprites->set(7, controlSprite(5, 13));
        // A player entity exists so its airborne flag can be set; one test later clears it.
        RaceStatics::player = cEntity::create(cEntity::kPlayer);
        GameState::gameState = GameState::kStateRace;
        // -1 means no control is touched.
        TouchInput::touchedControl = -1;
    }
    static void setAirborne(bool airborne) { RaceStatics::player->airborne = airborne; }

    // Frames 0..34 of marker points: groundPairs pairs in frames 33 and 34, airPairs in frame 32.
    static ASprite* controlSprite(int groundPairs, int airPairs)
    {
        using namespace tools::sprite;
        Sprite d;
        Module marker;
        marker.kind = ModuleKind::Marker;
        marker.width = 1;
        marker.height = 1;
        d.modules = { marker };
        // 35 frames, so that frames 32 to 34 exist; every other frame holds one marker at the
        // origin.
        for (int32_t f = 0; f < 35; ++f) {
            Frame frame;
            if (f == 32) {
                for (int j = 0; j < airPairs; ++j)
                    frame.parts.push_back({ 0, 60 * j, 300, 0 });
            } else if (f >= 33) {
                for (int j = 0; j < groundPairs; ++j)
                    frame.parts.push_back({ 0, 100 * j, 100, 0 });
            } else {
                frame.parts.push_back({ 0, 0, 0, 0 });
            }
            d.frames.push_back(frame);
        }
        std::vector<uint8_t> bytes = writeSprite(d);
        ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
        std::memcpy(data->data, bytes.data(), bytes.size());
        ASprite::gcAfterLoad = false;
        ASprite* sprite = ASprite::create();
        sprite->load(data, 0, 0xFFFFFF, 1);
        // A sprite that fails to load would leave every control lookup empty, so the load is
        // checked here.
        EXPECT_TRUE(sprite->isLoaded());
        return sprite;
    }

};

TEST_F(RaceControlsTest, PressSlideAndLiftPressAndReleaseTheControlsKeys)
{
    press(100, 100); // pair 1: '8', game key 2
    EXPECT_EQ(TouchInput::touchedControl, '8');
    EXPECT_EQ(key(2), 1);
    EXPECT_EQ(TouchInput::touchHighlight, 0x1102);
    drag(250, 300); // empty track
    EXPECT_EQ(TouchInput::touchedControl, -1);
    // Sliding off the control releases its key, which now reads -1.
    EXPECT_EQ(key(2), -1);
    drag(330, 110); // pair 3: '6', game key 4, within radius 35
    // Pair 3 sits at (300, 100), so the distance from (330, 110) is √1000, about 31.6, under 35.
    EXPECT_EQ(TouchInput::touchedControl, '6');
    EXPECT_EQ(key(4), 1);
    drag(200, 100); // straight onto pair 2: '2' pressed, '6' released
    EXPECT_EQ(key(4), -1);
    EXPECT_EQ(key(1), 1);
    // Lifting the stylus releases the held key without clearing the control it last touched.
    release(200, 100);
    EXPECT_EQ(key(1), -1);
    EXPECT_EQ(TouchInput::touchedControl, '2') << "kept until the next press";
    EXPECT_EQ(TouchInput::touchHighlight, 0);

    press(600, 440);
    EXPECT_EQ(TouchInput::touchedControl, '5') << "the corner box";
    press(134, 100);
    EXPECT_EQ(TouchInput::touchedControl, '8') << "distance 34 is inside radius 35";
    press(135, 100);
    EXPECT_EQ(TouchInput::touchedControl, '8') << "distance 35: the fixed-point root of 1225 reads 34, below the radius";
    press(136, 100);
    EXPECT_EQ(TouchInput::touchedControl, -1) << "distance 36 reads 36, not below it";
}

TEST_F(RaceControlsTest, AirborneControlsByHalfAndNoneInTheOtherLayout)
{
    setAirborne(true);
    // The air pairs lie at (60 j, 300): x 300 is pair 5 and x 480 is pair 8.
    press(300, 300); // left half, pair 5: '1'
    EXPECT_EQ(TouchInput::touchedControl, '1');
    press(480, 300); // right half, pair 8: '9'
    EXPECT_EQ(TouchInput::touchedControl, '9');
    // Layout 1 finds no control in the air.
    TouchInput::touchLayout = 1;
    press(300, 300);
    EXPECT_EQ(TouchInput::touchedControl, -1);
    setAirborne(false);
    press(300, 100); // layout 1 on the ground: pair 3 is '1' within radius 30
    EXPECT_EQ(TouchInput::touchedControl, '1');
    // Without a player the ground controls apply.
    setAirborne(true);
    RaceStatics::player = nullptr;
    press(300, 100);
    EXPECT_EQ(TouchInput::touchedControl, '1');
}

TEST_F(RaceControlsTest, AFrameWithTooFewMarkersHasNoControlThere)
{
    LifecycleStatics::sprites->set(7, controlSprite(2, 2)); // pairs 0 and 1 only
    // Pair 4 would sit at (400, 100), but the ground frames hold markers 0 and 1 only, so nothing
    // is found there, while pair 1 still answers.
    press(400, 100);
    EXPECT_EQ(TouchInput::touchedControl, -1);
    press(100, 100);
    EXPECT_EQ(TouchInput::touchedControl, '8');
}
