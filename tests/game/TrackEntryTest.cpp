// The track entry: the scene header into its statics, the scene selection, the sprite-use list,
// surface types and scenery, and the fixed tables every load sets up.

#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/PackReader.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "tests/game/TrackFixture.h"

using game_test::takePending;

namespace {

// Expected header and surface colours carry this alpha byte over their three colour bytes. The
// cast keeps 0xFF000000 as a negative int32_t, so it compares equal to the loader's int values.
constexpr int32_t kOpaque = static_cast<int32_t>(0xFF000000u);

// Rebuilds an expected colour from three big-endian bytes, with the alpha byte on top. With the
// numbered header, rgbAt(h, 26) reads 27, 28 and 29 and gives 0xFF1B1C1D.
int32_t rgbAt(const std::vector<uint8_t>& b, size_t at)
{
    return kOpaque | b[at] << 16 | b[at + 1] << 8 | b[at + 2];
}

// Big-endian unsigned 16-bit value. With the numbered header, u16At(h, 6) = 7 << 8 | 8 = 1800.
int32_t u16At(const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; }

// An entry whose 85 header bytes are 1, 2, ..., 85 (each field a distinct value), except the
// packed byte at 75 and the flag bytes chosen below; one plain route behind it.
std::vector<uint8_t> numberedHeaderEntry(std::vector<uint8_t>& header)
{
    // The entry is written whole first, so its route bytes behind the header stay valid while the
    // first 85 bytes are overwritten.
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.routes.push_back(track_test::plainRoute(40));
    std::vector<uint8_t> bytes = tools::writeTrackEntry(entry);
    // The header bytes go back to the caller through this out-parameter. The test then derives
    // every expected value from the same bytes the loader read.
    header.resize(85);
    // Each byte holds its offset plus one, so no two fields read alike. Offset 0 holds 1 and
    // offset 84 holds 85.
    for (size_t i = 0; i < 85; ++i)
        header[i] = static_cast<uint8_t>(i + 1);
    // The other layer flag bytes, at 43 and 51, keep their numbered values 44 and 52.
    header[47] = 1;    // layer 1's flag byte: exactly 1 sets the flag
    header[75] = 0xC5; // flag A, 4 bands, mask 0101
    header[76] = 0;    // flag B clear
    // This relies on the header being the first 85 bytes of the written entry.
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

}

TEST_F(TrackTest, EveryHeaderFieldLandsInItsStatic)
{
    std::vector<uint8_t> h;
    writeTrackPack(std::vector<std::vector<uint8_t>> { numberedHeaderEntry(h) });
    // Without this, the fixture's sky table would overwrite skyColour during scene selection.
    // SceneSelectionSettlesVariantWeatherAndSky checks that replacement.
    GameTables::trackSkyColours = nullptr; // the header's sky colour stays
    ASSERT_EQ(load(0, 0), 0);

    // Slot 1 is h[1], and slots 8 to 10 are the 16-bit fields at 52, 54 and 56. The damage test
    // zeroes slot 8 through textureParams[0].
    EXPECT_EQ(ints(TrackTables::trackSceneParams),
              (std::vector<int32_t> { 0, h[1], 33, 34, 255, 255, 255, 255, u16At(h, 52), u16At(h, 54), u16At(h, 56), 0, 0 }));
    EXPECT_EQ(TrackTables::trackHeaderByte2, h[2]);
    EXPECT_EQ(TrackTables::trackHeaderByte3, h[3]);
    // 4-byte fields: the first two bytes, the last two skipped.
    EXPECT_EQ(TrackTables::backgroundScrollBase, u16At(h, 6));
    EXPECT_EQ(TrackTables::headingDivisor, u16At(h, 10));
    EXPECT_EQ(TrackTables::backgroundScrollRange, u16At(h, 14));
    EXPECT_EQ(TrackTables::backgroundHeadingFactor, u16At(h, 18));
    EXPECT_EQ(TrackTables::skyColour, rgbAt(h, 26));
    EXPECT_EQ(TrackTables::skyColour2, rgbAt(h, 29));
    EXPECT_EQ(TrackTables::trackTintColour, rgbAt(h, 32));
    EXPECT_EQ(TrackTables::trackTintColour2, rgbAt(h, 35));
    EXPECT_EQ(TrackTables::trackHeaderValue, u16At(h, 38));
    // The layers sit 4 bytes apart: three colour bytes, then a flag byte at 43, 47 and 51.
    EXPECT_EQ(ints(TrackTables::layerColours), (std::vector<int32_t> { rgbAt(h, 40), rgbAt(h, 44), rgbAt(h, 48) }));
    // Bytes 43 and 51 hold 44 and 52, not 1, so only layer 1 is flagged.
    EXPECT_EQ(bools(TrackTables::layerFlags), (std::vector<int32_t> { 0, 1, 0 })) << "only a flag byte of 1 sets a layer flag";
    EXPECT_EQ(TrackTables::trackLayerPairCount, 1);
    EXPECT_EQ(TrackTables::sceneColour3, rgbAt(h, 58));
    EXPECT_EQ(TrackTables::sceneColour4, rgbAt(h, 61));
    EXPECT_EQ(TrackTables::sceneColour5, rgbAt(h, 64));
    EXPECT_EQ(TrackTables::trackBorderWidth, u16At(h, 67));
    EXPECT_EQ(TrackTables::sceneColour6, rgbAt(h, 69));
    EXPECT_EQ(TrackTables::sceneColour7, rgbAt(h, 72));
    EXPECT_TRUE(TrackTables::trackHeaderFlagA);
    EXPECT_EQ(TrackTables::trackBandCount, 4);
    EXPECT_EQ(TrackTables::trackBandMask, 5);
    EXPECT_EQ(TrackTables::trackBandSetCount, 2); // bits 0 and 2 of 0101 below bit 4
    EXPECT_FALSE(TrackTables::trackHeaderFlagB);
    EXPECT_EQ(TrackTables::sceneColour8, rgbAt(h, 77));
    EXPECT_EQ(TrackTables::sceneColour9, rgbAt(h, 80));
    EXPECT_EQ(TrackTables::trackMarkerSegment, -1);

    // The fixed tables of every load.
    EXPECT_EQ(TrackTables::textureSlotBase, 175);
    EXPECT_EQ(TrackTables::textureSlotExtra, 173);
    ASSERT_NE(CachedFrames::textureTiles.get(), nullptr);
    // 348 is 175 + 173, the sum of the two slot counts checked above.
    // ObjectKindFramesAreTheFramesOfTheirSprites shows object-kind frames starting at slot 175.
    EXPECT_EQ(CachedFrames::textureTiles->count(), 348);
    EXPECT_EQ(CachedFrames::textureSizes->count(), 348);
    // These per-gear camera tables have five entries each and do not depend on the header bytes.
    EXPECT_EQ(ints(TrackTables::cameraDistanceByGear), (std::vector<int32_t> { 180, 180, 160, 150, 150 }));
    EXPECT_EQ(ints(TrackTables::focalByGear), (std::vector<int32_t> { 160, 160, 160, 160, 160 }));
    EXPECT_EQ(ints(TrackTables::cameraLiftByGear), (std::vector<int32_t> { 0, 0, 10, 20, 20 }));
    EXPECT_EQ(ints(TrackTables::trackRowState), (std::vector<int32_t> { 0, 0, 0 }));
    EXPECT_EQ(ints(TrackTables::trackRaceCounters), (std::vector<int32_t> { 0, 0, 0 }));
    // The tables no loader fills hold their documented defaults.
    EXPECT_EQ(TrackTables::placementX.get(), nullptr);
    // These are the race-table defaults that an entry without a race section leaves in place.
    EXPECT_EQ(TrackTables::zoneCount, 0);
    EXPECT_EQ(TrackTables::fogStart, TrackTables::kNoFog);
    EXPECT_EQ(TrackTables::driftGripPercent, 100);
    // The pack is closed after a good load.
    EXPECT_EQ(PackReader::packStream.get(), nullptr);
}

// Each case fixes the inputs to scene selection and checks four things: the variant and weather it
// settles on, how many draws it takes from the game's generator, and the sky and tint colours that
// follow.
TEST_F(TrackTest, SceneSelectionSettlesVariantWeatherAndSky)
{
    struct Case {
        const char* name;
        int8_t forceDefault;
        int8_t career;
        int32_t variantBefore;
        int32_t weatherBefore;
        // seedNextWeatherDraw makes this the next answer. In the career cases it becomes the
        // weather mode directly: 1 turns weather on, 0 leaves it off.
        int32_t random; // what the generator's next randomRange(0, 2) answers
        int32_t variant;
        int32_t weather;
        // The number of generator steps the load takes. A forced default and a quick race take 0;
        // a career race takes 1.
        int randomCalls;
    };
    // Track 2, event 3: the route lighting table gives (2 + 3) % 4 = 1.
    const Case cases[] = {
        { "forced default wins over a career race", 1, 1, 3, 1, 1, 0, 0, 0 },
        { "career, weather drawn on", 0, 1, 3, 0, 1, 1, 1, 1 },
        { "career, weather drawn off", 0, 1, 0, 1, 0, 1, 0, 1 },
        // A quick race keeps the menu's variant and the previous weather, and draws nothing.
        { "quick race keeps both", 0, 0, 2, 1, 0, 2, 1, 0 },
        { "quick race, no weather", 0, 0, 3, 0, 1, 3, 0, 0 },
    };
    // Four routes let route 3 exist. Three identical entries let track 2 exist.
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.header.skyColour = 0x123456;
    entry.header.trackTintColour = 0x010203;
    entry.header.trackTintColour2 = 0x040506;
    for (int r = 0; r < 4; ++r)
        entry.routes.push_back(track_test::plainRoute(40));
    writeTrackPack(std::vector<tools::TrackEntry> { entry, entry, entry });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSelection::fixedConditions = c.forceDefault;
        Career::careerMode = c.career;
        SceneSelection::trackVariant = c.variantBefore;
        SceneSelection::weatherMode = c.weatherBefore;
        // These match load(2, 3). With variantOf, the lighting table gives (2 + 3) % 4 = 1 for
        // career races.
        SceneSelection::selectedTrack = 2;
        SceneSelection::selectedEventSlot = 3;
        // The generator is seeded so its next draw answers c.random. The returned state is the
        // start point for counting steps.
        const int64_t before = seedNextWeatherDraw(c.random);
        ASSERT_EQ(load(2, 3), 0);
        EXPECT_EQ(SceneSelection::trackVariant, c.variant);
        EXPECT_EQ(SceneSelection::skyVariant, c.variant);
        EXPECT_EQ(SceneSelection::weatherMode, c.weather);
        EXPECT_EQ(SceneSelection::fixedConditions, 0) << "a forced default is used once";
        // stepped(before, 0) is before itself, which proves that no draw happened.
        EXPECT_EQ(CoreMaths::random->seed, stepped(before, c.randomCalls)) << "draws from the game's generator";
        EXPECT_EQ(TrackTables::skyColour, track_test::skyOf(2, c.variant)) << "the header's sky colour is replaced";
        // With weather on, both tints become 0x00EBEBEB with a zero alpha byte. With weather off,
        // the header's tints keep the added alpha byte.
        EXPECT_EQ(TrackTables::trackTintColour, c.weather ? 0x00EBEBEB : kOpaque | 0x010203);
        EXPECT_EQ(TrackTables::trackTintColour2, c.weather ? 0x00EBEBEB : kOpaque | 0x040506);
    }
}

TEST_F(TrackTest, SpritesSurfacesAndScenery)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    // 148 and 255 are listed but end up unmarked. Scenery sprite 9 is unlisted but marked, and
    // scenery sprite 200 is not marked.
    entry.spriteUse = { 0, 5, 147, 148, 255 };
    entry.surfaces = {
        { -3, 127, 0, 0x102030, 0x405060 },
        { -128, 2, 1, 0xA0B0C0, 0xD0E0F0 },
    };
    // Each scenery row holds a sprite and two 32-bit values. The extremes check that full signed
    // values survive.
    entry.scenery = { { 9, -1, 0x7FFFFFFF }, { 200, 12345, -54321 } };
    entry.routes.push_back(track_test::plainRoute(40));
    // An entry with no surfaces and no scenery. Its bytes are kept and later patched to carry a
    // negative scenery count.
    tools::TrackEntry bare = tools::TrackEntry::plain();
    bare.surfaces.clear();
    bare.routes.push_back(track_test::plainRoute(40));
    std::vector<uint8_t> negativeScenery = tools::writeTrackEntry(bare);
    writeTrackPack(std::vector<std::vector<uint8_t>> { tools::writeTrackEntry(entry), tools::writeTrackEntry(bare) });

    ASSERT_EQ(load(0, 0), 0);
    // The indexes of every set flag, so the whole use list is compared at once.
    std::vector<int32_t> used = bools(SpriteLoading::trackSpriteUsed);
    std::vector<int32_t> marked;
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i])
            marked.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(marked, (std::vector<int32_t> { 0, 5, 9, 147 })) << "listed and scenery ids below 148";

    EXPECT_EQ(TrackTables::surfaceTypeCount, 2);
    ASSERT_NE(TrackTables::surfaceOffsets.get(), nullptr);
    EXPECT_EQ(ints(TrackTables::surfaceOffsets->get(0)), (std::vector<int32_t> { -3, 127 }));
    EXPECT_EQ(ints(TrackTables::surfaceOffsets->get(1)), (std::vector<int32_t> { -128, 2 }));
    EXPECT_EQ(ints(TrackTables::surfaceKinds), (std::vector<int32_t> { 0, 1 }));
    EXPECT_EQ(ints(TrackTables::surfaceColours->get(1)), (std::vector<int32_t> { kOpaque | 0xA0B0C0, kOpaque | 0xD0E0F0 }));

    EXPECT_EQ(TrackTables::sceneryCount, 2);
    EXPECT_EQ(shorts(TrackTables::scenerySprites), (std::vector<int32_t> { 9, 200 }));
    EXPECT_EQ(ints(TrackTables::sceneryValueA), (std::vector<int32_t> { -1, 12345 }));
    EXPECT_EQ(ints(TrackTables::sceneryValueB), (std::vector<int32_t> { 0x7FFFFFFF, -54321 }));

    // No surface types: one white row of kind 0 with a zero alpha byte, and a count of 0.
    ASSERT_EQ(load(1, 0), 0);
    EXPECT_EQ(TrackTables::surfaceTypeCount, 0);
    EXPECT_EQ(ints(TrackTables::surfaceOffsets->get(0)), (std::vector<int32_t> { 0, 0 }));
    EXPECT_EQ(ints(TrackTables::surfaceKinds), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(ints(TrackTables::surfaceColours->get(0)), (std::vector<int32_t> { 0x00FFFFFF, 0x00FFFFFF }));
    EXPECT_EQ(TrackTables::sceneryCount, 0);
    EXPECT_EQ(TrackTables::scenerySprites.get(), nullptr);

    // A scenery count byte of 0x80 or more: a negative count, and no scenery rows.
    const size_t sceneryCountAt = 85 + 1 + 4 + 2;
    // This checks that the offset really holds the zero scenery count before patching. A layout
    // change then fails here instead of corrupting some other field.
    ASSERT_EQ(negativeScenery[sceneryCountAt], 0);
    // Read as a signed byte, 0x80 becomes a count of -128.
    negativeScenery[sceneryCountAt] = 0x80;
    writeTrackPack(std::vector<std::vector<uint8_t>> { negativeScenery });
    ASSERT_EQ(load(0, 0), 0);
    EXPECT_EQ(TrackTables::sceneryCount, -128);
    EXPECT_EQ(TrackTables::scenerySprites.get(), nullptr);
    EXPECT_EQ(TrackTables::sceneryValueA.get(), nullptr);
}
