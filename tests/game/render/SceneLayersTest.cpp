// The scene's outer layers: terrain fog and colours, the sky's wrapping copies, weather slots and
// spawns, spray sizes, colour blends, screen-shake offsets, the balance warning, the touch
// controls' marker checks, entity painting, the HUD's texts, fly-in, medal gauge and its guards,
// no allocation in a race frame, and a golden race frame with weather and HUD.
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/*.png (look at them before committing).

#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/RaceStates.h"
#include "game/base/SoundSettings.h"
#include "game/machine/StateMachine.h"
#include "game/base/TouchInput.h"
#include "game/data/LoadStatics.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/render/EntityPainting.h"
#include "game/render/ForkProjection.h"
#include "game/render/Particles.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/SkyTerrain.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/NumberFormat.h"
#include "platform/lcdui/Graphics.h"
#include "game/render/HudText.h"
#include "game/base/GameState.h"
#include "game/base/CoreMaths.h"
#include "game/race/RaceView.h"
#include "game/race/Spray.h"
#include "game/race/TouchControls.h"
#include "tests/game/ManagedArrays.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/SpriteWriter.h"

#include "platform/lcdui/PixelFormat.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

#include <algorithm>
#include <vector>

using namespace tools::sprite;

namespace {

// A solid w x h rectangle module of one ARGB colour. Every test sprite here is built from these,
// so a colour read back from the screen names the module that painted it.
Module box(int32_t w, int32_t h, uint32_t argb)
{
    Module m;
    m.kind = ModuleKind::FillRect;
    m.width = w;
    m.height = h;
    m.colour = argb;
    return m;
}

// A module of kind Marker with no size or colour. Frames place it only for its offset: the font
// reads those offsets as metrics and advances, and the touch controls read them as layout points.
Module marker()
{
    Module m;
    m.kind = ModuleKind::Marker;
    return m;
}

// The glyphs of the HUD's texts, each a 5 x 7 block of its own colour with a 6-pixel advance.
constexpr char16_t kGlyphChars[] = u"0123456789:./x +ABCDEFGH";
// sizeof counts the literal's terminating null, hence the minus one. Ten digits, six punctuation
// marks and the space, and eight letters make 24 glyphs, drawn by font frames 2..25.
constexpr int32_t kGlyphCount = sizeof(kGlyphChars) / sizeof(char16_t) - 1;

// A colour as the RGB565 back buffer gives it back.
int32_t screen(uint32_t rgb) { return static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(rgb)) & 0xFFFFFF); }

// Red rises by 8 and green falls by 6 per glyph, with blue fixed at 0x40, so k = 0 gives 0x30F040
// and k = 23 gives 0xE86640. Red starts at 0x30, a multiple of 8, and steps by 8, so each glyph
// keeps its own 5-bit red in the RGB565 back buffer and glyphAt can tell all 24 apart.
uint32_t glyphColour(int32_t k) { return 0xFF000000u | uint32_t(0x30 + k * 8) << 16 | uint32_t(0xF0 - k * 6) << 8 | 0x40u; }

}

// Adds what the HUD and overlay painters read to the race-renderer runtime: sprite and font
// tables, the string pool's separators and a frame tick. Loaded sprites are kept reachable in
// kept.
class SceneLayersTest : public RenderTest {
protected:
    // Runs per test. kept is made anew and keptCount reset, so its 64 slots count from zero each
    // time. The sprite table has 40 slots and the font table 8, which covers sprite slots 5 and 7
    // and font slots 1, 2 and 6 used below.
    void SetUp() override
    {
        RenderTest::SetUp();
        kept = ObjectArray::create(64);
        keptCount = 0;
        LifecycleStatics::sprites = ObjectArray::create(40);
        LifecycleStatics::fonts = ObjectArray::create(8);
        // (50 << 12) / 1000 is 204: a 50 ms frame scaled by 4096 and truncated.
        GameState::frameTick = (50 << 12) / 1000;
        // The pool strings the number and text formatting looks up by constant index: group,
        // counter, pack, list, minute and trick-name separators, the minus and multiplier signs,
        // the zero digit and the empty text.
        const std::pair<int32_t, std::u16string_view> constants[] = {
            { tolv::sc::kEmptyText, u"" },          { tolv::sc::kZeroDigit, u"0" },
            { tolv::sc::kGroupSpace, u" " },        { tolv::sc::kCounterSeparator, u"/" },
            { tolv::sc::kSubPackSeparator, u"." },  { tolv::sc::kListSeparator, u"," },
            { tolv::sc::kMinusSign, u"-" },         { tolv::sc::kMultiplierSign, u"x" },
            { tolv::sc::kTrickNameSeparator, u"+" }, { tolv::sc::kMinuteSeparator, u":" },
        };
        // Each text becomes a runtime String with its collectable flag cleared and is set into
        // StaticClass's pool at its constant's index, where the formatting code finds it.
        for (const auto& [n, text] : constants) {
            String* value = tolv::newString(text);
            value->collectable = 0;
            StaticClass::pool()->set(n, value);
        }
    }

    // The sprite is stored in kept before load runs, so it is already held while load allocates
    // its data. A test may load at most 64 sprites, the size of kept.
    ASprite* loadSprite(const Sprite& d)
    {
        ASprite* s = ASprite::create();
        kept->set(keptCount++, s);
        s->load(game_test::byteArray(writeSprite(d)), 0, 0xFFFFFF, 1);
        return s;
    }

    // A font of kGlyphChars: frame 0 the metrics (top 0, height 7, next line 9), frame 1 the
    // fallback, frame 2 + k the glyph of kGlyphChars[k].
    ASprite* makeFont()
    {
        // Module 0 is the marker and module 1 + k is the 5 x 7 box of glyph k, so glyph frame 2 +
        // k below draws module 1 + k.
        Sprite d;
        d.modules.push_back(marker());
        for (int32_t k = 0; k < kGlyphCount; ++k)
            d.modules.push_back(box(5, 7, glyphColour(k)));
        // Frame 0 places three markers at y 0, 7 and 9, the metrics the comment above names. Frame
        // 1 is only a marker at x 6: an advance with nothing drawn.
        d.frames.push_back({ { { 0, 0, 0, 0 }, { 0, 0, 7, 0 }, { 0, 0, 9, 0 } }, {} });
        d.frames.push_back({ { { 0, 6, 0, 0 } }, {} });
        // Each glyph frame pairs a marker at x 6, its 6-pixel advance, with its box at the origin.
        // Successive glyphs therefore stand 6 apart with one empty column between them, the
        // spacing textAt steps by.
        for (int32_t k = 0; k < kGlyphCount; ++k)
            d.frames.push_back({ { { 0, 6, 0, 0 }, { 1 + k, 0, 0, 0 } }, {} });
        d.palettes = { { 0xFF000000u }, { 0xFF000000u }, { 0xFF000000u }, { 0xFF000000u }, { 0xFF000000u }, { 0xFF000000u } };
        ASprite* font = loadSprite(d);
        std::vector<CharMapping> map;
        for (int32_t k = 0; k < kGlyphCount; ++k)
            map.push_back({ kGlyphChars[k], 2 + k });
        // The character-to-frame mapping is built by buildCharMap, with its first argument 4 as it
        // stands, then copied element by element into the ShortArray that setCharMap takes.
        std::vector<int32_t> m = buildCharMap(4, map);
        ShortArray* shorts = ShortArray::create(static_cast<int32_t>(m.size()));
        for (size_t i = 0; i < m.size(); ++i)
            shorts->set(static_cast<int32_t>(i), static_cast<int16_t>(m[i]));
        font->setCharMap(shorts);
        return font;
    }

    void installFonts()
    {
        ASprite* font = makeFont();
        // One font object fills slots 1, 2 and 6, so any HUD text drawn from one of those slots
        // uses the same coloured glyphs.
        for (int32_t slot : { 1, 2, 6 })
            LifecycleStatics::fonts->set(slot, font);
    }

    int32_t pixel(int32_t x, int32_t y)
    {
        // A fresh one-element array is read per call with scan length 1. The alpha byte is masked
        // off so results compare with plain RGB values.
        IntArray* px = IntArray::create(1);
        backBuffer->getRGB(px, 0, 1, x, y, 1, 1);
        return px->get(0) & 0xFFFFFF;
    }

    // The glyph whose colour is at (x, y), or -1.
    int32_t glyphAt(int32_t x, int32_t y)
    {
        // The screen colour is compared with each glyph colour after the same RGB565 round trip,
        // because the back buffer returns the quantised colour, not the one written.
        const int32_t c = pixel(x, y);
        for (int32_t k = 0; k < kGlyphCount; ++k)
            if (screen(glyphColour(k)) == c)
                return k;
        return -1;
    }

    // The text drawn along the row y from x on: one glyph every 6 pixels until no glyph.
    std::u16string textAt(int32_t x, int32_t y)
    {
        std::u16string out;
        // Starts at a glyph's left column and moves by the font's 6-pixel advance. It stops at the
        // first column whose colour is no glyph's, so the empty space after the last glyph ends
        // the text. The space glyph has its own colour and is read as a space.
        for (int32_t k; (k = glyphAt(x, y)) >= 0; x += 6)
            out.push_back(kGlyphChars[k]);
        return out;
    }

    // A flat strip of visible rows 0..14 stepping up the screen.
    void flatRows(int32_t leftSide = 0, int32_t rightSide = 0)
    {
        // Rows are centred on x 320 and narrow with distance. Row 0 spans 160..480 at y 470 with
        // scale 4096, and row 14 spans 300..340 at y 330 with scale 1296. Only entries 0..14 of
        // each table are written.
        for (int32_t r = 0; r <= 14; ++r) {
            RenderStatics::rowSegment->set(r, r);
            RenderStatics::rowScreenX->set(r, 300 - 10 * (14 - r));
            RenderStatics::rowScreenWidth->set(r, 40 + 20 * (14 - r));
            RenderStatics::rowScreenY->set(r, 470 - 10 * r);
            RenderStatics::rowScale->set(r, 4096 - 200 * r);
            RenderStatics::rowLeftSide->set(r, leftSide);
            RenderStatics::rowRightSide->set(r, rightSide);
        }
    }

    // Shared by every test of the class, which is why SetUp replaces the array and resets the
    // count each time.
    static inline tolv::Static<ObjectArray*> kept;
    static inline int32_t keptCount = 0;
};

TEST_F(SceneLayersTest, TerrainFogsTwoPercentPerRowAndVariantsShareOneColour)
{
    flatRows();
    // Twenty zero flags cover segments 0..14, the ones flatRows names. Variant 0 takes the surface
    // pair, left 0x204060 and right 0x604020. Variant 2 takes the terrain colour at index 2,
    // 0x808080, on both sides.
    TrackTables::segmentFlags = IntArray::create(20);
    TrackTables::surfaceColours = ObjectArray::create(1);
    TrackTables::surfaceColours->set(0, intArray({ 0x204060, 0x604020 }));
    GameTables::terrainColours = intArray({ 0, 0, 0x808080, 0 });
    // Two percent per row puts row 11 at 22 percent toward white. 0x20 becomes 32 + 223 x 22 / 100
    // = 81 = 0x51, giving 0x516A82, and 0x80 becomes 128 + 127 x 22 / 100 = 155 = 0x9B.
    struct Case {
        int32_t variant, row;
        int32_t left, right;
    } cases[] = {
        { 0, 11, 0x516A82, 0x826A51 }, // 22 percent toward white
        { 0, 0, 0x204060, 0x604020 },  // no fog
        { 2, 0, 0x808080, 0x808080 },  // variant colour on both sides
        { 2, 11, 0x9B9B9B, 0x9B9B9B },
    };
    for (const Case& c : cases) {
        SceneSelection::trackVariant = c.variant;
        // A fresh recorder per case, so rec.calls holds only this drawTerrain call's primitives.
        RecordingGraphics rec;
        SkyTerrain::drawTerrain(true);
        // Flat rows: the left side's rectangle starts at the screen edge, the right one at the
        // track's right edge of the far row.
        std::vector<int32_t> lefts, rights;
        for (size_t i = 1; i < rec.calls.size(); ++i) {
            const RecordedCall& call = rec.calls[i];
            // A rectangle's colour is the setColor recorded just before it, and a fillRect without
            // one is skipped. A rectangle starting at x 0 counts as the left side and any other as
            // the right.
            if (call.op != "fillRect" || rec.calls[i - 1].op != "setColor")
                continue;
            (call.args[0] == 0 ? lefts : rights).push_back(rec.calls[i - 1].args[0]);
        }
        // There are twelve rectangles per side, drawn far row first, so row r is entry 11 - r: row
        // 11 comes first and row 0 last.
        ASSERT_EQ(lefts.size(), 12u);
        ASSERT_EQ(rights.size(), 12u);
        EXPECT_EQ(lefts[11 - c.row], c.left) << "variant " << c.variant << " row " << c.row;
        EXPECT_EQ(rights[11 - c.row], c.right) << "variant " << c.variant << " row " << c.row;
    }
}

TEST_F(SceneLayersTest, BesideAForkTheTerrainRectanglesAreCutAtTheBranch)
{
    // The terrain's side rectangles drawn whole, then beside a fork whose second branch starts at
    // x = 400 (the main branch's right edge on row 8): the clip there keeps the terrain off the
    // branch, each rectangle that reaches across is drawn as its part left of 400 and one that
    // starts at 400 not at all.
    flatRows();
    TrackTables::segmentFlags = IntArray::create(20);
    TrackTables::surfaceColours = ObjectArray::create(1);
    TrackTables::surfaceColours->set(0, intArray({ 0x204060, 0x604020 }));
    GameTables::terrainColours = intArray({ 0, 0, 0x808080, 0 });
    SceneSelection::trackVariant = 0;
    TrackTables::trackForks = intArray({ -1 });
    TrackTables::trackJoins = intArray({ 0, 0, 100 });
    // The upper half of rowScreenX, from index kVisibleRows + 1, is set to 0 up to k = 8 and to
    // 1000 beyond. Row 8 of flatRows has x 240 and width 160, so its right edge is 400, the
    // kBranch below.
    for (int32_t k = 0; k <= RenderStatics::kVisibleRows; ++k)
        RenderStatics::rowScreenX->set(RenderStatics::kVisibleRows + k + 1, k > 8 ? 1000 : 0);
    // Each call records under its own recorder, which clears the probe when the lambda returns. It
    // keeps only the fillRect arguments: x, y, width, height.
    auto fills = [] {
        RecordingGraphics rec;
        SkyTerrain::drawTerrain(true);
        std::vector<std::vector<int32_t>> out;
        for (const RecordedCall& c : rec.of("fillRect"))
            out.push_back(c.args);
        return out;
    };
    // With no second pass pending the rectangles come out whole. They are the reference the
    // clipped list is built from.
    ForkProjection::secondPassPending = 0;
    const std::vector<std::vector<int32_t>> whole = fills();
    constexpr int32_t kBranch = 400;
    std::vector<std::vector<int32_t>> expected;
    bool cut = false, left = false;
    // The expected clipped list: a rectangle starting at or past 400 is dropped, and one reaching
    // past 400 keeps width 400 - x, so one at x 340 of width 140 keeps 60. All others pass
    // unchanged through the min.
    for (const std::vector<int32_t>& r : whole) {
        if (r[0] >= kBranch) {
            left = true;
            continue;
        }
        cut = cut || r[0] + r[2] > kBranch;
        expected.push_back({ r[0], r[1], std::min(r[2], kBranch - r[0]), r[3] });
    }
    // Unless at least one rectangle is cut and one dropped, the comparison below would not
    // exercise the clip.
    ASSERT_TRUE(cut && left) << "no rectangle reaches across the branch's edge, or none starts on it";
    ForkProjection::secondPassPending = 1;
    EXPECT_EQ(fills(), expected);
    // ForkProjection's flag is static, so it is put back to 0 for the tests after this one.
    ForkProjection::secondPassPending = 0;
}

TEST_F(SceneLayersTest, ZoneRowsHaveNoShouldersAndDropsFillToTheCentre)
{
    flatRows(-3, -3);
    std::vector<int32_t> flags(20, 0);
    // Segments 4 and 5 carry the zone bit, and 5 also the 0x8000 bit, taken as they stand. Every
    // other segment has no flags.
    flags[4] = 0x4000;
    flags[5] = 0x4000 | 0x8000;
    TrackTables::segmentFlags = intArray(flags);
    TrackTables::trackBorderWidth = 200;
    SceneSelection::trackVariant = 0;
    RecordingGraphics rec;
    SkyTerrain::drawTerrain(true);
    // drawTerrain sets lastSafeSegment from the flagged rows, to 5 here.
    EXPECT_EQ(RaceStatics::lastSafeSegment, 5);
    // Rows 4 and 5 (zone) fill their drops with rectangles to x = 320 on both sides.
    int32_t toCentre = 0, fromCentre = 0;
    // A width of 320 from x 0 ends at the centre, and a width of 320 from x 320 ends at the right
    // edge. There is one of each per zone row, and there are two zone rows.
    for (const RecordedCall& c : rec.of("fillRect")) {
        toCentre += c.args[0] == 0 && c.args[2] == 320;
        fromCentre += c.args[0] == 320 && c.args[2] == 320;
    }
    EXPECT_EQ(toCentre, 2);
    EXPECT_EQ(fromCentre, 2);
}

TEST_F(SceneLayersTest, SkyCopiesFollowTheScrollAndAMissingPanoramaDrawsColoursOnly)
{
    // A 700-wide panorama with a red mark at x 100..109; the second half's offset makes the
    // frame's rectangle a wide one.
    Sprite d;
    // Modules 100, 10 and 295 wide are placed at x 0, 100, 110 and 405. The last part ends at 405
    // + 295 = 700, the width initSkyBand measures. skyScroll centres the panorama: 320 - 700 / 2 =
    // -30.
    d.modules = { box(100, 20, 0xFF3060C0), box(10, 20, 0xFFFF0000), box(295, 20, 0xFF3060C0) };
    d.frames.push_back({ { { 0, 0, 0, 0 }, { 1, 100, 0, 0 }, { 2, 110, 0, 0 }, { 2, 405, 0, 0 } }, {} });
    SceneLayerStatics::skySprite = loadSprite(d);
    SkyTerrain::initSkyBand();
    EXPECT_EQ(SceneLayerStatics::skyWidth, 700);
    EXPECT_EQ(SceneLayerStatics::skyScroll, 320 - 350);
    // Row 14's clip width spans the screen and the track's top is set to y 400, well below row 65,
    // where the pixels are sampled.
    RenderStatics::rowClipWidth->set(14, 640);
    RaceView::trackTopY = 400;
    RaceTiming::skyModuleHeight = 20;
    RaceTiming::farBandY = 50;
    // The mark sits 100 into each copy, so a copy at x shows it from x + 100, and copies repeat
    // every 700. At scroll 100 the copy at -600 has its mark at -500, off screen.
    struct Case {
        int32_t scroll;
        std::vector<int32_t> marks; // where the red mark of a painted copy starts
    } cases[] = {
        { -10, { 90 } }, // x = 690: only the copy one width to the left, at -10
        { 100, { 200 } }, // copies at -600 and 100
        { 0, { 100 } },
        { 650, { 50 } }, // x = 650: the copy at -50 only
    };
    for (const Case& c : cases) {
        SceneLayerStatics::skyScroll = c.scroll;
        javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        SkyTerrain::paintSkyBand();
        std::vector<int32_t> marks;
        int32_t uncovered = 0;
        // Each run of red on row 65 is recorded at its first column. A pixel that is neither red
        // nor the panorama's blue counts as uncovered, so a gap between copies fails the case.
        for (int32_t x = 0; x < 640; ++x) {
            if (pixel(x, 65) == 0xFF0000 && (x == 0 || pixel(x - 1, 65) != 0xFF0000))
                marks.push_back(x);
            uncovered += pixel(x, 65) != 0xFF0000 && pixel(x, 65) != screen(0x3060C0);
        }
        EXPECT_EQ(marks, c.marks) << "scroll " << c.scroll;
        EXPECT_EQ(uncovered, 0) << "scroll " << c.scroll;
    }
    // With no sprite, initSkyBand leaves skyWidth at 0 and paintSkyBand falls back to colour
    // fills.
    SceneLayerStatics::skySprite = nullptr;
    SkyTerrain::initSkyBand();
    RecordingGraphics rec;
    SkyTerrain::paintSkyBand();
    EXPECT_EQ(SceneLayerStatics::skyWidth, 0);
    EXPECT_EQ(rec.count("fillRect"), 2u) << "the sky and ground colours, no panorama";
}

TEST_F(SceneLayersTest, WeatherSlotsRowsAndSpawnRanges)
{
    // By the rule the note below works out, ((base + row) x 10) mod 135 + j: base 9 and row 3 give
    // 120 mod 135 = 120, and j = 0 adds nothing.
    Particles::weatherRowBase = 9;
    EXPECT_EQ(Particles::weatherSlot(3, 0), 120);
    Particles::weatherRowBase = 0;
    EXPECT_EQ(Particles::weatherSlot(0, 6), 6);
    Particles::weatherRowBase = 5;
    EXPECT_EQ(Particles::weatherSlot(9, 14), 5 + 14); // (14 x 10) mod 135 = 5
    // Across bases 0..9 and rows 0..9 the sums run to 18. The largest (n x 10) mod 135 among them
    // is 130, at n = 13, and adding j = 14 gives 144, under 150.
    int32_t highest = 0;
    for (int32_t base = 0; base < 10; ++base) {
        Particles::weatherRowBase = base;
        for (int32_t r = 0; r < 10; ++r)
            highest = std::max(highest, Particles::weatherSlot(r, 14));
    }
    EXPECT_LT(highest, 150);

    // Mode 1 with four colour rows of three colours. The seeded generator makes every spawned
    // value repeatable.
    SceneSelection::weatherMode = 1;
    GameTables::weatherColours = ObjectArray::create(4);
    for (int32_t v = 0; v < 4; ++v)
        GameTables::weatherColours->set(v, intArray({ 0xFFFFFF, 0xE0E0F0, 0xC0C0D0 }));
    CoreMaths::effectsRandom = java_util_Random::create(7);
    Particles::allocParticles();
    // allocParticles gives this mode density 2 and seven slots per row. Each slot of ten rows by
    // seven is then checked for its ranges.
    EXPECT_EQ(Particles::weatherDensity, 2);
    EXPECT_EQ(Particles::weatherRowCount(), 7);
    for (int32_t r = 0; r < 10; ++r) {
        for (int32_t j = 0; j < 7; ++j) {
            const int32_t i = Particles::weatherSlot(r, j);
            EXPECT_GE(Particles::weatherX->get(i), -400);
            EXPECT_LT(Particles::weatherX->get(i), 400);
            EXPECT_GE(Particles::weatherY->get(i), 200);
            EXPECT_LT(Particles::weatherY->get(i), 1000);
            const int32_t drift = Particles::weatherDriftX->get(i);
            EXPECT_TRUE(drift == 1 || drift == 2 || drift == -1 || drift == -2) << drift;
            EXPECT_EQ(Particles::weatherFall->get(i), -1);
            EXPECT_TRUE(Particles::weatherColour->get(i) == 0 || Particles::weatherColour->get(i) == 1) << "never the last colour of the row";
        }
    }
    // Streaks.
    SceneSelection::weatherMode = 4;
    // Mode 4 streaks read the grey table instead of the colour rows, and always take colour index
    // 0. Only slot 3 is respawned here.
    GameTables::weatherGreys = intArray({ 0x808080, 0x909090 });
    Particles::spawnWeatherParticle(3);
    EXPECT_GE(Particles::weatherX->get(3), -800);
    EXPECT_LT(Particles::weatherX->get(3), 800);
    EXPECT_GE(Particles::weatherY->get(3), 700);
    EXPECT_LT(Particles::weatherY->get(3), 1400);
    EXPECT_TRUE(Particles::weatherDriftX->get(3) == -3 || Particles::weatherDriftX->get(3) == -2);
    EXPECT_GE(Particles::weatherFall->get(3), 20);
    EXPECT_LT(Particles::weatherFall->get(3), 25);
    EXPECT_EQ(Particles::weatherColour->get(3), 0);

    // A new camera segment turns the ring by one row.
    SceneSelection::weatherMode = 1;
    Particles::weatherRowBase = 0;
    Particles::weatherDensity = 2;
    Particles::weatherLastSegment = 3;
    RaceView::cameraSegment = 4;
    // paintWeather(false) sees camera segment 4 differ from the last segment 3. It advances the
    // ring's base by one and records 4, so the next call with the same segment would not turn it
    // again.
    Particles::paintWeather(false);
    EXPECT_EQ(Particles::weatherRowBase, 1);
    EXPECT_EQ(Particles::weatherLastSegment, 4);
}

TEST_F(SceneLayersTest, SprayShrinksAsItAgesAndANewOneReplacesIt)
{
    // The seed fixes the spray's random speed, so its range check below is repeatable.
    CoreMaths::effectsRandom = java_util_Random::create(3);
    Spray::initSprayArrays();
    GameState::gameState = GameState::kStateRace;
    RaceTiming::raceTimerActive = 0;
    // Two spawns into a single slot: the later replaces the earlier, so slot 0 holds x 300.
    Spray::spawnSpray(100, 200, 6, -2, false);
    Spray::spawnSpray(300, 250, 3, 1, false);
    EXPECT_EQ(Spray::sprayX->get(0), 300) << "the one slot is taken over";
    EXPECT_EQ(Spray::sprayY->get(0), 262);
    // Life is set to 6 so the ageing below counts from a known start, whatever spawnSpray chose.
    Spray::sprayLife->set(0, 6);
    std::vector<int32_t> sizes;
    // Each frame is painted under its own recorder, and the width of the first fillRect is the
    // spray's size, 0 when nothing is drawn. From life 6 the sizes fall 3, 2, 2, 1, 1, then none.
    for (int32_t frame = 0; frame < 8; ++frame) {
        RecordingGraphics rec;
        Particles::paintSpray();
        std::vector<RecordedCall> fills = rec.of("fillRect");
        sizes.push_back(fills.empty() ? 0 : fills[0].args[2]);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t> { 3, 2, 2, 1, 1, 0, 0, 0 }));
    EXPECT_FALSE(Spray::sprayActive->get(0)) << "out after its sixth step";
    // The speed is in 4096ths, so the range is 0.21 to 1.11 of a unit.
    const int32_t u = 4096;
    EXPECT_GE(Spray::spraySpeed->get(0), u * 21 / 100);
    EXPECT_LT(Spray::spraySpeed->get(0), u * 111 / 100);
}

TEST_F(SceneLayersTest, ColourBlends)
{
    // With percent set, blendColourPercent takes t in percent. Otherwise blendColour takes t in
    // 4096ths: 2048 is half, and 255 x 2048 / 4096 = 127.5 truncates to 0x7F.
    struct Case {
        bool percent;
        int32_t a, b, t, expected;
    } cases[] = {
        { false, 0x000000, 0xFFFFFF, 2048, 0x7F7F7F },
        { false, 0x102030, 0xFFFFFF, 0, 0x102030 },
        { false, 0x000000, 0xFFFFFF, 8192, 0xFFFFFF }, // above 255: 255
        { false, 0xFFFFFF, 0x000000, 8192, 0xFFFFFF }, // below 0: 255 as well
        { true, 0x204060, 0xFFFFFF, 22, 0x516A82 },
        { true, 0x204060, 0x000000, 50, 0x102030 },
    };
    for (const Case& c : cases) {
        const int32_t got = c.percent ? Particles::blendColourPercent(c.a, c.b, c.t) : Particles::blendColour(c.a, c.b, c.t);
        EXPECT_EQ(got, c.expected) << std::hex << c.a << " " << c.b << " " << std::dec << c.t;
    }
    EXPECT_EQ(SkyTerrain::lightenForRow(0x000000, 15), 0xFFFFFF);
    EXPECT_EQ(SkyTerrain::lightenForRow(0x3C3C3C, 5), 0x7D7D7D); // 60 + 195 x 5 / 15
}

TEST_F(SceneLayersTest, ShakeOffsetsAlternateAndFadeThenTheTranslationGoes)
{
    // A 400 ms shake of amplitude 10 on x only, stepped 40 ms at a time, so ten steps use it up.
    SoundSettings::shakeDuration = 400;
    SoundSettings::shakeTime = 400;
    SoundSettings::shakeStrength = 1;
    SoundSettings::shakeAmpX = 10;
    SoundSettings::shakeAmpY = 0;
    SoundSettings::shakeSign = 1;
    std::vector<int32_t> offsets;
    for (int32_t i = 0; i < 10; ++i) {
        RaceOverlays::updateScreenShake(40);
        offsets.push_back(RenderStatics::cameraOffsetX);
    }
    // The sign alternates each step and the size falls with the time left, reaching 0 on the tenth
    // step. The offset lives in cameraOffsetX, and the Graphics' translation stays 0.
    EXPECT_EQ(offsets, (std::vector<int32_t> { 10, -8, 7, -6, 5, -5, 3, -2, 1, 0 }));
    EXPECT_EQ(GameState::currentGraphics->getTranslateX(), 0);
    // A shake of no duration ends instead of dividing by zero.
    SoundSettings::shakeDuration = 0;
    SoundSettings::shakeTime = 100;
    RaceOverlays::updateScreenShake(40);
    EXPECT_EQ(SoundSettings::shakeTime, 0);
    EXPECT_EQ(RenderStatics::cameraOffsetX, 0);
}

TEST_F(SceneLayersTest, BalanceNeedleAndWarningAnimations)
{
    ASpriteInstance* warning = ASpriteInstance::create();
    // anim26 is the warning instance paintBalanceGauge updates. Its anim is set to -1 and its x to
    // 0 before each case, so any change shows the gauge set it.
    LoadStatics::anim26 = warning;
    struct Case {
        int32_t angle;
        int32_t anim; // -1: no warning shown
    } cases[] = { { 512, -1 }, { 550, 1 }, { 480, 0 }, { 540, -1 } };
    // 512 is upright. Leaning 32 toward 480 shows warning 0 and 38 toward 550 shows warning 1,
    // while 28 toward 540 shows none.
    for (const Case& c : cases) {
        warning->anim = -1;
        warning->x = 0;
        RaceStatics::balanceAngle = c.angle;
        RecordingGraphics rec;
        RaceOverlays::paintBalanceGauge();
        EXPECT_EQ(warning->anim, c.anim) << c.angle;
        EXPECT_EQ(warning->x, c.anim < 0 ? 0 : 320) << c.angle;
        if (c.angle == 512) {
            ASSERT_EQ(rec.count("fillTriangle"), 1u);
            // Upright, the needle's tip is at (320, 155), 50 above the pivot (320, 205) used
            // below, with the other two corners 7 to either side at y 141.
            EXPECT_EQ(rec.of("fillTriangle")[0].args, (std::vector<int32_t> { 320, 155, 313, 141, 327, 141 })) << "upright";
        }
    }
    // A quarter turn back lays the needle flat to the left of the pivot.
    EXPECT_EQ(RaceOverlays::rotateX(320, 155, -512, 320, 205), 270);
    // Angles run 512 to a quarter turn. Turning the tip back by -512 about the pivot moves it from
    // 50 above to 50 left, giving (270, 205).
    EXPECT_EQ(RaceOverlays::rotateY(320, 155, -512, 320, 205), 205);
    LoadStatics::anim26 = nullptr;
}

TEST_F(SceneLayersTest, TouchControlsUseTheLayoutMarkersAndSkipMissingPoints)
{
    // Sprite 7: frames 29..31 coloured boxes, frame 33 five marker points, frame 32 eight.
    Sprite d;
    // Module 0 is the marker and modules 1..4 are green, blue, red and yellow boxes. Every frame
    // starts as the green box, so frames other than 29..31 and 32..34 draw green.
    d.modules = { marker(), box(4, 4, 0xFF00FF00), box(4, 4, 0xFF0000FF), box(4, 4, 0xFFFF0000), box(4, 4, 0xFFFFFF00) };
    for (int32_t f = 0; f < 35; ++f)
        d.frames.push_back({ { { 1, 0, 0, 0 } }, {} });
    d.frames[29] = { { { 2, 0, 0, 0 } }, {} };
    d.frames[30] = { { { 3, 0, 0, 0 } }, {} };
    d.frames[31] = { { { 4, 0, 0, 0 } }, {} };
    // Points stand 20 apart on y 300. Markers are read as x, y pairs, so point p is elements 2p
    // and 2p + 1.
    d.frames[33] = { { { 0, 100, 300, 0 }, { 0, 120, 300, 0 }, { 0, 140, 300, 0 }, { 0, 160, 300, 0 }, { 0, 180, 300, 0 } }, {} };
    d.frames[32].parts.clear();
    for (int32_t k = 0; k < 8; ++k)
        d.frames[32].parts.push_back({ 0, 400 + 10 * k, 350, 0 });
    d.frames[34] = { { { 1, 0, 0, 0 } }, {} }; // no marker points at all
    LifecycleStatics::sprites->set(7, loadSprite(d));
    RaceStatics::balanceActive = 0;
    TouchInput::touchLayout = 0;
    // The high byte is the frame to draw and the low byte the marker element: (16 << 8) | 2 draws
    // frame 16, the green default, at point 1, (120, 300).
    TouchInput::touchHighlight = (16 << 8) | 2;
    RaceOverlays::paintTouchGroundControls();
    EXPECT_EQ(pixel(100, 300), 0xFFFF00) << "frame 31 at the first marker";
    EXPECT_EQ(pixel(120, 300), 0x00FF00) << "the highlight frame at marker element 2";
    // A highlight at or beyond the marker count draws nothing.
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    // Element 10 lies past the ten elements that five points give.
    TouchInput::touchHighlight = (16 << 8) | 10;
    RaceOverlays::paintTouchGroundControls();
    EXPECT_EQ(pixel(100, 300), 0xFFFF00);
    // Only the four pixels of frame 31's box at the first point remain on row 300.
    int32_t lit = 0;
    for (int32_t x = 0; x < 640; ++x)
        lit += pixel(x, 300) != 0;
    EXPECT_EQ(lit, 4);
    // The other layout has no points: nothing is drawn and nothing is read out of range.
    TouchInput::touchLayout = 1;
    RecordingGraphics rec;
    RaceOverlays::paintTouchGroundControls();
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    TouchInput::touchLayout = 0;

    // The air layout: only while airborne; its second control at points 14/15 unless hidden.
    cEntity* player = cEntity::create(0);
    RaceStatics::player = player;
    player->airborne = true;
    RaceView::airControlHidden = false;
    TouchInput::touchHighlight = 0;
    // The air layout uses frame 32's eight points along y 350. Point 0 is at 400, and elements 14
    // and 15 are point 7, at 400 + 70 = 470.
    RaceOverlays::paintTouchAirControls();
    EXPECT_EQ(pixel(400, 350), 0xFF0000) << "frame 30 at the first point";
    EXPECT_EQ(pixel(470, 350), 0x0000FF) << "frame 29 at elements 14 and 15";
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    RaceView::airControlHidden = true;
    RaceOverlays::paintTouchAirControls();
    EXPECT_EQ(pixel(470, 350), 0);
    RaceStatics::player = nullptr;
}

TEST_F(SceneLayersTest, AnAirControlHeldThroughALandingIsNotLitOnTheSnow)
{
    // Sprite 7: frame 32 (air) thirteen marker points along y = 100, frame 33 (ground) five
    // along y = 300, frame 25 the highlight of the air's '#' control (pair 11, element 22).
    Sprite d;
    d.modules = { marker(), box(4, 4, 0xFF00FF00), box(4, 4, 0xFF00FFFF) };
    for (int32_t f = 0; f < 35; ++f)
        d.frames.push_back({ { { 1, 0, 0, 0 } }, {} });
    d.frames[25] = { { { 2, 0, 0, 0 } }, {} };
    d.frames[32].parts.clear();
    for (int32_t k = 0; k < 13; ++k)
        d.frames[32].parts.push_back({ 0, 300 + 20 * k, 100, 0 });
    d.frames[33].parts.clear();
    for (int32_t k = 0; k < 5; ++k)
        d.frames[33].parts.push_back({ 0, 100 + 20 * k, 300, 0 });
    LifecycleStatics::sprites->set(7, loadSprite(d));
    // controlUnderPointer measures the pointer's distance to each point through the square-root
    // table, which is cleared again at the end.
    CoreMaths::sqrtTable = intArray(tools::sqrtTable(tools::kSqrtEntries));
    RaceStatics::balanceActive = 0;
    RaceView::airControlHidden = false;
    TouchInput::touchLayout = 0;
    cEntity* player = cEntity::create(0);
    RaceStatics::player = player;
    // The highlight frame's pixels on the whole screen, read a row at a time.
    auto litPixels = [&] {
        // A single 640-wide row array is reused for every row of the screen. The lambda counts
        // cyan, the colour of the highlight frame 25.
        IntArray* row = IntArray::create(640);
        int32_t lit = 0;
        for (int32_t y = 0; y < 480; ++y) {
            backBuffer->getRGB(row, 0, 640, 0, y, 640, 1);
            for (int32_t x = 0; x < 640; ++x)
                lit += (row->get(x) & 0xFFFFFF) == 0x00FFFF;
        }
        return lit;
    };
    auto clearScreen = [] {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
    };

    // In the air the stylus holds '#' and the air frame draws it lit.
    player->airborne = true;
    // Point 11 of the air layout is at x 300 + 220 = 520, y 100.
    TouchInput::pointerX = 300 + 20 * 11;
    TouchInput::pointerY = 100;
    TouchInput::pointerPressedFlag = 1;
    ASSERT_EQ(TouchControls::controlUnderPointer(), '#');
    // 0x1916 draws frame 25 at element 22, the x of pair 11.
    ASSERT_EQ(TouchInput::touchHighlight, 0x1916);
    clearScreen();
    RaceOverlays::paintTouchAirControls();
    EXPECT_EQ(pixel(300 + 20 * 11, 100), 0x00FFFF);
    // Thirteen points give 26 elements.
    ASSERT_EQ(TouchInput::touchMarkers->count(), 26);

    // Landed with the stylus still down: no ground control is under it, so the highlight stays,
    // but the ground layout has five points and a highlight past them draws nothing.
    player->airborne = false;
    // On the ground no control lies under (520, 100), so -1 is returned and the highlight keeps
    // 0x1916. Element 22 lies past the ground layout's ten, so nothing cyan is drawn.
    EXPECT_EQ(TouchControls::controlUnderPointer(), -1);
    clearScreen();
    RaceOverlays::paintTouchGroundControls();
    ASSERT_NE(TouchInput::touchMarkers.get(), nullptr);
    EXPECT_EQ(TouchInput::touchMarkers->count(), 10);
    EXPECT_EQ(litPixels(), 0);
    EXPECT_EQ(pixel(100, 300), 0x00FF00) << "the ground frame's control at its first point";

    // Back in the air, the air layout has its thirteen points again.
    player->airborne = true;
    EXPECT_EQ(TouchControls::controlUnderPointer(), '#');
    clearScreen();
    RaceOverlays::paintTouchAirControls();
    EXPECT_EQ(TouchInput::touchMarkers->count(), 26);
    EXPECT_EQ(pixel(300 + 20 * 11, 100), 0x00FFFF);
    // The pointer, player and table are reset so later tests see no press and no player.
    TouchInput::pointerPressedFlag = 0;
    RaceStatics::player = nullptr;
    CoreMaths::sqrtTable = nullptr;
}

TEST_F(SceneLayersTest, TouchControlsReachAsFarAsTheGamesSquareRootReads)
{
    // Frame 33 of sprite 7: pair 1 (the '8' control, radius 35) at (200, 200), pair 4 (the '4'
    // control, tested first) as far off as a frame offset goes.
    Sprite d;
    d.modules = { marker() };
    for (int32_t f = 0; f < 35; ++f)
        d.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    // Pair 4 sits at -32768 on both axes, the most negative value a frame offset takes. Its
    // squared distance from any screen point exceeds the 32-bit range.
    d.frames[33] = { { { 0, 0, 0, 0 }, { 0, 200, 200, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, -32768, -32768, 0 } }, {} };
    LifecycleStatics::sprites->set(7, loadSprite(d));
    CoreMaths::sqrtTable = intArray(tools::sqrtTable(tools::kSqrtEntries));
    TouchInput::touchLayout = 0;
    struct Case {
        int32_t x, y;
        int32_t key;
    } cases[] = {
        { 234, 200, '8' }, // 34 away
        { 235, 200, '8' }, // 35 away: the root of 1225 reads 34, inside the ring
        { 221, 228, '8' }, // 21 across and 28 down: 1225 again
        { 236, 200, -1 },  // 36 away reads 36
        { 225, 225, -1 },  // 1250 reads 35, on the rim and outside
        { 200, 165, '8' }, // 35 straight up
        // 33,407 and 33,157 away: the squares add up past a 32-bit int, which must not wrap into
        // a small distance that would hit the far control.
        { 639, 389, -1 },
    };
    // Each case presses at the point and reads the key that touchGroundControls returns. No
    // exception may be pending afterwards, including for the far point.
    for (const Case& c : cases) {
        TouchInput::pointerX = c.x;
        TouchInput::pointerY = c.y;
        TouchInput::pointerPressedFlag = 1;
        EXPECT_EQ(TouchControls::touchGroundControls(), c.key) << c.x << ", " << c.y;
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
    TouchInput::pointerPressedFlag = 0;
    ASSERT_NE(TouchInput::touchMarkers.get(), nullptr);
    // Element 8 is the x of pair 4, the fifth pair.
    EXPECT_EQ(TouchInput::touchMarkers->get(8), -32768) << "the far point is in the frame as written";
    CoreMaths::sqrtTable = nullptr;
}

TEST_F(SceneLayersTest, EntityPaintingByKindPoseAndRatio)
{
    struct Case {
        int32_t kind;
        bool active, airborne;
        int32_t lean, aiPhase;
        // The slot is look x 3 + column, as giveRidersLooks lays out the cached frames. The look
        // comes from aiPhase: 4 gives look 1, and with column 1 that is slot 4; -1 gives look 2,
        // slot 6. A flag of 1 means mirrored.
        int32_t slot, flags; // slot -1: nothing drawn
    } cases[] = {
        { 1, true, false, 0, 0, 0, 1 },   // straight, lean >= 0 mirrors
        { 1, true, false, -3, 4, 4, 0 },  // leaning left: column 1, look 1
        { 1, true, true, 2, 2, 8, 1 },    // airborne: column 2
        { 1, true, false, 0, -1, 6, 1 },  // a negative rider number still names a look
        { 1, false, false, 0, 0, -1, 0 }, // inactive: nothing
        { 4, true, false, 0, 0, -1, 0 },  // a track object: nothing
    };
    for (const Case& c : cases) {
        cEntity* e = cEntity::create(static_cast<int8_t>(c.kind));
        e->active = c.active;
        e->airborne = c.airborne;
        e->lean = c.lean;
        e->aiPhase = c.aiPhase;
        e->effectAnim = -1;
        // Scale 4096 is full size.
        e->scale = 4096;
        RecordingGraphics rec;
        EntityPainting::paint(e);
        // Only drawScaledFrame calls are counted. args[0] is the cached-frame slot and args[5] the
        // flip flags.
        std::vector<RecordedCall> frames = rec.of("drawScaledFrame");
        if (c.slot < 0) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].args[0], c.slot) << c.aiPhase << " " << c.lean;
        EXPECT_EQ(frames[0].args[5], c.flags);
    }
    // The animation by ratio: 4 frames over 400.
    Sprite d;
    // Four frames each place the 2 x 2 box 10 further right, and the animation shows them in order
    // for one tick each.
    d.modules = { box(2, 2, 0xFF112233) };
    for (int32_t f = 0; f < 4; ++f)
        d.frames.push_back({ { { 0, 10 * f, 0, 0 } }, {} });
    d.anims.push_back({ { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 } } });
    ASprite* s = loadSprite(d);
    struct Ratio {
        int32_t elapsed, total, paintedX;
        bool over;
    } ratios[] = { { 0, 400, 50, false }, { 250, 400, 70, false }, { 399, 400, 80, false }, { 400, 400, 80, true }, { 5, 0, 80, true } };
    // The frame drawn is elapsed x 4 / total. 250 gives frame 2, drawn at 50 + 20 = 70, and 399
    // gives frame 3, at 80. At or past the total, or with a total of 0, the last frame is drawn at
    // 80 and true is returned.
    for (const Ratio& r : ratios) {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        EXPECT_EQ(EntityPainting::paintAnimByRatio(s, 0, 50, 100, r.elapsed, r.total), r.over) << r.elapsed << "/" << r.total;
        EXPECT_EQ(pixel(r.paintedX, 100), screen(0x112233)) << r.elapsed << "/" << r.total;
    }
}

TEST_F(SceneLayersTest, RaceTimeTextAndItsPlace)
{
    struct Case {
        int64_t ms;
        std::u16string text;
    } cases[] = {
        { 61234, u"1:01.2" }, { 0, u"0:00.0" }, { 9999, u"0:09.9" }, { 599999, u"9:59.9" }, { 3600000, u"60:00.0" },
    };
    // Tenths are truncated (9999 gives 9.9), and minutes go past 59 with no hours field.
    for (const Case& c : cases) {
        char16_t out[40];
        // The buffer of 40 is written from its start, and the returned count is the text's length.
        const int32_t n = RaceHud::formatRaceTime(c.ms, out);
        EXPECT_EQ(std::u16string(out, n), c.text) << c.ms;
    }
    installFonts();
    RaceTiming::raceTimeMs = 61234;
    RaceHud::paintRaceTime();
    // (13, 61) is the top-left of the time's first glyph.
    EXPECT_EQ(textAt(13, 61), u"1:01.2");
    RaceProgressStatics::opponentsAhead = 2;
    RaceProgressStatics::opponentCount = 5;
    // Both numbers are shown one higher: two opponents ahead of five reads as place 3 of 6.
    RaceHud::paintRacePosition();
    EXPECT_EQ(textAt(26, 89), u"3/6");
    Career::score = 1234;
    NumberFormat::languageIndex = 1;
    // Five characters right-aligned at 527 start at 527 - 30 = 497.
    RaceHud::drawNumber(527, 20, Career::score, 8, false, 1, 2);
    EXPECT_EQ(textAt(527 - 5 * 6, 20), u"1.234") << "right edge at 527, grouped with the language's separator";
    NumberFormat::languageIndex = 0;
}

TEST_F(SceneLayersTest, TrickPointsFlyIntoTheScoreInTenFrames)
{
    struct Step {
        int32_t t, x;
    } path[] = { { -3, 365 }, { 0, 365 }, { 1, 395 }, { 5, 486 }, { 9, 525 }, { 10, 527 }, { 12, 527 } };
    // The rule is 365 + 162 x (1 - (1 - t / 10)^2), truncated. t = 1 gives 395, t = 5 gives 486,
    // and t = 9 gives 525. t is held within 0..10.
    for (const Step& s : path)
        EXPECT_EQ(RaceHud::easeOutQuad(s.t, 10, 365, 527), s.x) << s.t;
    EXPECT_EQ(RaceHud::easeOutQuad(3, 0, 1, 2), 2) << "no steps: at the end at once";

    installFonts();
    GameState::gameState = GameState::kStateRace;
    // 250 trick points fly from the displayed 650 to the career score of 900.
    TrickScoring::trickPoints = 250;
    Career::score = 900;
    TrickScoring::displayedScore = 650;
    TrickScoring::trickPointsShown = true;
    TrickScoring::trickFlyTime = 0;
    TrickScoring::lastComboLength = 2;
    // In race state each paint advances the fly-in by one step, so ten paints finish it.
    for (int32_t frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(TrickScoring::trickPointsShown) << frame;
        RaceHud::paintTrickScore();
    }
    // At the end the shown flag drops, the displayed score catches up with the career score, and
    // the combo length and timer go back to 0.
    EXPECT_FALSE(TrickScoring::trickPointsShown);
    EXPECT_EQ(TrickScoring::displayedScore, 900);
    EXPECT_EQ(TrickScoring::lastComboLength, 0);
    EXPECT_EQ(TrickScoring::trickFlyTime, 0);
    // In a menu state the fly-in stands still.
    TrickScoring::trickPointsShown = true;
    GameState::gameState = GameState::kStateRaceRetry;
    RaceHud::paintTrickScore();
    EXPECT_EQ(TrickScoring::trickFlyTime, 0);
}

TEST_F(SceneLayersTest, TrickNameLayouts)
{
    installFonts();
    TrickScoring::trickNames = ObjectArray::create(4);
    struct Case {
        std::vector<std::u16string> names;
        // Names are joined in pairs with '+', one pair per line. A single name has its top at 448,
        // a pair at 438, and a third or fourth name adds a line at 458. Each line is centred on
        // 320, at 6 pixels per character.
        std::vector<std::pair<int32_t, std::u16string>> lines; // y of the text's top, text
    } cases[] = {
        { { u"A" }, { { 455 - 7, u"A" } } },
        { { u"A", u"B" }, { { 445 - 7, u"A+B" } } },
        { { u"A", u"B", u"C" }, { { 445 - 7, u"A+B" }, { 465 - 7, u"C" } } },
        { { u"A", u"B", u"C", u"D" }, { { 445 - 7, u"A+B" }, { 465 - 7, u"C+D" } } },
    };
    for (const Case& c : cases) {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        // Slots past the case's names get empty strings, which the layout skips.
        for (int32_t i = 0; i < 4; ++i)
            TrickScoring::trickNames->set(i, tolv::newString(i < static_cast<int32_t>(c.names.size()) ? c.names[i] : u""));
        TrickScoring::trickNameTime = 0;
        GameState::gameState = GameState::kStateRace;
        RaceHud::paintTrickScore();
        for (const auto& [y, text] : c.lines) {
            // width / 2 centres the text on 320, so the scan starts at the line's first glyph.
            const int32_t width = 6 * static_cast<int32_t>(text.size());
            EXPECT_EQ(textAt(320 - width / 2, y), text) << c.names.size() << " names";
        }
    }
    // After 18 frames the names go.
    TrickScoring::trickNameTime = 17;
    RaceHud::paintTrickScore();
    EXPECT_EQ(TrickScoring::trickNameTime, -1);
    EXPECT_EQ(static_cast<String*>(TrickScoring::trickNames->get(3))->length(), 0);
}

TEST_F(SceneLayersTest, MedalGaugeFillsByThresholdAndGuardsEqualOrZeroThresholds)
{
    // Sprite 5: frame 12 the empty gauge (10 x 40 upward from y 45), 13 the full one, 14..16 icons.
    Sprite d;
    // The gauge modules are 10 x 40 and each frame lifts them by 40. Column 550 falls inside the
    // gauge and (568, 43) inside the 3 x 3 icon placed 20 to the right.
    d.modules = { box(10, 40, 0xFF202020), box(10, 40, 0xFFE0C000), box(3, 3, 0xFF00FF00), box(3, 3, 0xFF00FFFF), box(3, 3, 0xFFFF00FF) };
    for (int32_t f = 0; f < 17; ++f)
        d.frames.push_back({ { { 0, 0, -40, 0 } }, {} });
    d.frames[13] = { { { 1, 0, -40, 0 } }, {} };
    d.frames[14] = { { { 2, 20, -3, 0 } }, {} };
    d.frames[15] = { { { 3, 20, -3, 0 } }, {} };
    d.frames[16] = { { { 4, 20, -3, 0 } }, {} };
    LifecycleStatics::sprites->set(5, loadSprite(d));
    installFonts();
    Career::careerMode = 1;
    SceneSelection::selectedTrack = 0;
    SceneSelection::selectedEventSlot = 0;
    GameTables::eventGoals = ObjectArray::create(2);
    struct Case {
        std::vector<int32_t> thresholds; // T[3], T[4], T[5]
        int32_t score, filled, icon;
        std::u16string target;
    } cases[] = {
        { { 300, 200, 100 }, 300, 40, 0x00FF00, u"" },    // top threshold: full, no target
        { { 300, 200, 100 }, 250, 20, 0x00FF00, u"300" },
        { { 300, 200, 100 }, 150, 20, 0x00FFFF, u"200" },
        { { 300, 200, 100 }, 30, 12, 0xFF00FF, u"100" },  // below the lowest: S x 100 / T[5]
        { { 300, 200, 0 }, -5, 0, 0xFF00FF, u"0" },       // a zero threshold is not divided by
        { { 100, 100, 100 }, 40, 16, 0xFF00FF, u"100" },  // equal thresholds
    };
    // Below the lowest threshold the fill is 40 x S / T[5]: 30 of 100 fills 12 rows. With all
    // three thresholds at 100, 40 fills 16.
    for (const Case& c : cases) {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        // The thresholds go at indices 3..5 of the event's goal row, and the three leading values
        // are set as they stand.
        GameTables::eventGoals->set(0, intArray({ 3, 0, 0, c.thresholds[0], c.thresholds[1], c.thresholds[2] }));
        TrickScoring::displayedScore = c.score;
        RaceHud::paintMedalGauge();
        int32_t filled = 0;
        // Gold rows in column 550 above y 45 count the filled height.
        for (int32_t y = 0; y < 45; ++y)
            filled += pixel(550, y) == screen(0xE0C000);
        EXPECT_EQ(filled, c.filled) << c.score;
        EXPECT_EQ(pixel(568, 43), c.icon) << c.score;
        // The target text is right-aligned at 527, so its start moves left by 6 per character.
        EXPECT_EQ(textAt(527 - 6 * static_cast<int32_t>(c.target.size()), 0), c.target) << c.score;
    }
}

TEST_F(SceneLayersTest, LetterboxBarsAndTheMenuIcon)
{
    GameState::gameState = GameState::kStateRace;
    RenderStatics::letterboxTop = 40;
    SceneLayerStatics::letterboxBar = 0;
    // A white screen, so any black comes from the HUD's bars.
    GameState::currentGraphics->setColor(0xFFFFFF);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    RecordingGraphics rec;
    RaceHud::paintHud();
    EXPECT_EQ(pixel(10, 460), 0) << "the bottom bar";
    EXPECT_EQ(pixel(10, 300), 0xFFFFFF) << "the scene is not shifted";
    bool emptyTop = false;
    // With letterboxBar at 0 the top bar is a fillRect of height 0 across the screen, while the
    // bottom bar still paints y 460.
    for (const RecordedCall& c : rec.of("fillRect"))
        emptyTop = emptyTop || (c.args == std::vector<int32_t> { 0, 0, 640, 0 });
    EXPECT_TRUE(emptyTop);
    RenderStatics::letterboxTop = 0;
}

TEST_F(SceneLayersTest, ARaceFrameOfHudAndParticlesAllocatesNothing)
{
    installFonts();
    GameState::gameState = GameState::kStateRace;
    SceneSelection::weatherMode = 1;
    GameTables::weatherColours = ObjectArray::create(4);
    for (int32_t v = 0; v < 4; ++v)
        GameTables::weatherColours->set(v, intArray({ 0xFFFFFF, 0xE0E0F0, 0xC0C0D0 }));
    flatRows();
    CoreMaths::effectsRandom = java_util_Random::create(11);
    Particles::allocParticles();
    Spray::initSprayArrays();
    TrickScoring::trickNames = ObjectArray::create(4);
    for (int32_t i = 0; i < 4; ++i)
        TrickScoring::trickNames->set(i, tolv::newString(u"AB"));
    TrickScoring::trickNameTime = 0;
    TrickScoring::trickInProgress = 1;
    TrickScoring::trickBasePoints = 1200;
    RaceProgressStatics::opponentsEnabled = 1;
    RaceTiming::raceTimeMs = 61234;
    Career::score = 56789;
    // A first frame may make the font's glyph caches; the frames after it allocate nothing.
    Spray::spawnSpray(320, 400, 3, -2, true);
    // A first frame may build the font's glyph caches, so it runs before the count is taken.
    RaceHud::paintHud();
    Particles::paintWeather(true);
    Particles::paintSpray();
    // objectCount is the live object count of the runtime heap, compared after the twenty frames.
    const size_t before = objects().objectCount();
    for (int32_t frame = 0; frame < 20; ++frame) {
        Spray::spawnSpray(320, 400, 3, -2, true);
        Particles::randomizeParticles();
        Particles::paintWeather(true);
        Particles::paintSpray();
        RaceHud::paintHud();
        // The time moves 50 ms per frame, so the time text changes each frame and its formatting
        // is exercised too.
        RaceTiming::raceTimeMs = RaceTiming::raceTimeMs + 50;
    }
    EXPECT_EQ(objects().objectCount(), before);
}

TEST_F(SceneLayersTest, GoldenRaceFrameWithWeatherAndHud)
{
    // The fixture's straight downhill track, seen with the real sky, terrain, weather and HUD.
    render_test::TrackBuilder track(64);
    // Slopes cycle -40, -50, -60 every five segments. For segment 12, 12 / 5 = 2, giving -60.
    for (int32_t s = 0; s < 64; ++s)
        track.slope[s] = -40 - 10 * ((s / 5) % 3);
    track.flags[16] = 1;
    track.flags[17] = 1;
    track.install();
    installSnowTexture();
    RaceView::cameraPitch = -50;
    RaceView::cameraDistance = 420;
    RaceView::cameraTilt = -40;
    RaceView::horizonY = 300;
    makePlayer(10, 144);
    giveRidersLooks();
    TrackTables::surfaceColours = ObjectArray::create(2);
    TrackTables::surfaceColours->set(0, intArray({ 0xC8D4E2, 0xBCC8D8 }));
    TrackTables::surfaceColours->set(1, intArray({ 0x9FB4C8, 0x94A8BE }));
    TrackTables::trackBorderWidth = 150;
    TrackTables::skyColour = 0x5080C0;
    TrackTables::skyColour2 = 0x8FA3BA;
    TrackTables::trackTintColour = 0xC0D0E0;
    SceneSelection::trackVariant = 0;
    Sprite sky;
    sky.modules = { box(160, 40, 0xFF6F7F9F), box(100, 60, 0xFF8090B0), box(160, 50, 0xFFA8B8CC) };
    // The sky frame's parts reach 580 + 100 = 680, the width initSkyBand takes.
    sky.frames.push_back({ { { 0, 0, 30, 0 }, { 1, 160, 10, 0 }, { 2, 260, 20, 0 }, { 0, 420, 30, 0 }, { 1, 580, 0, 0 } }, {} });
    SceneLayerStatics::skySprite = loadSprite(sky);
    SkyTerrain::initSkyBand();
    RaceTiming::skyModuleHeight = 70;
    RaceTiming::farBandY = 150;
    installFonts();
    SceneSelection::weatherMode = 1;
    GameTables::weatherColours = ObjectArray::create(4);
    for (int32_t v = 0; v < 4; ++v)
        GameTables::weatherColours->set(v, intArray({ 0xFFFFFF, 0xE8F0FF, 0xD0D8E8 }));
    CoreMaths::effectsRandom = java_util_Random::create(5);
    Spray::initSprayArrays();
    // One spray near the bottom of the screen, drawn by paintRace's particle layer.
    Spray::spawnSpray(330, 420, 3, -2, true);
    RaceProgressStatics::opponentsEnabled = 1;
    RaceProgressStatics::opponentsAhead = 1;
    RaceProgressStatics::opponentCount = 5;
    RaceTiming::raceTimeMs = 61234;
    Career::score = 4500;
    TrickScoring::trickNames = ObjectArray::create(4);
    TrickScoring::trickNames->set(0, tolv::newString(u"ABC"));
    TrickScoring::trickNames->set(1, tolv::newString(u"DE"));
    TrickScoring::trickNames->set(2, tolv::newString(u""));
    TrickScoring::trickNames->set(3, tolv::newString(u""));
    TrickScoring::trickNameTime = 0;
    GameState::gameState = GameState::kStateRace;

    // The weather's ring starts at the camera's segment the first scene places.
    RaceScene::paintRaceScene();
    // allocParticles seeds the weather ring from the camera segment that the scene painted just
    // before it left.
    Particles::allocParticles();
    // paintRace draws the whole frame, scene then weather, spray and HUD. The time check after the
    // match shows the HUD lies over the scene.
    RaceScene::paintRace();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(golden::matches(backBuffer, "scene-weather-hud"));
    EXPECT_EQ(textAt(13, 61), u"1:01.2");
}
