// The sprites of the game's slots as the core's states use them: a slot's object taken as a
// sprite and painted on GameState::currentGraphics, its frame queries, a font's palette with its text
// colours, the shared scratch block, and the logged fallbacks for an empty slot or an object that
// is not a sprite.

#include "game/sprites/SpriteBlocks.h"
#include "tests/game/SpriteFixture.h"

#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PlayerColor.h"
#include "game/sprites/GameText.h"
#include "game/base/GameState.h"
#include "game/sprites/ASprite.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"

using namespace tools::sprite;

namespace {

constexpr uint32_t kBoxColour = 0xFFFF0000;
constexpr int32_t kFontSlot = 2;

// Frame 0: a 2 x 2 box at its origin and two marker points, (1, 2) and (7, 8); animation 0
// shows frame 0. Two palettes, so a font can switch between them.
Sprite markedBox()
{
    Sprite d;
    Module marker { ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    Module box { ModuleKind::FillRect, 2, 2, kBoxColour, {}, {}, {} };
    d.modules = { marker, box };
    d.frames.push_back({ { { 1, 0, 0, 0 }, { 0, 1, 2, 0 }, { 0, 7, 8, 0 } }, {} });
    d.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
    d.palettes = { { 0xFF101010 }, { 0xFF202020 } };
    return d;
}

}

class SpriteSlotTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_sprite = load(markedBox());
        ASSERT_TRUE(m_sprite && m_sprite->isLoaded());
        javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(20, 20);
        ASSERT_NE(image, nullptr);
        keptSprites->set(keptCount++, image);
        m_image = image;
        GameState::currentGraphics = image->getGraphics();
        LifecycleStatics::fonts = ObjectArray::create(7);
        LifecycleStatics::fonts->set(kFontSlot, m_sprite);
        m_log = std::make_unique<tolv::LogCapture>();
    }

    void TearDown() override
    {
        m_log.reset();
        GameState::currentGraphics = nullptr;
        LifecycleStatics::fonts = nullptr;
        SpriteTest::TearDown();
    }

    int32_t pixel(int32_t x, int32_t y) { return pixelsOf(m_image)[static_cast<size_t>(y * 20 + x)]; }

    ASprite* m_sprite = nullptr;
    javax_microedition_lcdui_Image* m_image = nullptr;
    std::unique_ptr<tolv::LogCapture> m_log;
};

TEST_F(SpriteSlotTest, ASlotsSpriteIsPaintedAndQueriedAndTheScratchBlockIsShared)
{
    int32_t background = pixel(0, 0);
    ASprite* sprite = ASprite::fromSlot(m_sprite);
    ASSERT_EQ(sprite, m_sprite);
    sprite->paintFrame(GameState::currentGraphics, 0, 3, 4, 0, 0, 0);
    EXPECT_EQ(pixel(3, 4), screen(kBoxColour));
    EXPECT_EQ(pixel(4, 5), screen(kBoxColour));
    EXPECT_EQ(pixel(5, 4), background);
    sprite->paintAnimFrame(GameState::currentGraphics, 0, 0, 10, 12, 0, 0, 0);
    EXPECT_EQ(pixel(11, 13), screen(kBoxColour));
    EXPECT_EQ(sprite->getAFrameCount(0), 1);
    EXPECT_EQ(ints(ASprite::getFrameMarkers(sprite, 0, nullptr, 0, -1)), (std::vector<int32_t> { 1, 2, 7, 8 }));

    IntArray* scratch = IntArray::create(65025);
    SpriteBlocks::shareScratchBuffer(scratch);
    EXPECT_EQ(static_cast<IntArray*>(ASprite::decodeBuffer), scratch);
    EXPECT_EQ(static_cast<IntArray*>(SpriteBlocks::scratchPixels), scratch) << "the race's texture and spans use the same block";

    EXPECT_FALSE(m_log->contains("NullPointer")) << m_log->text();
    EXPECT_FALSE(m_log->contains("check cast")) << m_log->text();
}

TEST_F(SpriteSlotTest, AFontPaletteSelectsItsTextColours)
{
    GameText::selectFontPalette(kFontSlot, 1);
    EXPECT_EQ(m_sprite->getCurrentPalette(), 1);
    // Font 2's colours come from the second pair of tables, at the font's palette.
    EXPECT_EQ(PlayerColor::primary, PlayerColor::primaryB->get(1));
    EXPECT_EQ(PlayerColor::secondary, PlayerColor::secondaryB->get(1));
    // A palette the font lacks keeps the one it has, and its colours.
    GameText::selectFontPalette(kFontSlot, 5);
    EXPECT_EQ(m_sprite->getCurrentPalette(), 1);
    EXPECT_EQ(PlayerColor::primary, PlayerColor::primaryB->get(1));
    GameText::selectFontPalette(kFontSlot, 0);
    EXPECT_EQ(PlayerColor::primary, PlayerColor::primaryB->get(0));
}

TEST_F(SpriteSlotTest, AnEmptySlotOrAnotherObjectIsLoggedAndSkipped)
{
    Object* notASprite = IntArray::create(4);
    keptSprites->set(keptCount++, notASprite);
    struct Case {
        const char* name;
        Object* object;
        const char* logged;
    };
    const Case cases[] = {
        { "empty slot", nullptr, "NullPointer" },
        { "not a sprite", notASprite, "check cast" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log->clear();
        EXPECT_EQ(ASprite::fromSlot(c.object), nullptr);
        EXPECT_TRUE(m_log->contains(c.logged)) << m_log->text();
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
    // A font slot that is empty, another object in a font slot, and a font table that is missing.
    m_log->clear();
    GameText::selectFontPalette(kFontSlot + 1, 0);
    EXPECT_TRUE(m_log->contains("NullPointer"));
    LifecycleStatics::fonts->set(kFontSlot + 1, notASprite);
    m_log->clear();
    GameText::selectFontPalette(kFontSlot + 1, 0);
    EXPECT_TRUE(m_log->contains("check cast"));
    LifecycleStatics::fonts = nullptr;
    m_log->clear();
    GameText::selectFontPalette(kFontSlot, 1);
    EXPECT_TRUE(m_log->contains("NullPointer"));
    EXPECT_EQ(m_sprite->getCurrentPalette(), 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
