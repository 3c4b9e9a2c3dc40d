// Scene sources (one picture in frame 0, cut into modules, a palette per lighting variant made by
// swapped colours or tints) and the lint that holds the track-object pack to what the tracks load.

#include "tests/tools/IssueText.h"
#include "tools/formats/PackWriter.h"
#include "tools/art/SceneArt.h"
#include "tools/builder/SpriteSlotLint.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/formats/TrackModel.h"
#include "tools/builder/TrackObjectLint.h"
#include "tools/formats/TrackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace tools;

namespace {

using tools::test::messageMentions;

using tools::test::joined;

// A 300 x 40 picture: the left 250 pixels sky blue, a red block at 250..299 in rows 10..29 on a
// sky that goes on behind it; a separate green square elsewhere for pieces.
constexpr const char* kSceneSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100">
  <g id="band">
    <rect x="0" y="0" width="300" height="40" fill="#1080F0"/>
    <rect x="250" y="10" width="50" height="20" fill="#C02020"/>
  </g>
  <g id="square"><rect x="20" y="60" width="30" height="30" fill="#20A040"/></g>
</svg>)";

class SceneArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmSceneArt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "pic.svg") << kSceneSvg;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::optional<sprite::Sprite> build(const std::string& source, Issues& issues)
    {
        return buildSceneArt(source, m_folder / "pic.scene", issues);
    }

    // The colour palette p gives the pixel at (x, y) of frame 0.
    static uint32_t colourAt(const sprite::Sprite& s, size_t p, int32_t x, int32_t y)
    {
        for (const sprite::FrameModule& part : s.frames[0].parts) {
            const sprite::Module& m = s.modules[static_cast<size_t>(part.module)];
            if (x >= part.x && x < part.x + m.width && y >= part.y && y < part.y + m.height)
                return s.palettes[p][m.pixels[static_cast<size_t>((y - part.y) * m.width + x - part.x)]];
        }
        return sprite::kTransparent;
    }

    std::filesystem::path m_folder;
};

}

TEST_F(SceneArtTest, AreaCutIntoModulesWithSwappedAndTintedPalettes)
{
    Issues issues;
    auto s = build("svg pic.svg\npiece band\narea 0 0 300 40\nmodule 128 32\ncolours 8\n"
                   "variant 1 swap 1080F0=FF8000 c02020=202020\n"
                   "variant 2 tint 000000 50\n"
                   "variant 3 swap 1080F0=0000FF\nvariant 3 tint FFFFFF 50\n",
                   issues);
    ASSERT_TRUE(s) << joined(issues);
    ASSERT_EQ(s->frames.size(), 1u);
    ASSERT_EQ(s->palettes.size(), 4u);
    // 300 x 40 in modules of at most 128 x 32: three columns (128, 128, 44) by two rows (32, 8).
    ASSERT_EQ(s->modules.size(), 6u);
    EXPECT_EQ(s->modules[2].width, 44);
    EXPECT_EQ(s->modules[2].height, 32);
    EXPECT_EQ(s->modules[3].height, 8);
    EXPECT_EQ(s->frames[0].parts[4].x, 128);
    EXPECT_EQ(s->frames[0].parts[4].y, 32);
    EXPECT_EQ(sprite::measureFrame(*s, s->frames[0]), (std::array<int32_t, 4> { 0, 0, 300, 40 }));
    struct Case {
        size_t palette;
        int32_t x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        { 0, 10, 5, 0xFF1080F0 },  { 0, 270, 20, 0xFFC02020 },
        { 1, 10, 5, 0xFFFF8000 },  { 1, 270, 20, 0xFF202020 }, // swapped: the same index, the new colour
        { 2, 10, 5, 0xFF084078 },  { 2, 270, 20, 0xFF601010 }, // half way to black
        { 3, 10, 5, 0xFF7F7FFF },  { 3, 270, 20, 0xFFDF8F8F }, // swapped, then half way to white
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourAt(*s, c.palette, c.x, c.y), c.colour) << "palette " << c.palette << " at " << c.x << ", " << c.y;
    EXPECT_NO_THROW(sprite::writeSprite(*s));
}

TEST_F(SceneArtTest, APieceWithoutAreaIsTrimmedToWhatItDraws)
{
    Issues issues;
    auto s = build("svg pic.svg\npiece square\ncolours 4\nvariant 1 tint 000000 10\n", issues);
    ASSERT_TRUE(s) << joined(issues);
    EXPECT_EQ(sprite::measureFrame(*s, s->frames[0]), (std::array<int32_t, 4> { 0, 0, 30, 30 }));
    EXPECT_EQ(colourAt(*s, 0, 0, 0), 0xFF20A040u);
}

// A panorama that reaches above the band it sets: the rows over the origin are placed above it,
// and module 2 (the band) keeps its height.
TEST_F(SceneArtTest, AnOriginPlacesTheAreaAroundTheFrameOrigin)
{
    Issues issues;
    auto s = build("svg pic.svg\npiece band\narea 0 0 300 40\norigin 0 20\nmodule 100 20\ncolours 8\n", issues);
    ASSERT_TRUE(s) << joined(issues);
    EXPECT_EQ(sprite::measureFrame(*s, s->frames[0]), (std::array<int32_t, 4> { 0, -20, 300, 20 }));
    EXPECT_EQ(s->modules[2].height, 20);
    EXPECT_EQ(colourAt(*s, 0, 10, -15), 0xFF1080F0u);
    EXPECT_EQ(colourAt(*s, 0, 270, 5), 0xFFC02020u); // picture row 25: the red block
    EXPECT_EQ(colourAt(*s, 0, 270, 15), 0xFF1080F0u); // picture row 35: below it
}

TEST_F(SceneArtTest, MistakesAreReported)
{
    const std::pair<const char*, const char*> cases[] = {
        { "piece band\ncolours 4\n", "no \"svg\" line" },
        { "svg pic.svg\npiece band\n", "no \"colours\" line" },
        { "svg pic.svg\ncolours 4\nvariant 2 tint 000000 5\n", "numbered 1, 2" },
        { "svg pic.svg\ncolours 4\nvariant 1 swap 1080F0\n", "AAAAAA=BBBBBB" },
        { "svg pic.svg\ncolours 4\nmodule 256 10\n", "the game decodes a module" },
        { "svg pic.svg\ncolours 4\narea 0 0 400 10\n", "outside the 300 x 100 picture" },
        { "svg pic.svg\ncolours 4\npiece nothing\n", "no element with id" },
        { "svg pic.svg\ncolours 4\narea 0 0 300 40\norigin 0 41\n", "the origin lies outside the 300 x 40 area" },
        { "svg pic.svg\ncolours 4\norigin 0\n", "expected svg, piece" },
        { "svg pic.svg\ncolours 4\nframe 0 band\n", "expected svg, piece" },
    };
    for (const auto& [source, message] : cases) {
        Issues issues;
        EXPECT_FALSE(build(source, issues)) << source;
        EXPECT_TRUE(messageMentions(issues, message)) << source << " gave: " << joined(issues);
    }
}

namespace {

using tools::test::joined;

// A track-object sprite: one image module of w x h at (x, y) in frame 0, `palettes` palettes.
std::vector<uint8_t> objectSprite(int32_t palettes, int32_t w = 8, int32_t h = 8, int32_t x = 0, int32_t y = 0)
{
    sprite::Sprite s;
    sprite::Module m;
    m.width = w;
    m.height = h;
    m.pixels.assign(static_cast<size_t>(w * h), 1);
    s.modules.push_back(m);
    s.frames.push_back({ { { 0, x, y, 0 } }, {} });
    for (int32_t p = 0; p < palettes; ++p)
        s.palettes.push_back({ sprite::kTransparent, 0xFF102030u });
    return sprite::writeSprite(s);
}

// A pack of 148 entries: `present` ids hold a good object, `entries` overrides single ones.
PackFiles objectPack(const std::set<int32_t>& present, const std::map<int32_t, std::vector<uint8_t>>& entries = {}, int32_t count = 148)
{
    PackWriter pack;
    for (int32_t id = 0; id < count; ++id) {
        if (auto e = entries.find(id); e != entries.end())
            pack.add(0, e->second);
        else if (present.count(id))
            pack.add(0, objectSprite(4));
        else
            pack.addEmpty();
    }
    return pack.finish();
}

}

TEST(TrackObjectLint, RefusesLoadedObjectsThatAreEmptyOrUnfitToFlatten)
{
    const std::set<int32_t> loaded { 2, 7, 82 };
    struct Case {
        const char* what;
        PackFiles pack;
        const char* finding; // nullptr: clean
    };
    const Case cases[] = {
        { "every loaded object present", objectPack({ 2, 7, 82 }), nullptr },
        { "an unloaded object may be empty or anything", objectPack({ 2, 7, 82 }, { { 100, objectSprite(1) } }), nullptr },
        { "a loaded object left empty", objectPack({ 2, 82 }), "track object 7: is empty" },
        { "the gap banner left empty", objectPack({ 2, 7 }), "track object 82: is empty" },
        { "three palettes", objectPack({ 2, 7, 82 }, { { 7, objectSprite(3) } }), "track object 7: has 3 palettes" },
        { "its top beyond 127", objectPack({ 2, 7, 82 }, { { 2, objectSprite(4, 8, 8, 0, 130) } }), "does not fit a cached frame" },
        { "its left below -128", objectPack({ 2, 7, 82 }, { { 7, objectSprite(4, 8, 8, -130, 0) } }), "does not fit a cached frame" },
        { "not a sprite", objectPack({ 2, 7, 82 }, { { 2, { 1, 2, 3 } } }), "track object 2:" },
        { "fewer entries than the load indexes", objectPack({ 2, 7, 82 }, {}, 100), "the pack has 100 entries" },
    };
    for (const Case& c : cases) {
        const Issues issues = lintTrackObjectPack(c.pack, loaded, "objects.pack");
        if (!c.finding)
            EXPECT_TRUE(issues.empty()) << c.what << ": " << joined(issues);
        else
            EXPECT_TRUE(messageMentions(issues, c.finding)) << c.what << " should report \"" << c.finding << "\", gave: " << joined(issues);
    }
    // Without a track pack only the gap banner is known to be loaded.
    EXPECT_TRUE(lintTrackObjectPack(objectPack({ 82 }), std::nullopt, "objects.pack").empty());
}

TEST(TrackObjectLint, ARaceLoadsTheListedTheSceneryAndThePlacedModelsObjects)
{
    TrackEntry track = TrackEntry::plain();
    track.spriteUse = { 4 };
    track.scenery.push_back({ 9, 0, 0 });
    track.templateSlots = 3;
    track.templates.push_back({ 0, { { 12, { 20 } } } });  // placed: object 20 loaded
    track.templates.push_back({ 1, { { 12, { 30 } } } });  // never placed: object 30 not loaded
    track.templates.push_back({ 2, { { 12, { 200 } } } }); // beyond the pack: ignored
    TrackRoute& route = track.routes.emplace_back();
    route.segments.resize(40, TrackSegment::shaped(0, -2, 20));
    route.segments[3].elements.push_back(TrackElement::model(0, 100));
    route.segments[4].elements.push_back(TrackElement::model(2, 100));
    // A ramp of template 2 is topped with object 2, which nothing loads.
    route.segments[6].elements.push_back(TrackElement::ramp(2, 0, -100, 100, 0, 20, 0, 1));
    PackWriter pack;
    pack.add(0, writeTrackEntry(track));
    Issues issues;
    const auto loaded = trackObjectsLoaded(pack.finish(), "track.pack", issues);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (std::set<int32_t> { 4, 9, 20, 82 }));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(messageMentions(issues, "track 0 route 0: a ramp's top is track object 2")) << joined(issues);

    // Listing object 2 covers the ramp.
    track.spriteUse.push_back(2);
    PackWriter listed;
    listed.add(0, writeTrackEntry(track));
    Issues none;
    trackObjectsLoaded(listed.finish(), "track.pack", none);
    EXPECT_TRUE(none.empty()) << joined(none);
}

TEST(SpriteSlotLint, SkyPanoramasCoverTheScreenAndSetTheBand)
{
    auto sky = [](int32_t width, int32_t module2Height) {
        sprite::Sprite s;
        for (int32_t m = 0; m < 3; ++m) {
            sprite::Module module;
            module.width = width / 3;
            module.height = m == 2 ? module2Height : 10;
            module.pixels.assign(static_cast<size_t>(module.width * module.height), 1);
            s.modules.push_back(module);
        }
        sprite::Frame frame;
        for (int32_t m = 0; m < 3; ++m)
            frame.parts.push_back({ m, m * (width / 3), 0, 0 });
        s.frames.push_back(frame);
        for (int32_t p = 0; p < 4; ++p)
            s.palettes.push_back({ sprite::kTransparent, 0xFF102030u });
        return s;
    };
    EXPECT_TRUE(lintSpriteSlot(30, sky(660, 10), "sprites.pack").empty());
    EXPECT_TRUE(messageMentions(lintSpriteSlot(30, sky(600, 10), "sprites.pack"), "frame 0 is 600 pixels wide"));
    EXPECT_TRUE(messageMentions(lintSpriteSlot(31, sky(660, 0), "sprites.pack"), "module 2 has no height"));
}
