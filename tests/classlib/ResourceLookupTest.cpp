/*
 * Tests how ClassResources::getResourceAsStream resolves a resource name against the data folder
 * and its data.bar archive. The fixture builds on FolderRuntimeTest and writes an archive with
 * three entries; the tests then add loose files, folders or another data folder. A name ending in
 * ".bar" first looks for a regular file below the data folder, lower-cased, and otherwise falls
 * back to the archive, whose lookup ignores case. A name that would leave the folder is refused
 * with a log line and no pending exception.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/File.h"
#include "classlib/io/FileInputStream.h"
#include "classlib/io/ResourceInputStream.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ModifiedUtf8.h"

#include <filesystem>

using namespace io_test;

namespace {

std::vector<uint8_t> readAll(java_io_InputStream* stream)
{
    // bytesOf turns a null array into an empty vector.
    return bytesOf(javax_microedition_io_File::readAll(stream));
}

}

class ResourceLookup : public FolderRuntimeTest {
protected:
    void SetUp() override
    {
        FolderRuntimeTest::SetUp();
        tools::ArchiveWriter writer;
        writer.addText("level.bar", "from the archive");
        // The runtime's pool comes from FolderRuntimeTest's in-memory pool, so this entry only
        // serves the lookup of a name that does not end in ".bar".
        writer.addText("constants.bin", "pool");
        writer.addText("x.bar", "archive x");
        writeArchive(writer.finish());
    }

    java_io_InputStream* get(std::u16string_view name) { return ClassResources::getResourceAsStream(name); }
};

TEST_F(ResourceLookup, LooseBarFileOverridesTheArchiveEntry)
{
    EXPECT_EQ(readAll(get(u"/level.bar")), ascii("from the archive"));
    writeFile(m_data.file("level.bar"), ascii("loose file"));
    java_io_InputStream* loose = get(u"/level.bar");
    ASSERT_NE(loose, nullptr);
    // A loose file is served as a FileInputStream rather than from the archive.
    EXPECT_EQ(loose->classId, FileInputStream::kClassId);
    EXPECT_EQ(readAll(loose), ascii("loose file"));
    EXPECT_EQ(readAll(get(u"LEVEL.bar")), ascii("loose file")) << "the name below the data folder is lower-cased";
    EXPECT_EQ(readAll(get(u"LEVEL.BAR")), ascii("from the archive")) << "the suffix test counts case, the archive lookup does not";

    writeFile(m_data.file("packs/extra.bar"), ascii("nested"));
    EXPECT_EQ(readAll(get(u"/packs/extra.bar")), ascii("nested"));

    writeFile(m_data.file("constants.bin"), ascii("not a .bar name"));
    EXPECT_EQ(readAll(get(u"/constants.bin")), ascii("pool")) << "only \".bar\" names look for files";

    std::filesystem::remove(m_data.file("level.bar"));
    EXPECT_EQ(readAll(get(u"/level.bar")), ascii("from the archive")) << "back to the archive once the file is gone";
    EXPECT_EQ(get(u"/absent.bar"), nullptr);
    // A null String name yields null rather than raising an exception.
    EXPECT_EQ(ClassResources::getResourceAsStream(static_cast<String*>(nullptr)), nullptr);
}

TEST_F(ResourceLookup, OnlyRegularFilesOverride)
{
    // A folder named x.bar is not a regular file, so the archive entry is served instead.
    std::filesystem::create_directories(m_data.file("x.bar"));
    EXPECT_EQ(readAll(get(u"/x.bar")), ascii("archive x"));
}

TEST_F(ResourceLookup, NamesCannotLeaveTheDataFolder)
{
    // The data folder is a level below the temporary folder, so ".." has somewhere to go.
    std::string inner = m_data.file("inner");
    std::filesystem::create_directories(inner);
    ProductPaths::setDataFolder(inner);
    tools::ArchiveWriter writer;
    writer.addText("kept.bar", "archive");
    writeFile(inner + "/data.bar", writer.finish());
    writeFile(m_data.file("x.bar"), ascii("outside"));
    writeFile(m_data.file("kept.bar"), ascii("outside"));
    io_test::TempFolder elsewhere("QmElsewhere");
    writeFile(elsewhere.file("x.bar"), ascii("outside"));

    // Each name holds "..", ".", an empty segment or a backslash, or carries an absolute host path
    // after its leading slash. Every one must give null and log "refused", whatever file lies at
    // the target.
    const std::u16string refused[] = {
        u"../x.bar",
        u"/../x.bar",
        u"sub/../../x.bar",
        u"./../x.bar",
        u"..\\x.bar",
        u"sub\\..\\..\\x.bar",
        u"//x.bar",
        u"/" + ProductPaths::toText(elsewhere.file("x.bar")),
        u"a//x.bar",
        u"sub/./x.bar",
    };
    for (const std::u16string& name : refused) {
        tolv::LogCapture log;
        EXPECT_EQ(get(name), nullptr) << tools::utf16ToUtf8(name);
        EXPECT_TRUE(log.contains("getResourceAsStream: " + tools::utf16ToUtf8(name) + " refused")) << log.text();
    }
    // An absolute name with its one slash dropped is a name inside the folder: it finds nothing.
    EXPECT_EQ(get(ProductPaths::toText(elsewhere.file("x.bar"))), nullptr);
    // Ordinary names still resolve after the refusals, and no refusal leaves an exception pending.
    EXPECT_EQ(readAll(get(u"kept.bar")), ascii("archive"));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(ResourceLookup, DataFolderWithCapitalLettersAndSpaces)
{
    std::string folder = m_data.file("Game Data/Demo");
    std::filesystem::create_directories(folder);
    // The trailing slash is trimmed when the folder is set, so the archive path below does not get
    // a double slash.
    ProductPaths::setDataFolder(folder + "/");
    tools::ArchiveWriter writer;
    writer.addText("app.jad", "A: B\r\n");
    writeFile(folder + "/data.bar", writer.finish());
    writeFile(folder + "/Loose.bar", ascii("capital on disk"));
    writeFile(folder + "/loose.bar", ascii("lower case"));

    EXPECT_EQ(readAll(get(u"app.jad")), ascii("A: B\r\n"));
    // The name below the folder is lower-cased, so the lower-case file is read even though
    // "Loose.bar" also exists, while the folder part keeps its capitals and its space.
    EXPECT_EQ(readAll(get(u"/Loose.bar")), ascii("lower case"));
    // The open archive's stream records the full host path it was opened from.
    String* path = javax_microedition_io_ResourceInputStream::archiveFile->path;
    EXPECT_EQ(path->toU16String(), ProductPaths::toText(folder) + u"/data.bar") << "the folder keeps its case";
}
