// Slot sources (palettes, padding, markers over a drawn sprite) and the lint that holds each
// sprite pack entry to what the game reads of it.

#include "tests/tools/IssueText.h"
#include "tools/formats/PackWriter.h"
#include "tools/art/SpriteSlot.h"
#include "tools/builder/SpriteSlotLint.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tools;

namespace {

using tools::test::messageMentions;

// A 40 by 20 picture whose only group, box, is a 10 by 10 square of one colour; pic.sprite below
// cuts it as piece box.
constexpr const char* kSlotSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <g id="box"><rect x="0" y="0" width="10" height="10" fill="#804020"/></g>
</svg>)";

class SpriteSlotTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder holding the picture and pic.sprite, the drawn sprite
    // that slot sources name with art; TearDown deletes the folder and everything in it.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmSpriteSlot-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "pic.svg") << kSlotSvg;
        std::ofstream(m_folder / "pic.sprite") << "svg pic.svg\norigin 0 0\ncolours 4\npiece box box\nframe 0 box\nframe 1 box@5,5\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The slot source is built as if read from pic.slot in the fixture's folder, so art pic.sprite
    // resolves next to it.
    std::optional<sprite::Sprite> build(const std::string& source, Issues& issues)
    {
        return buildSpriteSlot(source, m_folder / "pic.slot", issues);
    }

    std::filesystem::path m_folder;
};

// A sprite with the given counts, for the lint.
sprite::Sprite spriteWith(int32_t frames, int32_t anims, int32_t palettes, int32_t colours)
{
    // Every frame has one part placing module 0, a 2 by 2 block of colour index 1, and every
    // animation has one frame; entry 0 of each palette is transparent and the rest share one
    // opaque colour.
    sprite::Sprite s;
    sprite::Module m;
    m.width = 2;
    m.height = 2;
    m.pixels = { 1, 1, 1, 1 };
    s.modules.push_back(m);
    for (int32_t f = 0; f < frames; ++f)
        s.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    for (int32_t a = 0; a < anims; ++a)
        s.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
    for (int32_t p = 0; p < palettes; ++p) {
        std::vector<uint32_t> c(static_cast<size_t>(colours), 0xFF102030u);
        c[0] = sprite::kTransparent;
        s.palettes.push_back(c);
    }
    return s;
}

// A race rider that meets every minimum of slot 17, changed by edit.
template<typename Edit>
sprite::Sprite riderWith(Edit edit)
{
    // 83 frames, 86 animations and two palettes of 28 colours, with animations 34 and 37 pointing
    // at frames 77 and 82, pass every slot 17 check below; edit then breaks one of them.
    sprite::Sprite s = spriteWith(83, 86, 2, 28);
    s.anims[34].frames[0].frame = 77;
    s.anims[37].frames[0].frame = 82;
    edit(s);
    return s;
}

}

TEST_F(SpriteSlotTest, PalettesPaddingAndMarkers)
{
    Issues issues;
    // Palette 1 tints the base 50 percent toward white, palette 2 turns every opaque colour grey
    // 128, frames and anims pad the counts to 4 and 5, and markers adds two markers to frame 3.
    auto s = build("art pic.sprite\npalette 1 tint FFFFFF 50\npalette 2 grey 128\nframes 4\nanims 5\nmarkers 3 1,2 -3,4\n", issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    ASSERT_EQ(s->palettes.size(), 3u);
    const auto& base = s->palettes[0];
    for (size_t i = 0; i < base.size(); ++i) {
        // Derived palettes keep transparency at the same index, whatever the tint or grey.
        if (base[i] == sprite::kTransparent) {
            EXPECT_EQ(s->palettes[1][i], sprite::kTransparent);
            EXPECT_EQ(s->palettes[2][i], sprite::kTransparent);
            continue;
        }
        // Half way to white, channel by channel; and grey 128.
        for (int shift : { 0, 8, 16 }) {
            const int32_t c = (base[i] >> shift) & 0xFF;
            // Integer division rounds down: a channel of 32 becomes 32 + 223 * 50 / 100 = 143.
            EXPECT_EQ(static_cast<int32_t>((s->palettes[1][i] >> shift) & 0xFF), c + (255 - c) * 50 / 100);
        }
        EXPECT_EQ(s->palettes[2][i], 0xFF808080u);
    }
    ASSERT_EQ(s->frames.size(), 4u);
    // pic.sprite has frames 0 and 1, so frames 2 and 3 copy frame 1 and frame 3 also gets the two
    // marker parts.
    EXPECT_EQ(s->frames[3].parts.size(), s->frames[1].parts.size() + 2) << "copies of the last frame, then the markers";
    // The last part is the second marker, placed at -3,4 as given.
    const auto& marker = s->frames[3].parts.back();
    EXPECT_EQ(s->modules[static_cast<size_t>(marker.module)].kind, sprite::ModuleKind::Marker);
    EXPECT_EQ(marker.x, -3);
    EXPECT_EQ(marker.y, 4);
    // pic.sprite declares no animations, so all five come from padding.
    ASSERT_EQ(s->anims.size(), 5u);
    EXPECT_EQ(s->anims[4].frames[0].frame, 0) << "animation 4 shows frame 4 mod 4";
    EXPECT_NO_THROW(sprite::writeSprite(*s));
}

TEST_F(SpriteSlotTest, MistakesAreReportedWithTheirLine)
{
    const std::pair<const char*, int> cases[] = {
        { "art pic.sprite\npalette 2 grey 10\n", 2 },         // palettes are numbered from 1
        { "art pic.sprite\npalette 1 tint 12345 10\n", 2 },   // not RRGGBB
        { "art pic.sprite\npalette 1 grey 300\n", 2 },        // above 255
        { "art pic.sprite\nmarkers 9 1,1\n", 0 },             // no frame 9
        { "art pic.sprite\nmarkers 0 1\n", 2 },               // not X,Y
        { "palette 1 grey 1\n", 0 },                          // no art
        { "art pic.sprite\nframes many\n", 2 },
    };
    for (const auto& [source, line] : cases) {
        Issues issues;
        EXPECT_FALSE(build(source, issues)) << source;
        ASSERT_FALSE(issues.empty()) << source;
        EXPECT_EQ(issues[0].line, line) << source << issues[0].format();
    }
}

TEST(SpriteSlotLint, RefusesASpriteThatMissesAMinimum)
{
    struct Case {
        int32_t slot;
        sprite::Sprite sprite;
        const char* finding; // nullptr: clean
    };
    // Each slot has its own minimums; finding is a piece of text one of the lint's messages must
    // contain, and nullptr requires no issues at all.
    const Case cases[] = {
        { 5, spriteWith(31, 17, 1, 4), nullptr },
        { 5, spriteWith(30, 17, 1, 4), "30 frames" },
        { 5, spriteWith(31, 16, 1, 4), "16 animations" },
        { 8, spriteWith(1, 0, 1, 4), "1 palettes" },
        { 8, spriteWith(11, 0, 3, 4), "11 frames" },   // the sixth category's selected icon is frame 11
        { 8, spriteWith(12, 0, 2, 4), "2 palettes" },  // palette 2 marks the selected category
        { 8, spriteWith(12, 0, 3, 4), nullptr },
        { 9, spriteWith(1, 0, 2, 4), "2 palettes" },   // a new choice shows in palette 2
        { 14, spriteWith(1, 1, 2, 4), nullptr },
        { 14, spriteWith(1, 0, 2, 4), "0 animations" }, // the track map's halo plays animation 0
        { 12, spriteWith(5, 8, 4, 4), "frame 4 has 0 markers" },
        { 12, spriteWith(5, 8, 3, 4), "3 palettes" },   // palette 3 draws the markers' shadows
        { 13, spriteWith(32, 9, 1, 4), "9 animations" },
        { 18, spriteWith(1, 1, 1, 27), "27 colours per palette" },
        { 18, spriteWith(1, 1, 1, 28), nullptr },
        { 7, spriteWith(35, 2, 1, 4), "frame 32 has 0 markers" },
        { 29, spriteWith(1, 0, 3, 4), "3 palettes" },
        { 33, spriteWith(1, 0, 4, 4), "frame 0 must cover" },
        { 6, spriteWith(1, 0, 1, 4), nullptr }, // never read: no minimum
        { 17, riderWith([](sprite::Sprite&) {}), nullptr },
        { 17, riderWith([](sprite::Sprite& s) { s.anims.pop_back(); }), "85 animations" },
        { 17, riderWith([](sprite::Sprite& s) { s.palettes.pop_back(); }), "1 palettes" },
        { 17, riderWith([](sprite::Sprite& s) { s.anims[34].frames[0].frame = 76; }), "animation 34 must show frame 77" },
        { 17, riderWith([](sprite::Sprite& s) { s.anims[37].frames.clear(); }), "animation 37 has no frame" },
        // A frame of no time is passed in the same step by every player: the rider, the score
        // burst, the objective pop-up keep theirs.
        { 17, riderWith([](sprite::Sprite& s) { s.anims[85].frames[0].ticks = 0; }), nullptr },
        { 21, [] {
             // Slot 21 accepts a second frame in animation 1 with every field zero.
             auto s = spriteWith(1, 2, 1, 4);
             s.anims[1].frames.push_back({ 0, 0, 0, 0, 0 });
             return s;
         }(), nullptr },
        { 25, [] {
             // Slot 25 accepts an animation whose only frame has zero ticks.
             auto s = spriteWith(1, 1, 1, 4);
             s.anims[0].frames[0].ticks = 0;
             return s;
         }(), nullptr },
        // The opponents' cached poses: 129 pixels above the origin no longer fit the cache's byte.
        { 17, riderWith([](sprite::Sprite& s) { s.frames[41].parts[0].y = -129; }), "frame 41 is cached" },
        { 17, riderWith([](sprite::Sprite& s) { s.frames[41].parts[0].y = -128; }), nullptr },
        { 19, spriteWith(4, 0, 1, 4), nullptr },
        { 19, riderWith([](sprite::Sprite& s) { s.frames[3].parts[0].x = 128; }), "frame 3 is cached" },
        { 21, spriteWith(1, 1, 1, 4), "1 animations" },
        { 28, spriteWith(42, 0, 1, 2), "42 frames" },
        { 28, spriteWith(43, 0, 1, 2), nullptr },
    };
    // Each sprite is linted against the minimums of the slot number passed with it.
    for (const Case& c : cases) {
        Issues issues = lintSpriteSlot(c.slot, c.sprite, "sprites.pack");
        if (!c.finding)
            EXPECT_TRUE(issues.empty()) << "slot " << c.slot << ": " << issues[0].format();
        else
            EXPECT_TRUE(messageMentions(issues, c.finding)) << "slot " << c.slot << " should report " << c.finding;
    }
}

TEST(SpriteSlotLint, APackWithoutTheFrontEndEntriesIsRefused)
{
    // Entry 0 holds a sprite whose animation 0 has one frame, entry 1 is empty and no entry
    // follows, so entries 1 and 18 count as missing.
    PackWriter pack;
    pack.add(0, sprite::writeSprite(spriteWith(2, 2, 1, 4)));
    pack.addEmpty();
    // The whole pack is linted from its finished bytes, so both the entry checks and the present
    // sprite's slot checks show up in one list.
    Issues issues = lintSpritePack(pack.finish(), "sprites.pack");
    EXPECT_TRUE(messageMentions(issues, "sprite 0: has 1 frames in animation 0")) << "the logo's intro is too short";
    EXPECT_TRUE(messageMentions(issues, "sprite 1 is missing"));
    EXPECT_TRUE(messageMentions(issues, "sprite 18 is missing"));
    EXPECT_FALSE(messageMentions(issues, "sprite 17")) << "race entries are checked only when present";
}
