/*
 * Tests that the demo archive builds from the content folder and holds what the runtime reads
 * first: the constant pool as "/constants.bin" and the descriptor as "app.jad". Tests also check
 * that builds are byte-identical, wherever the content sits and however many ran before. Tests
 * that break the manifest or the constants build from a ContentCopy, a temporary copy of the
 * content whose manifest each test writes itself. A failed build is expected to leave no bytes and
 * to name each problem among its issues.
 */
#include "tests/tools/IssueText.h"
#include "runtime/StringConstants.h"
#include "tools/formats/AppJad.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/ConstantRoles.h"
#include "tools/builder/DemoArchive.h"
#include "tools/formats/ModifiedUtf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace tools;
namespace sc = tolv::sc;

namespace {

using tools::test::joined;
using tools::test::kContent;


std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty vector, so callers compare against empty
    // contents rather than fail here.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A content folder of its own for one test: the real constants and descriptor, and a manifest the
// test writes.
class ContentCopy {
public:
    ContentCopy()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-content-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so pattern holds the made folder's
        // name afterwards.
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_dir = pattern;
        // Every source the manifest may name; the manifest itself is each test's own.
        std::filesystem::copy(kContent, m_dir, std::filesystem::copy_options::recursive);
        // MissingManifest depends on this removal, since it writes no manifest of its own.
        std::filesystem::remove(m_dir / "manifest.txt");
    }
    ~ContentCopy()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    void write(const std::string& name, const std::string& text)
    {
        // Truncating lets a test replace a copied source, as LintFailuresStopTheBuild does with
        // constants.tsv.
        std::ofstream out(m_dir / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// Each line is "name kind source": the pool built from constants.tsv and the descriptor copied
// from app.jad, the two entries a manifest must have; other tests append one line to it.
const char* kStandardManifest = "constants.bin constants constants.tsv\napp.jad jad app.jad\n";

}

TEST(DemoArchive, RealContentBuilds)
{
    // bargen built it from the real content at build time, and refuses to write an archive the
    // builder found problems in.
    const std::vector<uint8_t> bytes = tools::test::builtDemoArchive();
    ASSERT_FALSE(bytes.empty()) << QM_DEMO_ARCHIVE << " has not been built";

    ArchiveIndex index = readArchiveIndex(bytes);
    ASSERT_TRUE(index.ok());
    EXPECT_TRUE(index.warnings.empty());
    ASSERT_GE(index.records.size(), 2u);
    // The pool comes first and the descriptor second, in the manifest's order.
    EXPECT_EQ(index.records[0].name, u"constants.bin");
    EXPECT_EQ(index.records[1].name, u"app.jad");

    // What the runtime reads at start: "/constants.bin" and "app.jad".
    auto pool = readConstants(readArchiveEntry(bytes, "/constants.bin"));
    EXPECT_GE(pool.size(), static_cast<size_t>(sc::kMinimumPoolSize));
    EXPECT_EQ(pool[sc::kEmptyText], u"");
    EXPECT_EQ(pool[sc::kTextEncoding], u"UTF-8");

    auto jadBytes = readArchiveEntry(bytes, "app.jad");
    EXPECT_EQ(jadBytes, readBytes(kContent / "app.jad"));
    AppJad jad = parseAppJad(jadBytes);
    for (int32_t key : roles::kPropertyKeys) {
        SCOPED_TRACE(key);
        // Every property key's pool text, converted to UTF-8, must name a property the descriptor
        // defines.
        EXPECT_NE(jad.get(utf16ToUtf8(pool[key])), nullptr);
    }
    EXPECT_EQ(*jad.get("MIDlet-1"), "Quellmark, , Quorvex");
}

TEST(DemoArchive, TwoBuildsAreByteIdentical)
{
    // The archive bargen built in a process of its own, and two builds in this one: the second
    // build of a process (whatever the first left behind) and a build from a copy of the content
    // in another folder (the folder's location does not enter the bytes).
    const std::vector<uint8_t> built = tools::test::builtDemoArchive();
    ASSERT_FALSE(built.empty()) << QM_DEMO_ARCHIVE << " has not been built";
    ContentCopy copy;
    auto manifest = readBytes(kContent / "manifest.txt");
    // The real manifest is copied as bytes, so the copy differs from kContent only in its folder.
    copy.write("manifest.txt", std::string(manifest.begin(), manifest.end()));
    DemoArchive elsewhere = buildDemoArchive(copy.dir());
    ASSERT_TRUE(elsewhere.ok()) << joined(elsewhere.issues);
    EXPECT_EQ(elsewhere.bytes, built);
    // A second build in the same process must not depend on anything the first one left behind.
    DemoArchive second = buildDemoArchive(kContent);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.bytes, built);
}

TEST(DemoArchive, BuiltFileMatchesTheSources)
{
    std::filesystem::path built = QM_DEMO_ARCHIVE;
    // Unlike the other tests, a missing archive skips this test rather than failing it.
    if (!std::filesystem::exists(built))
        GTEST_SKIP() << built << " has not been built";
    DemoArchive archive = buildDemoArchive(kContent);
    ASSERT_TRUE(archive.ok());
    EXPECT_EQ(readBytes(built), archive.bytes) << "rebuild the project: " << built << " is stale";
}

TEST(DemoArchive, ConstantNamesResolveThroughThePool)
{
    ContentCopy copy;
    copy.write("blob.bin", "xyz");
    // The fourth entry is named by pool constant 289 rather than by text, and the builder stores
    // that constant's text.
    copy.write("manifest.txt", std::string(kStandardManifest) + "@c289 file blob.bin\n");
    DemoArchive archive = buildDemoArchive(copy.dir());
    ASSERT_TRUE(archive.ok()) << joined(archive.issues);
    ASSERT_EQ(archive.layout.size(), 3u);
    EXPECT_EQ(archive.layout[2].name, u"types.bin"); // "/types.bin" without its slash
    // The archive is looked up by the slashed name, as the runtime asks for it.
    EXPECT_EQ(readArchiveEntry(archive.bytes, "/types.bin"), (std::vector<uint8_t> { 'x', 'y', 'z' }));
}

TEST(DemoArchive, ManifestProblemsAreReported)
{
    struct Case {
        const char* what;
        std::string manifest;
        const char* message;
    };
    const Case table[] = {
        { "no constants", "app.jad jad app.jad\n", "no \"constants\" entry" },
        { "no descriptor", "constants.bin constants constants.tsv\n", "no \"jad\" entry" },
        { "constants under another name", "pool.bin constants constants.tsv\napp.jad jad app.jad\n", "must be named constants.bin" },
        { "two constants entries", std::string(kStandardManifest) + "constants2.bin constants constants.tsv\n", "a second" },
        { "unknown kind", std::string(kStandardManifest) + "x.bin pack x\n", "unknown kind" },
        { "source outside the folder", std::string(kStandardManifest) + "x.bin file ../x\n", "inside the content folder" },
        { "absolute source", std::string(kStandardManifest) + "x.bin file /etc/hostname\n", "inside the content folder" },
        { "missing source", std::string(kStandardManifest) + "x.bin file nothing.bin\n", "cannot read" },
        { "too few fields", std::string(kStandardManifest) + "x.bin file\n", "expected \"name kind source\"" },
        { ".bar name", std::string(kStandardManifest) + "x.bar file app.jad\n", "\".bar\"" },
        { "duplicate name", std::string(kStandardManifest) + "APP.JAD file app.jad\n", "ASCII case" },
        { "constant beyond the pool", std::string(kStandardManifest) + "@c5000 file app.jad\n", "beyond the pool" },
        { "bad constant reference", std::string(kStandardManifest) + "@cx file app.jad\n", "not of the form @cN" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's manifest or files from reaching the next.
        ContentCopy copy;
        copy.write("manifest.txt", c.manifest);
        DemoArchive archive = buildDemoArchive(copy.dir());
        EXPECT_FALSE(archive.ok());
        EXPECT_TRUE(archive.bytes.empty());
        // Each message is matched as a substring of all issues joined, so its position among them
        // does not matter.
        EXPECT_NE(joined(archive.issues).find(c.message), std::string::npos) << joined(archive.issues);
    }
}

TEST(DemoArchive, LintFailuresStopTheBuild)
{
    ContentCopy copy;
    copy.write("manifest.txt", kStandardManifest);
    // Only constants 0 and 26 are defined, so the lint must report both the gap and the wrong text
    // of constant 26.
    copy.write("constants.tsv", "0\tzero\n26\tnot empty\n");
    DemoArchive archive = buildDemoArchive(copy.dir());
    EXPECT_FALSE(archive.ok());
    EXPECT_TRUE(archive.bytes.empty());
    std::string text = joined(archive.issues);
    EXPECT_NE(text.find("constants 1..25 are missing"), std::string::npos) << text;
    EXPECT_NE(text.find("constant 26: must be the empty text"), std::string::npos) << text;
}

TEST(DemoArchive, MissingManifest)
{
    ContentCopy copy;
    // The constructor removed the copied manifest, and nothing writes one here.
    DemoArchive archive = buildDemoArchive(copy.dir());
    EXPECT_FALSE(archive.ok());
    EXPECT_NE(joined(archive.issues).find("cannot read the manifest"), std::string::npos);
}
