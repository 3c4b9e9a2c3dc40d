// The player's rider as the entity painter draws it: the hit effect of an object the rider ran
// into, on the side of that object, and the rider mirrored when it faces left.

#include "game/base/LifecycleStatics.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/cEntity.h"
#include "game/render/EntityPainting.h"
#include "tests/game/render/RenderFixture.h"

#include "platform/lcdui/PixelFormat.h"

#include <array>

using render_test::Element;

class RiderPaintingTest : public RenderTest {
protected:
    static constexpr uint32_t kBody = 0xFFD02020u;
    static constexpr uint32_t kMark = 0xFFF0E020u;
    static constexpr uint32_t kEffect = 0xFF20C040u;

    static tools::sprite::Module block(int32_t w, int32_t h, uint32_t argb)
    {
        tools::sprite::Module m;
        m.kind = tools::sprite::ModuleKind::FillRect;
        m.width = w;
        m.height = h;
        m.colour = argb;
        return m;
    }

    // A sprite of one animation of one frame made of the blocks given, each at its offset from
    // the frame's origin.
    static ASprite* blockSprite(const std::vector<std::pair<tools::sprite::Module, std::array<int32_t, 2>>>& blocks)
    {
        tools::sprite::Sprite d;
        tools::sprite::Frame frame;
        for (size_t i = 0; i < blocks.size(); ++i) {
            d.modules.push_back(blocks[i].first);
            frame.parts.push_back({ static_cast<int32_t>(i), blocks[i].second[0], blocks[i].second[1], 0 });
        }
        d.frames.push_back(frame);
        d.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
        d.palettes = { { 0xFF000000u }, { 0xFF000000u } };
        ASprite* s = ASprite::create();
        s->load(game_test::byteArray(tools::sprite::writeSprite(d)), 0, 0xFFFFFF, 1);
        return s;
    }

    void SetUp() override
    {
        RenderTest::SetUp();
        LifecycleStatics::sprites = ObjectArray::create(40);
        // The rider: a body 24 wide standing on its point, with a mark on its right-hand side.
        cEntity::riderSprite = blockSprite({ { block(24, 60, kBody), { -12, -60 } }, { block(6, 6, kMark), { 4, -54 } } });
        // Hit effect 7: a block 10 x 10 below the point it is drawn at, centred on it.
        LifecycleStatics::sprites->set(7, blockSprite({ { block(10, 10, kEffect), { -5, 0 } } }));
        BuildDef::resetHistory();
    }

    // The player at (320, 300) on the screen, on segment 5 at `lateral`, with the demo rider's
    // parameters (half-width 24), showing animation 0 without an effect animation of its own.
    cEntity* placePlayer(int32_t lateral)
    {
        cEntity* p = makePlayer(5, 100, lateral);
        p->params = shortArray({ 2048, 0, 4000, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 200, 0, 0 });
        p->prevSegment = 4;
        p->visibleRow = 2;
        p->speed = 40000;
        p->anim = 0;
        p->frame = 0;
        p->effectAnim = -1;
        // Fallen into a gap: drawn without the board sprite, which this fixture has none of.
        p->gapFall = true;
        p->screenX = 320;
        p->screenY = 300;
        return p;
    }

    void clearScreen()
    {
        GameState::currentGraphics->setClip(0, 0, 640, 480);
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
    }

    // {left, top, right, bottom} of the colour on the screen; left > right when it is absent.
    std::array<int32_t, 4> boundsOf(uint32_t argb)
    {
        const int32_t want = static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(argb & 0xFFFFFF)) & 0xFFFFFF);
        IntArray* px = IntArray::create(640 * 480);
        backBuffer->getRGB(px, 0, 640, 0, 0, 640, 480);
        std::array<int32_t, 4> b { 640, 480, -1, -1 };
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                if ((px->get(y * 640 + x) & 0xFFFFFF) != want)
                    continue;
                b = { std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y) };
            }
        }
        return b;
    }
};

TEST_F(RiderPaintingTest, TheHitEffectIsDrawnOnTheSideOfTheObjectHit)
{
    // An object 100 wide with hit effect 7 (animation 0) on segment 5, met by the rider at
    // lateral -10: the effect stands (x - lateral) x focal length / 300 from the rider on the
    // screen, with the focal length 160.
    struct Case {
        int32_t objectX;
        int32_t offset;
    };
    const Case cases[] = { { 30, 40 * 160 / 300 }, { -70, -60 * 160 / 300 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectX);
        render_test::TrackBuilder track(40);
        track.elements[5] = { Element { 0x1000 | 0 } };
        track.install();
        TrackTables::placementX = intArray({ c.objectX });
        TrackTables::placementKind = intArray({ 1 });
        TrackTables::objectKindWidth = intArray({ 0, 100 });
        TrackTables::objectKindEffect = intArray({ 0, 2 });
        TrackTables::objectKindHitEffect = intArray({ 0, 0, 7, 0 });
        cEntity::hitEffectTime = 0;
        cEntity* p = placePlayer(-10);
        p->trackInteract();
        ASSERT_EQ(cEntity::hitEffectTime, Entity::time400ms);
        ASSERT_EQ(cEntity::hitEffectOffsetX, c.offset);

        clearScreen();
        EntityPainting::paint(p);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_EQ(boundsOf(kEffect), (std::array<int32_t, 4> { 320 + c.offset - 5, 300, 320 + c.offset + 4, 309 }));
        EXPECT_EQ(boundsOf(kBody), (std::array<int32_t, 4> { 308, 240, 331, 299 })) << "the rider over it";
    }
}

TEST_F(RiderPaintingTest, ARiderFacingLeftIsDrawnMirroredAboutItsPoint)
{
    cEntity* p = placePlayer(0);
    cEntity::hitEffectTime = 0;
    std::array<std::array<int32_t, 4>, 2> mark {};
    for (const bool left : { false, true }) {
        p->facingLeft = left;
        clearScreen();
        EntityPainting::paint(p);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        mark[left] = boundsOf(kMark);
        EXPECT_EQ(boundsOf(kBody), (std::array<int32_t, 4> { 308, 240, 331, 299 })) << left;
    }
    // Facing right the mark covers x 324..329 (4..9 right of the point); mirrored, columns 4..9
    // become -10..-5.
    EXPECT_EQ(mark[0], (std::array<int32_t, 4> { 324, 246, 329, 251 }));
    EXPECT_EQ(mark[1], (std::array<int32_t, 4> { 310, 246, 315, 251 }));
}
