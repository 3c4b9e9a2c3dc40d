// Screen furniture: the slide offsets, the popup backdrop's top, the soft-key buttons and their
// pressed look, the screen clear, and the scroll arrow.

#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/frontend/IconRows.h"
#include "game/frontend/ScreenFurniture.h"
#include "tests/game/frontend/FrontEndFixture.h"

TEST_F(FrontEndTest, SlideOffsetCountsDownThenRestsFivePixelsBeyond)
{
    // Each tick moves (200 - 0) / 4 = 50 pixels, so the offset reaches 0 at tick 4 and from tick 5
    // rests at 5.
    const int32_t expected[] = { 200, 150, 100, 50, 0, 5, 5 };
    for (int32_t t = 0; t < 7; ++t)
        EXPECT_EQ(ScreenFurniture::slideOffset(200, 0, 4, t), expected[t]) << t;
    // slideProgress gives the distance already covered: 50 after one tick, and the full 200 at
    // tick 9, well past the end.
    EXPECT_EQ(ScreenFurniture::slideProgress(200, 0, 4, 1), 50);
    EXPECT_EQ(ScreenFurniture::slideProgress(200, 0, 4, 9), 200);
}

TEST_F(FrontEndTest, PopupBackdropIsOpaqueBlackAndCentresItsLines)
{
    // A white fill first, so the black found at the end can only come from the backdrop.
    GameState::currentGraphics->setColor(0xFFFFFF);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    // Each pair is a line count and the top the backdrop returns for it, e.g. 0 lines give 220 and
    // 9 lines give -27.
    const std::pair<int32_t, int32_t> table[] = { { 5, 83 }, { 8, 1 }, { 9, -27 }, { 0, 220 } };
    for (auto [lines, top] : table)
        EXPECT_EQ(ScreenFurniture::paintPopupBackdrop(lines, -1, -1), top) << lines;
    // The screen centre turning from white to black shows that the backdrop is opaque.
    EXPECT_EQ(pixel(320, 240), screen(0xFF000000));
}

TEST_F(FrontEndTest, SoftKeysSitInTheCornersAndShowThePressedLook)
{
    // Each case holds the two key ids, the frame each key should show, and the sizes used to find
    // the keys' top-left pixels.
    struct Case {
        int32_t left;
        int32_t right;
        int32_t leftFrame;  // -1: nothing drawn
        int32_t rightFrame;
        int32_t leftH;
        int32_t rightW;
        int32_t rightH;
    };
    // Key -1 draws nothing; key 7 on the right also draws nothing, so that case has no right
    // frame.
    const Case table[] = {
        { 1, 2, 0, 1, 60, 80, 50 },
        { -1, 2, -1, 1, 0, 80, 50 },
        { 3, 7, 2, -1, 50, 0, 0 },
        { 2, 1, 1, 0, 50, 90, 60 },
    };
    for (const Case& c : table) {
        GameState::currentGraphics->setColor(0x123456);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        noPointer();
        ScreenFurniture::paintSoftKeys(c.left, c.right, false);
        if (c.leftFrame < 0) {
            EXPECT_EQ(pixel(1, 478), screen(0xFF123456));
        } else {
            // The key's top row is at 480 minus its height, and the row above it keeps the fill.
            EXPECT_EQ(pixel(1, 480 - c.leftH), screen(softKeyColour(c.leftFrame)));
            EXPECT_EQ(pixel(1, 479 - c.leftH), screen(0xFF123456)) << "flush with the bottom";
        }
        if (c.rightFrame < 0) {
            EXPECT_EQ(pixel(638, 478), screen(0xFF123456));
        } else {
            // The right key's top-left pixel is at (640 - width, 480 - height), and the column
            // just left of it keeps the fill.
            EXPECT_EQ(pixel(640 - c.rightW, 480 - c.rightH), screen(softKeyColour(c.rightFrame)));
            EXPECT_EQ(pixel(639 - c.rightW, 479), screen(0xFF123456)) << "flush with the right edge";
        }
    }
    // Held on the right zone: frame 1 + 6 before the stylus is lifted; the left one stays.
    press(600, 440);
    // While the stylus is held in the right zone, the right key shows its pressed frame 1 + 6 = 7
    // and the left key keeps frame 0.
    ScreenFurniture::paintSoftKeys(1, 2, false);
    EXPECT_EQ(pixel(639, 479), screen(softKeyColour(7)));
    EXPECT_EQ(pixel(0, 479), screen(softKeyColour(0)));
    noPointer();
    // A release over the left zone gives that key its pressed frame 0 + 6 = 6.
    release(45, 440);
    ScreenFurniture::paintSoftKeys(1, 2, false);
    EXPECT_EQ(pixel(0, 479), screen(softKeyColour(6)));
}

TEST_F(FrontEndTest, ClearScreenLeavesTheLoadAndLeaveStatesBlackAndShowsTheEmptyBarElsewhere)
{
    for (int32_t state : { GameState::kStateFrontEndLoad, GameState::kStateLeaveRace, GameState::kStateMainMenu }) {
        GameState::gameState = state;
        // The white fill shows that clearScreen blacks the whole screen in every one of these
        // states.
        GameState::currentGraphics->setColor(0xFFFFFF);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        ScreenFurniture::clearScreen();
        EXPECT_EQ(pixel(300, 100), screen(0xFF000000)) << state;
        // Without the bar sprite the background shows the grey empty bar at (0, 452).
        EXPECT_EQ(pixel(5, 460), screen(state == GameState::kStateMainMenu ? 0xFF484848 : 0xFF000000)) << state;
    }
}

TEST_F(FrontEndTest, ScrollArrowNeedsSprite5)
{
    ScreenFurniture::paintScrollArrow(true, 100, 100);
    EXPECT_EQ(pixel(101, 101), screen(iconColour(7)));
    // false picks icon 8 instead of icon 7.
    ScreenFurniture::paintScrollArrow(false, 200, 100);
    EXPECT_EQ(pixel(201, 101), screen(iconColour(8)));
    LifecycleStatics::sprites->set(5, nullptr);
    // With sprite 5 removed, no arrow is drawn and the pixel stays black.
    ScreenFurniture::paintScrollArrow(true, 300, 100);
    EXPECT_EQ(pixel(301, 101), screen(0xFF000000));
}

TEST_F(FrontEndTest, IconRowsPlaceStampsAndReadIconNumbers)
{
    // With last argument 0, the stamps land 21 apart at x 550, 571 and 592, each 3 pixels higher
    // than the one before. The first shows icon 0 and the others icon 2.
    IconRows::paintStampRow(3, 1, 613, 100, 0);
    EXPECT_EQ(pixel(550, 105), screen(iconColour(0)));
    EXPECT_EQ(pixel(571, 102), screen(iconColour(2)));
    EXPECT_EQ(pixel(592, 99), screen(iconColour(2)));
    EXPECT_EQ(pixel(592, 98), screen(0xFF000000));
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    // With 2 as the last argument, the third stamp starts at y 105, the same height as the first.
    IconRows::paintStampRow(3, 1, 613, 100, 2);
    EXPECT_EQ(pixel(592, 105), screen(iconColour(2)));
    EXPECT_EQ(pixel(592, 104), screen(0xFF000000));

    // Frame 25 of sprite 7 is 30 wide: icons 40 apart. Frame 0 and every other frame of the
    // test sprite is the grey 4 x 4 square, except 2, 3 (buttons) and 25 (the icon).
    struct Case {
        std::u16string spec;
        int32_t count;
    };
    // The count is the number of comma-separated entries. So "x, 4" still counts 2, and "99"
    // counts 1 even though the sprite has no such frame.
    const Case table[] = { { u"12, 7", 2 }, { u"12", 1 }, { u" 5, 6, 9", 3 }, { u"x, 4", 2 }, { u"99", 1 } };
    for (const Case& c : table)
        EXPECT_EQ(IconRows::drawIconSequence(tolv::newString(std::u16string_view(c.spec)), 10, 300), c.count);
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "a frame the sprite lacks is skipped";
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    // "12, 7" draws two grey squares at x 10 and 50, 40 apart, and nothing at x 90.
    IconRows::drawIconSequence(tolv::newString(std::u16string_view(u"12, 7")), 10, 300);
    EXPECT_EQ(pixel(11, 301), screen(0xFF808080));
    EXPECT_EQ(pixel(51, 301), screen(0xFF808080));
    EXPECT_EQ(pixel(91, 301), screen(0xFF000000));
}
