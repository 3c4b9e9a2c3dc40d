// The demo archive the build makes, read the way the game reads it: the start-up tables, the
// three text tables and the media-type table.

#include "game/base/PackReader.h"
#include "game/base/StringTable.h"
#include "game/base/TextPack.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/TextTableSource.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Whole file as bytes; a missing or unreadable file gives an empty vector, because the stream
// fails and both iterators compare equal.
std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test starts with the built demo archive installed as the game's archive and its constant
// pool loaded, so game code reads the same data it would at run time.
class DemoDataTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        const std::filesystem::path built = QM_DEMO_ARCHIVE;
        // A fatal failure here means the test body never runs, so no test reads an archive that
        // was not built.
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " has not been built";
        const std::vector<uint8_t> archive = readFile(built);
        writeArchiveBytes(archive);
        // The archive's own pool, as the runtime would load it.
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        // Copies only the constants both pools have room for; extra entries on either side are
        // ignored.
        for (size_t i = 0; i < pool.size() && i < static_cast<size_t>(StaticClass::pool()->count()); ++i)
            setConstant(static_cast<int32_t>(i), pool[i]);
        // This must come after the constants are set, because the encoding is itself one of the
        // pool's constants.
        TextPack::textEncoding = constant(game_test::kTextEncoding);
    }
};

}

TEST_F(DemoDataTest, StartUpTablesAreTheFixedPointCosineAndSquareRoot)
{
    // Both tables are read while the pack is open; the pointers are only checked after packClose.
    PackReader::packOpen(constant(game_test::kStartupPack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    Object* cosine = PackReader::packReadArrayEntry(0);
    Object* root = PackReader::packReadArrayEntry(1);
    PackReader::packClose();
    ASSERT_NE(cosine, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(cosine->classId, IntArray::kClassId);
    ASSERT_EQ(root->classId, IntArray::kClassId);
    auto* cosTable = static_cast<IntArray*>(cosine);
    auto* sqrtTable = static_cast<IntArray*>(root);

    // The quarter-wave lookup reads entries 0..512: from 1.0 down to 0, never rising.
    ASSERT_GE(cosTable->count(), 513);
    EXPECT_EQ(cosTable->get(0), 4096);
    EXPECT_EQ(cosTable->get(512), 0);
    // 4096 stands for 1.0 and 512 entries span 90 degrees, so entry 256 is 45 degrees: 4096 ×
    // 0.7071 ≈ 2896.
    EXPECT_EQ(cosTable->get(256), 2896); // cos 45 degrees
    for (int32_t i = 1; i <= 512; ++i)
        EXPECT_LE(cosTable->get(i), cosTable->get(i - 1)) << i;

    // 16 x sqrt(i) for i = 0..255.
    ASSERT_EQ(sqrtTable->count(), 256);
    for (int32_t i : { 0, 1, 4, 64, 100, 255 }) {
        // The expected value is rounded to the nearest integer. For example, i = 64 gives 16 × 8 =
        // 128, and i = 100 gives 160.
        const int32_t expected = static_cast<int32_t>(std::lround(16.0 * std::sqrt(static_cast<double>(i))));
        EXPECT_EQ(sqrtTable->get(i), expected) << i;
    }
}

TEST_F(DemoDataTest, EveryTextTableHoldsItsSourceText)
{
    // Entry 0 is the boot table, 1 the front-end table, 2 the race table; each must answer every
    // id up to what the game asks for, with the texts the sources give.
    struct Table {
        const char* source;
        // The lowest text count the game needs from this table.
        int32_t minimum;
    };
    const Table tables[] = {
        { "texts/boot.en.tsv", 5 },
        { "texts/front-end.en.tsv", 292 },
        { "texts/race.en.tsv", 181 },
    };
    // The loop index is both the text-pack entry and the index into tables, so the rows must stay
    // in pack-entry order.
    for (int32_t entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE("text table " + std::to_string(entry));
        const std::vector<uint8_t> sourceBytes = readFile(std::filesystem::path(QM_CONTENT_DIR) / tables[entry].source);
        tools::Issues issues;
        const auto source = tools::parseTextTable(std::string_view(reinterpret_cast<const char*>(sourceBytes.data()), sourceBytes.size()),
                                                  tables[entry].source, issues);
        ASSERT_TRUE(issues.empty());
        // One resolved text per id. The loaded table must hold exactly this many, no more and no
        // fewer.
        const std::vector<std::u16string> expected = source.resolved();

        TextPack::loadTextPackEntry(entry);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_GE(TextPack::textCount, tables[entry].minimum);
        ASSERT_EQ(TextPack::textCount, static_cast<int32_t>(expected.size()));
        for (int32_t id = 0; id < TextPack::textCount; ++id) {
            String* text = TextPack::getString(id);
            ASSERT_NE(text, nullptr) << "text " << id;
            EXPECT_EQ(text->toU16String(), expected[static_cast<size_t>(id)]) << "text " << id;
        }
    }
}

TEST_F(DemoDataTest, MediaTypesFollowTheFormatBytes)
{
    // Reads the media-type names through the same constant the game uses. Position i in the table
    // is the name for format byte i, which PackReader reports for each sound entry.
    StringTable::loadStringTable(constant(game_test::kStringTable));
    ObjectArray* strings = StringTable::packStrings;
    ASSERT_NE(strings, nullptr);
    const char* expected[] = { "audio/x-wav", "audio/ogg", "audio/midi", "audio/amr" };
    ASSERT_EQ(strings->count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        // Each name is stored as a byte array, not a String, so it is compared as raw bytes.
        std::vector<uint8_t> text = game_test::bytesOf(static_cast<ByteArray*>(strings->get(i)));
        EXPECT_EQ(std::string(text.begin(), text.end()), expected[i]);
    }
}
