// The readable sources of packs (pack definitions, text tables, the media-type list), the demo
// archive built from them, and bardump's listing of the game's resources.

#include "tests/tools/IssueText.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/DemoArchive.h"
#include "tools/formats/PackContents.h"
#include "tools/builder/PackDefinition.h"
#include "tools/bardump/PackDump.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/TextPack.h"
#include "tools/builder/TextTableSource.h"
#include "tests/tools/TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

using namespace tools;
using tools::test::ascii;

namespace {

using tools::test::joined;
using tools::test::mentions;
using tools::test::kContent;


// Reads the whole file through stream-buffer iterators; the extra parentheses around the first
// argument keep the line from parsing as a function declaration.
std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A content folder of its own: the real constants and descriptor, and the files a test writes.
class ContentFolder {
public:
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer, and the
    // changed pattern becomes the folder. A failure is recorded but construction goes on. The two
    // copied files are the ones every manifest from build() names.
    ContentFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-packs-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::filesystem::copy_file(kContent / "constants.tsv", m_dir / "constants.tsv");
        std::filesystem::copy_file(kContent / "app.jad", m_dir / "app.jad");
    }
    // Uses the error_code overload so that cleanup in a destructor reports a failure through `ec`
    // and does not throw.
    ~ContentFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Creates parent folders first, so names such as "packs/data.pack" work; trunc lets a test
    // overwrite a file it wrote earlier.
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream out(m_dir / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The standard entries plus the given manifest lines.
    DemoArchive build(const std::string& lines)
    {
        // The manifest always begins with the constants and descriptor lines, and the test's own
        // lines follow them.
        write("manifest.txt", "constants.bin constants constants.tsv\napp.jad jad app.jad\n" + lines);
        return buildDemoArchive(m_dir);
    }

private:
    std::filesystem::path m_dir;
};

}

TEST(PackDefinition, SyntaxErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each row is one bad definition and a part of the issue text it must raise; every row is
    // parsed with fresh Issues.
    const Case table[] = {
        { "1 0 cosine 513\n", "out of order" },
        { "0 0 cosine\n", "takes one argument" },
        { "0 256 cosine 5\n", "a number 0..255" },
        { "0 0 empty\n", "\"-\" for an empty entry" },
        { "0 - cosine 5\n", "a number 0..255" },
        { "0 0 cosine many\n", "table size" },
        { "0 0 cosine 70000\n", "table size" },
        { "0 0 texts ../secret.tsv\n", "inside the content folder" },
        { "0 0 file /etc/hostname\n", "inside the content folder" },
        { "0 0 noise 3\n", "unknown generator" },
        { "0 0 cosine 3\nsplit 0\n", "split N" },
        { "0 0 cosine 3\nsplit 2\nsplit 1\n", "must ascend" },
        { "zero 0 cosine 3\n", "expected" },
    };
    for (const Case& c : table) {
        Issues issues;
        parsePackDefinition(c.text, "x.pack", issues);
        EXPECT_TRUE(mentions(issues, c.message)) << c.text << "\n" << joined(issues);
    }
    Issues issues;
    // Text after '#' is ignored, "-" in the format column stores format -1, and "split 2" records
    // a file starting at entry 2.
    PackDefinition good = parsePackDefinition("# tables\n0 0 cosine 513   # comment\n1 9 file a.bin\n2 - empty\nsplit 2\n", "x.pack", issues);
    EXPECT_TRUE(issues.empty()) << joined(issues);
    ASSERT_EQ(good.entries.size(), 3u);
    EXPECT_EQ(good.entries[0].count, 513);
    EXPECT_EQ(good.entries[1].format, 9);
    EXPECT_EQ(good.entries[2].format, -1);
    ASSERT_EQ(good.splits.size(), 1u);
    EXPECT_EQ(good.splits[0].firstEntry, 2);
}

TEST(TextTableSource, ParsesAndFillsPlaceholders)
{
    Issues issues;
    // "!table E9 5" declares ids 0..4. Ids 1, 2 and 4 are not written, so they resolve to the
    // prefix plus "#" plus the id, such as "E9#1". The escapes \n and \s become a newline and a
    // space.
    TextTableSource table = parseTextTable("# texts\n!table E9 5\n0\tStart\n3\tLine\\none\\s\n", "t.tsv", issues);
    ASSERT_TRUE(issues.empty()) << joined(issues);
    EXPECT_EQ(table.resolved(), (std::vector<std::u16string> { u"Start", u"E9#1", u"E9#2", u"Line\none ", u"E9#4" }));
    EXPECT_TRUE(lintTextTable(table, u"UTF-8").empty());

    struct Case {
        const char* text;
        const char* message;
    };
    const Case syntax[] = {
        { "0\tEarly\n!table E 2\n", "before the \"!table" },
        { "!table E 0\n", "COUNT 1.." },
        { "!table E 2\n!table F 3\n", "a second !table" },
        { "!table E 2\n1\tOne\n1\tAgain\n", "written twice" },
        { "!table E 2\n01\tLeading zero\n", "expected \"N<TAB>text\"" },
        { "!table E 2\n1\ttrailing \n", "raw blank" },
        { "# nothing\n", "no \"!table" },
    };
    for (const Case& c : syntax) {
        Issues found;
        parseTextTable(c.text, "t.tsv", found);
        EXPECT_TRUE(mentions(found, c.message)) << c.text << "\n" << joined(found);
    }
    const Case lint[] = {
        { "!table E 2\n5\tBeyond\n", "beyond the table" },
        { "!table E 2\n1\t\n", "is empty" },
        { "!table E 2\n1\tTab\\there\n", "control character" },
        { "!table E 2\n1\t\\uD83C\\uDFC2\n", "cannot be written" },
    };
    // These rows parse without issues; only lintTextTable, checking against the UTF-8 encoding,
    // must find each problem.
    for (const Case& c : lint) {
        Issues found;
        TextTableSource parsed = parseTextTable(c.text, "t.tsv", found);
        ASSERT_TRUE(found.empty()) << joined(found);
        EXPECT_TRUE(mentions(lintTextTable(parsed, u"UTF-8"), c.message)) << c.text;
    }
}

TEST(DemoArchivePacks, PacksWithSubPacksAndStringTables)
{
    ContentFolder content;
    // Five entries with splits at 2 and 3 make three files: entries 0..1 in the base file, entry 2
    // in file 1, and entries 3..4 in file 2.
    content.write("packs/data.pack", "0 3 cosine 513\n1 0 sqrt 256\n2 - empty\nsplit 2\n3 5 texts t.tsv\nsplit 3\n4 7 file raw.bin\n");
    content.write("t.tsv", "!table T 3\n1\tOne\n");
    content.write("raw.bin", "RAW");
    content.write("types.txt", "# media types\naudio/x-wav\n\naudio/ogg\n");
    DemoArchive archive = content.build("@c289 strings types.txt\n@c1 respack packs/data.pack\n");
    ASSERT_TRUE(archive.ok()) << joined(archive.issues);

    // The base file under the constant's name, the sub-packs behind it as name + "." + i.
    ASSERT_EQ(archive.layout.size(), 6u);
    EXPECT_EQ(archive.layout[3].name, u"startup.pk");
    EXPECT_EQ(archive.layout[4].name, u"startup.pk.1");
    EXPECT_EQ(archive.layout[5].name, u"startup.pk.2");
    // readArchiveEntry is given names both with and without a leading slash here; the three files
    // go to readPack in file order.
    std::vector<std::vector<uint8_t>> files = { readArchiveEntry(archive.bytes, "/startup.pk"), readArchiveEntry(archive.bytes, "startup.pk.1"),
                                                readArchiveEntry(archive.bytes, "startup.pk.2") };
    PackContents pack = readPack({ files[0], files[1], files[2] });
    ASSERT_EQ(pack.entryCount, 5);
    EXPECT_EQ(*pack.entries[0].format, 3);
    EXPECT_FALSE(pack.entries[2].format.has_value());
    EXPECT_EQ(pack.entries[2].file, 1);
    size_t at = 0;
    // decodeArray reads from `at` and moves it forward; "sqrt 256" yields 256 values.
    EXPECT_EQ(decodeArray(pack.entries[1].payload, at).count(), 256u);
    auto texts = readTextPack(pack.entries[3].payload);
    // "!table T 3" gives three ids; only id 1 is written, so id 0 reads as the placeholder "T#0".
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(*texts[0], ascii("T#0"));
    EXPECT_EQ(*texts[1], ascii("One"));
    EXPECT_EQ(std::vector<uint8_t>(pack.entries[4].payload.begin(), pack.entries[4].payload.end()), ascii("RAW"));

    auto strings = readStringTable(readArchiveEntry(archive.bytes, "/types.bin"));
    // The comment line and the blank line in types.txt give no strings, so two remain.
    EXPECT_EQ(strings, (std::vector<std::vector<uint8_t>> { ascii("audio/x-wav"), ascii("audio/ogg") }));
}

TEST(DemoArchivePacks, RolePacksAreCheckedAgainstWhatTheGameReads)
{
    struct Case {
        const char* what;
        std::string pack;
        std::string manifestLine;
        const char* message;
    };
    // A definition with a single text table entry, reused where the role needs more entries.
    const std::string texts = "0 0 texts t.tsv\n";
    const Case table[] = {
        { "short cosine", "0 0 cosine 512\n1 0 sqrt 256\n", "@c1 respack p.pack\n", "at least 513" },
        { "short square root", "0 0 cosine 513\n1 0 sqrt 255\n", "@c1 respack p.pack\n", "at least 256 values" },
        { "square root missing", "0 0 cosine 513\n", "@c1 respack p.pack\n", "entry 1 is missing" },
        { "tables swapped for texts", "0 0 texts t.tsv\n1 0 sqrt 256\n", "@c1 respack p.pack\n", "entry 0" },
        { "one text table", texts, "@c2 respack p.pack\n", "entry 1 is missing" },
        { "race table too small", texts + "1 0 texts big.tsv\n2 0 texts t.tsv\n", "@c2 respack p.pack\n", "asks for ids up to 180" },
        { "an empty text table entry", "0 - empty\n1 0 texts big.tsv\n2 0 texts big.tsv\n", "@c2 respack p.pack\n",
          "entry 0 is empty" },
        { "a text the encoding cannot hold", "0 0 texts bad.tsv\n", "x.pk respack p.pack\n", "cannot be written" },
        { "a media type too long", "0 0 cosine 1\n", "@c289 strings long.txt\n", "at most 255" },
    };
    // Each row gets a fresh folder, and every helper file is written every time, so any row's pack
    // or manifest line finds the file it names.
    for (const Case& c : table) {
        ContentFolder content;
        content.write("p.pack", c.pack);
        content.write("t.tsv", "!table T 5\n");
        content.write("big.tsv", "!table B 292\n");
        content.write("bad.tsv", "!table B 2\n0\t\\uD800\n");
        std::string longLine(300, 'a');
        longLine.push_back('\n');
        content.write("long.txt", longLine);
        DemoArchive archive = content.build(c.manifestLine);
        EXPECT_FALSE(archive.ok()) << c.what;
        // A failed build must return no bytes at all, not a partial archive.
        EXPECT_TRUE(archive.bytes.empty()) << c.what;
        EXPECT_TRUE(mentions(archive.issues, c.message)) << c.what << "\n" << joined(archive.issues);
    }
}

TEST(DemoArchivePacks, IdenticalSourcesGiveIdenticalBytes)
{
    // The archive bargen built from the content, and a build in this process from a copy of the
    // whole content folder elsewhere: the folder's place does not enter the bytes.
    const std::vector<uint8_t> first = tools::test::builtDemoArchive();
    ASSERT_FALSE(first.empty()) << QM_DEMO_ARCHIVE << " has not been built";

    std::string pattern = (std::filesystem::temp_directory_path() / "qm-content-copy-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path copy = pattern;
    // Copies the whole content folder recursively, so the build elsewhere sees the same sources
    // under a different path.
    std::filesystem::copy(kContent, copy, std::filesystem::copy_options::recursive);
    DemoArchive elsewhere = buildDemoArchive(copy);
    // The copy is removed before the assertions, so a failing ASSERT cannot leave it behind.
    std::error_code ec;
    std::filesystem::remove_all(copy, ec);
    ASSERT_TRUE(elsewhere.ok()) << joined(elsewhere.issues);
    EXPECT_EQ(elsewhere.bytes, first);
}

TEST(DemoArchivePacks, BardumpListsTheStartUpTablesAndTheTexts)
{
    const std::vector<uint8_t> archive = tools::test::builtDemoArchive();
    ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
    ArchiveIndex index = readArchiveIndex(archive);
    auto pool = readConstants(readArchiveEntry(archive, "/constants.bin"));
    std::ostringstream out;
    // dumpGameResources returns true here; the damaged-pack test below expects false when it
    // prints an ERROR line.
    EXPECT_TRUE(dumpGameResources(out, archive, index, pool));
    const std::string listing = out.str();

    // The tables in full, each value once: the cosine table ends in 13, 0 at index 512.
    EXPECT_NE(listing.find("pack \"/startup.pk\" (constant 1): 2 entries in 1 file"), std::string::npos) << listing;
    EXPECT_NE(listing.find("int[513]"), std::string::npos);
    EXPECT_NE(listing.find("  512: 0\n"), std::string::npos);
    EXPECT_NE(listing.find("int[256]"), std::string::npos);
    EXPECT_NE(listing.find("  240: 248 248 249 249 250 250 251 251 252 252 253 253 254 254 255 255\n"), std::string::npos);

    // Every text of the three tables, by id, as the sources give them.
    EXPECT_NE(listing.find("pack \"/text.pk\" (constant 2): 3 entries"), std::string::npos);
    // Parses the front-end text source again, so every id and text in it must appear in the
    // listing as "id<TAB>escaped text" on a line of its own.
    const auto frontEnd = readBytes(kContent / "texts" / "front-end.en.tsv");
    Issues issues;
    TextTableSource table = parseTextTable(std::string_view(reinterpret_cast<const char*>(frontEnd.data()), frontEnd.size()), "fe", issues);
    ASSERT_TRUE(issues.empty());
    for (const auto& [id, text] : table.texts)
        EXPECT_NE(listing.find(std::to_string(id) + "\t" + escapeConstant(text) + "\n"), std::string::npos) << id;
    EXPECT_NE(listing.find("string table \"/types.bin\" (constant 289): 4 strings"), std::string::npos);
    EXPECT_EQ(listing.find("ERROR"), std::string::npos);
}

TEST(DemoArchivePacks, BardumpReportsADamagedPack)
{
    ContentFolder content;
    content.write("p.pack", "0 0 cosine 513\n1 0 sqrt 256\n");
    DemoArchive archive = content.build("@c1 respack p.pack\n");
    ASSERT_TRUE(archive.ok()) << joined(archive.issues);
    // Cut the pack's offset table: the pack entry is the last one in the archive.
    std::vector<uint8_t> bytes = archive.bytes;
    const ArchiveIndex index = readArchiveIndex(bytes);
    const ArchiveRecord* pack = index.find("/startup.pk");
    ASSERT_NE(pack, nullptr);
    // By the offset layout that withEnd writes, entry 0's end is the four little-endian bytes at
    // 10..13 of the pack. Byte 13 is the high byte, so setting it to 0x7F puts the end at
    // 0x7F000000 or more, far past the file.
    bytes[static_cast<size_t>(pack->offset) + 13] = 0x7F; // the end of entry 0 now lies past the file
    std::ostringstream out;
    // The damaged pack makes the dump return false and print an "ERROR: " line, instead of ending
    // it.
    EXPECT_FALSE(dumpGameResources(out, bytes, index, readConstants(readArchiveEntry(bytes, "/constants.bin"))));
    EXPECT_NE(out.str().find("ERROR: "), std::string::npos) << out.str();
}
