// The readable source of a rider-parameter entry: the bytes it gives, and the findings for a
// source the loader could not read as meant.

#include "tests/tools/IssueText.h"
#include "tools/builder/RiderParamsSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tools;

namespace {

using tools::test::joined;

}

TEST(RiderParamsSource, EncodesLittleEndianInFieldOrder)
{
    Issues issues;
    // Text after # is skipped. The 16-bit values are little-endian: 258 gives 02 01, 384 gives 80
    // 01 and 65535 gives FF FF. Side -1 is the signed byte FF.
    auto bytes = buildRiderEntry("flag 1\nscale 258\nrate 384 # 1.5\nmodeSpeeds 1 2 3 4 65535\nspeedSteps 36\n"
                                 "extents 1 2 3 4 5 6 7 8 9 10 11 12 13 14 255\nside -1\n",
                                 "rider.txt", issues);
    ASSERT_TRUE(bytes) << joined(issues);
    // speedSteps 36 is written as a count byte 1 followed by 36 in 16 bits (1, 36, 0), which makes
    // 34 bytes in all.
    const std::vector<uint8_t> expected = { 1, 2, 1, 0x80, 1, 1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF, 1, 36, 0,
                                            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255, 0xFF };
    EXPECT_EQ(*bytes, expected);

    // Blocks, for other entity kinds: each count followed by three bytes per unit.
    bytes = buildRiderEntry("flag 0\nscale 0\nrate 0\nmodeSpeeds 0 0 0 0 0\nspeedSteps\nextents 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                            "blocks 1 0 0 0 0 0 0 0 0 2\nside 5\n",
                            "rider.txt", issues);
    ASSERT_TRUE(bytes) << joined(issues);
    // An empty speedSteps writes only its count byte 0. The ten block counts take a byte each, and
    // their sum, 1 + 2 = 3 units, adds three bytes per unit.
    EXPECT_EQ(bytes->size(), 1u + 2 + 2 + 10 + 1 + 15 + 10 + 3 * 3 + 1);
    EXPECT_EQ(bytes->back(), 5);
}

TEST(RiderParamsSource, RefusesWhatTheLoaderWouldMisread)
{
    const std::string good = "flag 1\nscale 1\nrate 1\nmodeSpeeds 1 2 3 4 5\nspeedSteps 1\nextents 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\nside 0\n";
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* finding;
    };
    const Case cases[] = {
        { "four mode speeds", "modeSpeeds 1 2 3 4 5", "modeSpeeds 1 2 3 4", "modeSpeeds takes 5 values" },
        { "a speed above 16 bits", "modeSpeeds 1 2 3 4 5", "modeSpeeds 1 2 3 4 65536", "not a number 0..65535" },
        { "an extent above a byte", "extents 1 2", "extents 256 2", "not a number 0..255" },
        { "side beyond a signed byte", "side 0", "side -129", "not a number -128..127" },
        { "fields out of order", "scale 1\nrate 1", "rate 1\nscale 1", "expected \"scale\"" },
        { "the side missing", "side 0\n", "", "ends before \"side\"" },
        { "a flag of 2", "flag 1", "flag 2", "not a number 0..1" },
    };
    for (const Case& c : cases) {
        std::string text = good;
        size_t at = text.find(c.from);
        // Each case edits the first match in the good text. Without this check, a pattern that no
        // longer matches would quietly test the unchanged, valid source.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        Issues issues;
        EXPECT_FALSE(buildRiderEntry(text, "rider.txt", issues)) << c.name;
        // The finding only has to appear somewhere in the joined issue text, not as the whole
        // message.
        EXPECT_NE(joined(issues).find(c.finding), std::string::npos) << c.name << ": " << joined(issues);
    }
}

TEST(RiderParamsSource, TheDemoRiderBuilds)
{
    // If this file cannot be opened, text is left empty.
    std::ifstream in(std::filesystem::path(QM_CONTENT_DIR) / "riders" / "player.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Issues issues;
    auto bytes = buildRiderEntry(text, "player.txt", issues);
    ASSERT_TRUE(bytes) << joined(issues);
    // This lower bound is the fixed fields with an empty speedSteps and no blocks, which comes to
    // 32 bytes.
    EXPECT_GE(bytes->size(), 1u + 2 + 2 + 10 + 1 + 15 + 1);
}
