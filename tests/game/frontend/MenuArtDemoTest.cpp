// The demo's menu pictures fit the places the screens draw them and what the screens draw over
// them: the valley stays dark behind every text row, the event screen's band ends above the goals
// heading, the career star keeps clear of its label, the rider card carries the arrow and the
// "new" badge the choice screen sets on it, and each category icon takes a colour choice the way
// the rider does; and every row of the main menu, with all that is painted beside it, stands
// above the snow bank painted over the menu's bottom.

#include "tests/game/frontend/FrontEndDemoFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PackReader.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/data/SpriteLoading.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ScreenFurniture.h"
#include "platform/lcdui/PixelFormat.h"

#include <set>

namespace {

int32_t red(int32_t p) { return (p >> 16) & 0xFF; }
int32_t green(int32_t p) { return (p >> 8) & 0xFF; }
int32_t blue(int32_t p) { return p & 0xFF; }
bool drawn(int32_t p) { return (p & 0xFFFFFF) != 0; }

}

class MenuArtDemoTest : public FrontEndDemoTest {
protected:
    // The first and last rows with a pixel drawn, {480, -1} for none.
    static std::pair<int32_t, int32_t> rowsOf(const std::vector<bool>& cover)
    {
        std::pair<int32_t, int32_t> rows { 480, -1 };
        for (size_t i = 0; i < cover.size(); ++i) {
            if (cover[i]) {
                rows.first = std::min(rows.first, static_cast<int32_t>(i / 640));
                rows.second = std::max(rows.second, static_cast<int32_t>(i / 640));
            }
        }
        return rows;
    }
    std::vector<bool> drawnNow() const
    {
        std::vector<bool> out;
        for (int32_t p : pixelsOf(m_backBuffer))
            out.push_back(drawn(p));
        return out;
    }
    // The pixels a frame of a sprite covers when painted alone at (x, y) on black.
    std::vector<bool> coverOf(int32_t slot, int32_t frame, int32_t x, int32_t y)
    {
        blankScreen();
        ScreenFurniture::paintSpriteFrame(slot, frame, x, y);
        return drawnNow();
    }
};

// Behind the rows the screens write (from the titles down to the snow at y 372) the valley is
// dark everywhere: no light line across it and no bright peak under a text.
TEST_F(MenuArtDemoTest, ValleyIsDarkAboveTheSnow)
{
    blankScreen();
    ScreenFurniture::paintSpriteFrame(4, 0, 0, 0);
    const std::vector<int32_t> px = pixelsOf(m_backBuffer);
    int32_t bright = 0;
    std::string first;
    for (int32_t y = 0; y < 372; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const int32_t p = px[static_cast<size_t>(y * 640 + x)];
            if (std::max({ red(p), green(p), blue(p) }) > 0x70 && ++bright == 1)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(bright, 0) << "light pixels above the snow, the first at " << first;
}

// The band behind the event and choice screens' icons, painted 26 down, covers the name written
// from y 124 and ends above the goals heading written from y 147.
TEST_F(MenuArtDemoTest, IconBandEndsAboveTheGoalsHeading)
{
    const std::vector<bool> band = coverOf(4, 3, 0, 26);
    int32_t lowest = -1;
    for (int32_t i = 0; i < 640 * 480; ++i)
        if (band[static_cast<size_t>(i)])
            lowest = std::max(lowest, i / 640);
    EXPECT_LT(lowest, 147) << "the band's lowest row";
    EXPECT_GE(lowest, 141) << "the band reaches below the name";
}

// The career item's star (frame 0 of sprite 5, placed by the frame's width after the label)
// leaves a gap after the label's last letter.
TEST_F(MenuArtDemoTest, CareerStarKeepsClearOfItsLabel)
{
    auto menu = [&](int32_t completed) {
        blankScreen();
        Career::completedObjectives = completed;
        GameState::setState(GameState::kStateMainMenu);
        MainMenu::runMainMenu(MainMenu::mainMenuInput());
        return pixelsOf(m_backBuffer);
    };
    const std::vector<int32_t> plain = menu(0);
    const std::vector<int32_t> starred = menu(7);
    IntArray* points = FrontEndStatics::mainMenuPoints;
    ASSERT_NE(points, nullptr);
    const int32_t cx = points->get(2), cy = points->get(3); // the career item
    int32_t starLeft = 640, labelRight = -1;
    for (int32_t y = cy - 10; y <= cy + 10; ++y) {
        for (int32_t x = cx; x < 640; ++x) {
            const size_t i = static_cast<size_t>(y * 640 + x);
            if (plain[i] != starred[i])
                starLeft = std::min(starLeft, x);
        }
    }
    ASSERT_LT(starLeft, 640) << "the star is drawn";
    for (int32_t y = cy - 10; y <= cy + 10; ++y) {
        for (int32_t x = cx; x < starLeft; ++x) {
            const int32_t p = plain[static_cast<size_t>(y * 640 + x)];
            if (red(p) > 200 && green(p) > 200 && blue(p) > 200)
                labelRight = std::max(labelRight, x);
        }
    }
    ASSERT_GE(labelRight, cx) << "the label's white letters";
    EXPECT_GE(starLeft - labelRight, 6) << "label ends at " << labelRight << ", star starts at " << starLeft;
}

// The choice screen draws the arrow to the item before at (421, 165) and the blinking "new"
// badge at (549, 186) over the card it paints at (353, 165): every pixel of both lies on the card.
TEST_F(MenuArtDemoTest, RiderCardCarriesTheArrowAndTheNewBadge)
{
    const std::vector<bool> card = coverOf(9, 0, 353, 165);
    struct Mark {
        const char* what;
        int32_t slot, frame, x, y;
    };
    for (const Mark& m : { Mark { "the arrow to the item before", 5, 19, 421, 165 }, Mark { "the new badge", 15, 24, 549, 186 } }) {
        const std::vector<bool> mark = coverOf(m.slot, m.frame, m.x, m.y);
        int32_t pixels = 0, off = 0;
        for (size_t i = 0; i < mark.size(); ++i) {
            pixels += mark[i];
            off += mark[i] && !card[i];
        }
        ASSERT_GT(pixels, 0) << m.what;
        EXPECT_EQ(off, 0) << m.what << ": " << off << " of its " << pixels << " pixels beside the card";
    }
}

// A colour choice applied to a category icon's palette, as the game applies it to the rider
// preview, draws the icon in every shade of that choice.
TEST_F(MenuArtDemoTest, CategoryIconsTakeEveryColourChoice)
{
    Util::initColourTables();
    ObjectArray* options = Util::colourOptions;
    ASSERT_NE(options, nullptr);
    // The icons as the rider preview is loaded: without built module images, so that a palette
    // changed after loading is what they are painted in.
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
    ByteArray* bytes = PackReader::packReadEntry(8);
    PackReader::packClose();
    ASSERT_NE(bytes, nullptr);
    ASprite* icons = ASprite::create();
    keep(icons);
    icons->load(bytes, 0, 0xFFFFFF, 1);
    ASSERT_TRUE(icons->isLoaded());
    LifecycleStatics::sprites->set(8, icons);
    for (int32_t category = 0; category < 6; ++category) {
        for (int32_t choice = 0; choice < Util::kColourChoices; ++choice) {
            SCOPED_TRACE("category " + std::to_string(category) + ", choice " + std::to_string(choice));
            SpriteLoading::applyColourChoice(8, category, choice, 0);
            std::set<int32_t> painted;
            for (int32_t frame : { 2 * category, 2 * category + 1 }) {
                blankScreen();
                ScreenFurniture::paintSpriteFrame(8, frame, 100, 100);
                for (int32_t p : pixelsOf(m_backBuffer))
                    painted.insert(p & 0xFFFFFF);
            }
            auto* shades = static_cast<IntArray*>(static_cast<ObjectArray*>(options->get(category))->get(choice));
            for (int32_t k = 0; k < shades->count(); ++k) {
                const int32_t want = static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(static_cast<uint32_t>(shades->get(k)))) & 0xFFFFFF);
                EXPECT_TRUE(painted.count(want)) << "shade " << k << " #" << std::hex << (shades->get(k) & 0xFFFFFF);
            }
        }
    }
}

// The menu paints the snow bank over its rows from its second frame on: every row's button, plain
// and lit, lies wholly between the top edge of the screen and the bank's first painted row, clear
// of the rows beside it; and nothing the rows paint (a lit row's bounce, the career's count, the
// promotion row's "new" tag in every phase of its blink) reaches the bank. With the promotion's
// two rows shown (nine rows) and hidden (seven).
TEST_F(MenuArtDemoTest, MainMenuRowsStandAboveTheSnowBank)
{
    const int32_t bankTop = rowsOf(coverOf(4, 1, 0, 0)).first;
    ASSERT_LT(bankTop, 480) << "the snow bank paints nothing";
    for (const int32_t rows : { 9, 7 }) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        openMainMenu(rows == 9);
        int32_t shown = 0;
        for (int32_t i = 0; i < 9; ++i)
            shown += MainMenu::isMenuItemEnabled(i);
        ASSERT_EQ(shown, rows);
        IntArray* points = FrontEndStatics::mainMenuPoints;
        ASSERT_NE(points, nullptr);
        ASSERT_GE(points->count(), 2 * rows);
        int32_t above = -1;
        for (int32_t p = 0; p < rows; ++p) {
            const int32_t x = points->get(2 * p), y = points->get(2 * p + 1);
            std::pair<int32_t, int32_t> button { 480, -1 };
            for (int32_t frame : { 2, 3 }) {
                const auto r = rowsOf(coverOf(7, frame, x - 3, y));
                button = { std::min(button.first, r.first), std::max(button.second, r.second) };
            }
            ASSERT_GE(button.second, 0) << "row " << p << " at (" << x << ", " << y << ") is off the screen";
            EXPECT_LT(button.second, bankTop) << "row " << p << " at (" << x << ", " << y << ") reaches y " << button.second;
            EXPECT_GT(button.first, 0) << "row " << p << " at (" << x << ", " << y << ") is cut by the top edge";
            EXPECT_GT(button.first, above) << "row " << p << " at (" << x << ", " << y << ") over the row before";
            above = button.second;
        }
        // Each row lit in turn, over the bounce's frames and the tag's blink.
        int32_t lowest = -1;
        std::string where;
        for (int32_t p = 0; p < rows; ++p) {
            noPointer();
            press(points->get(2 * p), points->get(2 * p + 1));
            MainMenu::mainMenuInput();
            ASSERT_TRUE(GameState::itemTouched) << "row " << p;
            for (int32_t t = 0; t < 12; ++t) {
                GameState::frameCount = t;
                GameState::stateTicks = t;
                blankScreen();
                MainMenu::paintMainMenuItems();
                if (const int32_t y = rowsOf(drawnNow()).second; y > lowest) {
                    lowest = y;
                    where = "row " + std::to_string(p) + " lit, frame " + std::to_string(t);
                }
            }
        }
        EXPECT_LT(lowest, bankTop) << "the rows paint down to y " << lowest << " (" << where << ")";
        noPointer();
    }
}
