// The race's own screen furniture with the demo archive's sprites, fonts and texts: the pause
// menu over the frozen race as a golden frame (a row touched and lit), and the touch controls'
// layouts, whose marker points both place the pictures and serve the hit tests: every control a
// tap on its point reaches, none under the rider, the pause icon inside its touch zone.
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/*.png (look at them before committing).

#include "tests/game/DemoArchiveFolder.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/PlayerColor.h"
#include "game/machine/RaceStates.h"
#include "game/base/TouchInput.h"
#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/race/RaceStatics.h"
#include "game/sprites/ASprite.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "game/data/StartupLoads.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/race/cEntity.h"
#include "game/render/RaceOverlays.h"
#include "game/render/SceneLayerStatics.h"
#include "game/base/GameState.h"
#include "game/race/TouchControls.h"
#include "game/data/LoadStatics.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/TrickScoring.h"
#include "game/render/RaceHud.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/SoftKeys.h"
#include "game/race/RaceView.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RenderFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using render_test::TrackBuilder;

namespace {

constexpr int32_t kControls = RaceOverlays::kControlsSprite;
constexpr int32_t kSoftKeys = 16;
constexpr int32_t kObjectiveCard = 25;

// Where the rider stands in a race: the camera keeps it at the bottom centre of the picture
// (a rider steering across the track stays within this column).
constexpr int32_t kRiderLeft = 240, kRiderRight = 400, kRiderTop = 300;

class RaceMenuDemoTest : public RenderTest {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmRaceMenuDemo", m_folder);
        RenderTest::SetUp();
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        game_test::loadDemoConstants(archive);
        // The boot's maths tables: the touch controls measure a tap's distance with the square root.
        StartupLoads::loadStartup();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_NE(CoreMaths::sqrtTable.get(), nullptr);
        // The race's texts, as the level load leaves them.
        game_test::loadDemoTexts(2);
        ASSERT_GT(TextPack::textCount, 8);
        PlayerColor::staticInit();
        GameTables::initMenuTables();
        kept = ObjectArray::create(16);
        keptCount = 0;
        LifecycleStatics::sprites = ObjectArray::create(40);
        LifecycleStatics::fonts = ObjectArray::create(8);
        loadSprites();
        loadFonts();
    }

    void TearDown() override
    {
        RaceStatics::player = nullptr;
        SoftKeys::hudSprite = nullptr;
        LoadStatics::anim25 = nullptr;
        Career::objectives = nullptr;
        Career::objectiveNewFlags = nullptr;
        Career::objectiveActive = nullptr;
        RaceView::hudBanner = nullptr;
        RenderTest::TearDown();
        ProductPaths::setDataFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    ASprite* loadEntry(int32_t entry)
    {
        ByteArray* bytes = PackReader::packReadEntry(entry);
        if (!bytes)
            return nullptr;
        ASprite* sprite = ASprite::create();
        kept->set(keptCount++, sprite);
        sprite->load(bytes, 0, 0xFFFFFF, 1);
        for (int32_t p = 0; p < sprite->paletteCount; ++p)
            sprite->buildModuleImages(p, 0, -1, -1);
        sprite->freeSourceData();
        return sprite;
    }

    void loadSprites()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASprite* controls = loadEntry(kControls);
        ASprite* softKeys = loadEntry(kSoftKeys);
        card = loadEntry(kObjectiveCard);
        PackReader::packClose();
        ASSERT_NE(controls, nullptr);
        ASSERT_NE(softKeys, nullptr);
        LifecycleStatics::sprites->set(kControls, controls);
        SoftKeys::hudSprite = softKeys;
    }

    void loadFonts()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kFontPack));
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        auto* map = static_cast<ShortArray*>(PackReader::packReadArrayEntry(0));
        ASSERT_NE(map, nullptr);
        const std::pair<int32_t, int32_t> slots[] = { { 0, 1 }, { 1, 3 }, { 2, 2 }, { 6, 5 } };
        for (auto [slot, entry] : slots) {
            ASprite* font = loadEntry(entry);
            ASSERT_NE(font, nullptr) << "font " << slot;
            font->setCharMap(map);
            LifecycleStatics::fonts->set(slot, font);
        }
        PackReader::packClose();
    }

    void clear()
    {
        GameState::currentGraphics->setClip(0, 0, 640, 480);
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
    }

    // Painted (non-black) pixels of the back buffer in the rectangle.
    int32_t paintedIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        IntArray* px = IntArray::create((x1 - x0) * (y1 - y0));
        backBuffer->getRGB(px, 0, x1 - x0, x0, y0, x1 - x0, y1 - y0);
        int32_t n = 0;
        for (int32_t i = 0; i < px->count(); ++i)
            n += (px->get(i) & 0xFFFFFF) != 0;
        return n;
    }

    // The key a tap held at (x, y) gives in the ground or the air layout.
    static int32_t tapAt(int32_t x, int32_t y, bool air)
    {
        TouchInput::pointerX = x;
        TouchInput::pointerY = y;
        TouchInput::pointerPressedFlag = 1;
        const int32_t key = air ? TouchControls::touchAirControls() : TouchControls::touchGroundControls();
        TouchInput::pointerPressedFlag = 0;
        return key;
    }

    static inline tolv::Static<ObjectArray*> kept;
    static inline tolv::Static<ASprite*> card;
    static inline int32_t keptCount = 0;
    std::filesystem::path m_folder;
};

}

TEST_F(RaceMenuDemoTest, GoldenPauseMenuWithATouchedRow)
{
    installPlainScenery();
    installSnowTexture();
    TrackBuilder track(64);
    for (int32_t s = 0; s < 64; ++s)
        track.slope[s] = -40;
    track.install();
    makePlayer(10, 144);
    Career::careerMode = 0;
    GameState::gameState = GameState::kStatePauseMenu;
    GameState::previousState = GameState::kStateRace;
    LifecycleStatics::menuSelections = IntArray::create(4);
    LifecycleStatics::menuHighlight = BoolArray::create(4);

    // The first frame opens the menu on "Resume"; a finger held on the second row ("Restart")
    // moves the selection there without acting on it.
    const int32_t top = (431 - 6 * 55) / 2 + 5 + 52;
    TouchInput::pointerX = 320;
    TouchInput::pointerY = top + 55;
    TouchInput::pointerPressedFlag = 1;
    TouchInput::pointerReleasedFlag = 0;
    GameState::stateEntered = 1;
    RaceStates::updatePauseMenu();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(LifecycleStatics::menuSelections->get(0), 1);
    GameState::stateEntered = 0;
    clear();
    RaceStates::updatePauseMenu();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    TouchInput::pointerPressedFlag = 0;
    EXPECT_EQ(GameState::gameState, GameState::kStatePauseMenu) << "a held finger does not act";
    EXPECT_TRUE(golden::matches(backBuffer, "pause-menu"));
}

TEST_F(RaceMenuDemoTest, TouchControlsSitBesideTheRiderWhereTheirTapsAreRead)
{
    // Every control of a layout: the marker pair, the key a tap on it gives, and the radius.
    struct Control {
        int32_t pair;
        int32_t key;
    };
    const Control ground[] = { { 1, '8' }, { 2, '2' }, { 3, '6' }, { 4, '4' } };
    const Control other[] = { { 1, '6' }, { 2, '4' }, { 3, '1' }, { 4, '3' } };
    const Control air[] = { { 1, '8' }, { 2, '2' }, { 3, '6' }, { 4, '4' }, { 5, '1' }, { 6, '3' },
                            { 8, '9' }, { 9, '*' }, { 10, '7' }, { 11, '#' }, { 12, '5' } };
    struct Layout {
        const char* name;
        int8_t touchLayout;
        bool air;
        const Control* controls;
        int32_t count;
    } layouts[] = {
        { "ground", 0, false, ground, 4 },
        { "other ground", 1, false, other, 4 },
        { "air", 0, true, air, 11 },
    };
    cEntity* player = cEntity::create(0);
    RaceStatics::player = player;
    RaceStatics::balanceActive = 0;
    RaceView::airControlHidden = false;
    TouchInput::touchHighlight = 0;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        TouchInput::touchLayout = l.touchLayout;
        player->airborne = l.air;
        clear();
        if (l.air)
            RaceOverlays::paintTouchAirControls();
        else
            RaceOverlays::paintTouchGroundControls();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        IntArray* markers = TouchInput::touchMarkers;
        ASSERT_NE(markers, nullptr);
        // Nothing over the rider; in the air the rider rises, so the column is kept clear higher up.
        EXPECT_EQ(paintedIn(kRiderLeft, l.air ? 200 : kRiderTop, kRiderRight, 480), 0);
        for (int32_t i = 0; i < l.count; ++i) {
            const Control& c = l.controls[i];
            ASSERT_LT(2 * c.pair + 1, markers->count());
            const int32_t x = markers->get(2 * c.pair), y = markers->get(2 * c.pair + 1);
            SCOPED_TRACE(testing::Message() << "pair " << c.pair << " at " << x << "," << y);
            EXPECT_EQ(tapAt(x, y, l.air), c.key) << "a tap on the control's point";
            // A picture is drawn where the control is read.
            EXPECT_GT(paintedIn(x - 20, y - 20, x + 20, y + 20), 0);
        }
    }
    TouchInput::touchLayout = 0;

    // The HUD's pause icon lies inside the race's pause zone, the top-left 70 x 70.
    clear();
    auto* controls = static_cast<ASprite*>(LifecycleStatics::sprites->get(kControls));
    controls->paintFrame(GameState::currentGraphics, 1, 0, 45, 0, 0, 0);
    const int32_t icon = paintedIn(0, 0, 640, 480);
    EXPECT_GT(icon, 0);
    EXPECT_EQ(paintedIn(1, 1, 70, 70), icon);
}

// What the HUD pops up in a race keeps off what the player reads and touches: a trick's points
// fly toward the score but never onto it, and the objective card, wholly open, covers neither
// the rider (the column the rider flies in) nor any touch control of the ground or air layouts.
TEST_F(RaceMenuDemoTest, TrickPointsFlyOntoTheScoreAndTheObjectiveCardKeepsOffTheScoreRiderAndControls)
{
    // The score's own pixels, painted alone by the HUD (no trick flying, no medal gauge).
    cEntity* player = cEntity::create(0);
    RaceStatics::player = player;
    RaceStatics::raceOver = 1;
    Career::careerMode = 0;
    Career::score = 123456;
    TrickScoring::trickPointsShown = false;
    TrickScoring::trickInProgress = false;
    TrickScoring::trickNameTime = -1;
    GameState::gameState = GameState::kStateRace;
    clear();
    RaceHud::paintHud();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    int32_t left = 640, top = 480, right = -1, bottom = -1;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 420; x < 640; ++x)
            if (paintedIn(x, y, x + 1, y + 1) > 0)
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    ASSERT_GT(right, left) << "the score is drawn at the top right";

    // The points start clear of the score, centred on x 340, and fly onto it.
    for (int32_t step : { 0, 9 }) {
        SCOPED_TRACE("fly step " + std::to_string(step));
        clear();
        TrickScoring::trickPoints = 25000;
        TrickScoring::trickPointsShown = true;
        TrickScoring::trickFlyTime = step;
        TrickScoring::lastComboLength = 2;
        RaceHud::paintTrickScore();
        EXPECT_GT(paintedIn(0, 0, 640, 480), 0) << "the points are drawn";
        if (step == 0)
            EXPECT_EQ(paintedIn(left, top, right, bottom), 0) << "over the score at " << left << "," << top << " .. " << right << "," << bottom;
        else
            EXPECT_GT(paintedIn(left, top, right, bottom), 0) << "onto the score at " << left << "," << top << " .. " << right << "," << bottom;
    }

    // One objective met: the card opens where the race opens it; painted wholly open.
    ObjectArray* list = ObjectArray::create(Objective::kClassId, Objective::kCount);
    for (int32_t i = 0; i < Objective::kCount; ++i) {
        Objective* o = Objective::create(1, 13, 1, 1, 203, true, 0, 0);
        o->shown = 1;
        list->set(i, o);
    }
    Career::objectives = list;
    Career::objectiveNewFlags = BoolArray::create(Objective::kCount);
    Career::objectiveNewFlags->set(0, 1);
    Career::objectiveActive = BoolArray::create(Objective::kCount);
    Career::objectiveActive->set(0, 1);
    LoadStatics::anim25 = ASpriteInstance::create();
    LoadStatics::anim25->sprite = card;
    RaceView::hudBanner = nullptr;
    ObjectiveSetup::announceAchievedObjective();
    ASSERT_EQ(RaceView::hudBanner.get(), LoadStatics::anim25.get());
    // The card holds the text the race writes on it: two lines of the menu font from y 162 down,
    // centred on x 320 and wrapped to 320 pixels, inside the card in every frame of its opening.
    ASSERT_EQ(RaceView::hudBannerY.get(), 162);
    ASSERT_EQ(RaceView::hudBannerX.get(), 320);
    auto* menuFont = static_cast<ASprite*>(LifecycleStatics::fonts->get(RaceView::hudBannerFont));
    ASSERT_NE(menuFont, nullptr);
    const int32_t textBottom = RaceView::hudBannerY + menuFont->getFontHeight() + menuFont->getLineSpacing() + menuFont->getFontHeight();
    for (int32_t f = 0; f < card->getFrameCount(); ++f) {
        clear();
        card->paintFrame(GameState::currentGraphics, f, LoadStatics::anim25->x, LoadStatics::anim25->y, 0, 0, 0);
        for (int32_t x : { 160, 320, 480 }) {
            EXPECT_EQ(paintedIn(x, RaceView::hudBannerY, x + 1, textBottom), textBottom - RaceView::hudBannerY)
                << "frame " << f << ": the card behind the two lines of text at x " << x << ", y " << RaceView::hudBannerY.get() << " .. " << textBottom;
        }
    }

    clear();
    const int32_t openFrame = card->getFrameCount() - 1;
    card->paintFrame(GameState::currentGraphics, openFrame, LoadStatics::anim25->x, LoadStatics::anim25->y, 0, 0, 0);
    EXPECT_GT(paintedIn(0, 0, 640, 480), 0);
    // Nothing over the rider: on the ground it stands from y 300 down, and off the first track's
    // kickers its helmet rises to about y 234, below the card's second line of text.
    EXPECT_EQ(paintedIn(kRiderLeft, 225, kRiderRight, 480), 0) << "over the rider";
    EXPECT_EQ(paintedIn(left, top, right, bottom), 0) << "over the score at " << left << "," << top << " .. " << right << "," << bottom;
    auto* controls = static_cast<ASprite*>(LifecycleStatics::sprites->get(kControls));
    for (int32_t layout : { 32, 33, 34 }) {
        IntArray* markers = ASprite::getFrameMarkers(controls, layout, nullptr, 0, -1);
        ASSERT_NE(markers, nullptr);
        for (int32_t i = 2; i + 1 < markers->count(); i += 2) {
            const int32_t x = markers->get(i), y = markers->get(i + 1);
            EXPECT_EQ(paintedIn(std::max(x - 30, 0), std::max(y - 30, 0), std::min(x + 30, 640), std::min(y + 30, 480)), 0)
                << "over the control at " << x << "," << y << " of layout " << layout;
        }
    }
}
