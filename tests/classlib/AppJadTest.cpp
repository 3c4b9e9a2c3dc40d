/*
 * Tests AppDescriptor::parse, which passes each name and value of a descriptor text to a callback.
 * A table of texts covers line ends, trimming, colons, empty and duplicate parts and skipped
 * lines. Further tests check the log line for a skipped line and compare the demo archive's
 * app.jad with the result of the tools parser.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/AppDescriptor.h"
#include "classlib/io/ClassResources.h"
#include "classlib/io/File.h"
#include "tools/formats/AppJad.h"
#include "tools/formats/BarReader.h"

#include <filesystem>
#include <utility>

using namespace io_test;
using AppJad = FolderRuntimeTest;

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs parse(String* descriptor)
{
    Pairs puts;
    // Pairs are collected in callback order, so the tests also check order and duplicates.
    AppDescriptor::parse(descriptor, [&](String* name, String* value) { puts.emplace_back(name->toU16String(), value->toU16String()); });
    return puts;
}

Pairs parse(std::u16string_view descriptor)
{
    // Wraps the UTF-16 text in a runtime String through text().
    return parse(text(descriptor));
}

}

TEST_F(AppJad, LinesBecomeProperties)
{
    struct Case {
        const char* what;
        std::u16string text;
        Pairs expected;
    } cases[] = {
        { "two CR LF lines", u"MIDlet-Name: Quellmark\r\nMIDlet-Version: 1.0.0\r\n",
            { { u"MIDlet-Name", u"Quellmark" }, { u"MIDlet-Version", u"1.0.0" } } },
        { "colons in the value", u"Link: https://www.example.org:8080/a?b=c:d\r\n", { { u"Link", u"https://www.example.org:8080/a?b=c:d" } } },
        { "last line without LF", u"A: 1\nB: 2", { { u"A", u"1" }, { u"B", u"2" } } },
        { "blanks trimmed", u" \t A  :\t B  \r\n", { { u"A", u"B" } } },
        { "no blanks at all", u"A:B", { { u"A", u"B" } } },
        { "empty value", u"Key:\r\n", { { u"Key", u"" } } },
        { "empty name", u": value\n", { { u"", u"value" } } },
        { "duplicates in order", u"A: 1\nA: 2\n", { { u"A", u"1" }, { u"A", u"2" } } },
        { "names keep their case", u"a: 1\nA: 2\n", { { u"a", u"1" }, { u"A", u"2" } } },
        { "Latin-1 characters", u"Name: Caf\u00E9\r\n", { { u"Name", u"Caf\u00E9" } } },
        { "a line without a colon is skipped", u"no colon here\r\nA: 1\r\n", { { u"A", u"1" } } },
        { "the colon of the next line stays there", u"first line\nSecond: value\n", { { u"Second", u"value" } } },
        { "empty lines are skipped", u"A: 1\r\n\r\n\nB: 2\r\n", { { u"A", u"1" }, { u"B", u"2" } } },
        { "only a line end", u"\r\n", {} },
        { "empty text", u"", {} },
        { "last line without colon or LF", u"A: 1\nlast", { { u"A", u"1" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text), c.expected) << c.what;
    // A null descriptor makes no call at all.
    EXPECT_TRUE(parse(static_cast<String*>(nullptr)).empty());
}

TEST_F(AppJad, SkippedLinesAreLogged)
{
    tolv::LogCapture log;
    parse(u"A: 1\r\nbroken\r\nB: 2");
    EXPECT_TRUE(log.contains("app.jad: line 2 has no ':'; skipped")) << log.text();
}

TEST_F(AppJad, DemoDescriptorThroughTheArchive)
{
    std::filesystem::path demo(QM_DEMO_ARCHIVE);
    ASSERT_TRUE(std::filesystem::exists(demo)) << "build the demo_archive target first";
    // Pointing the data folder at the demo archive's folder makes ClassResources read app.jad from
    // that archive.
    ProductPaths::setDataFolder(demo.parent_path().string());
    std::vector<uint8_t> jad = tools::readArchiveEntry(readFile(demo.string()), "app.jad");

    ByteArray* bytes = javax_microedition_io_File::readAll(ClassResources::getResourceAsStream(u"app.jad"));
    ASSERT_NE(bytes, nullptr);
    std::vector<uint8_t> read = bytesOf(bytes);
    EXPECT_EQ(read, jad);
    // Each byte is widened to one char16_t, so the descriptor is read as Latin-1.
    std::u16string widened(read.begin(), read.end());

    Pairs expected;
    // The expected pairs come from the tools' own app.jad parser, so both parsers must agree on
    // the real file.
    for (const tools::AppJadLine& line : tools::parseAppJad(jad).lines)
        expected.emplace_back(std::u16string(line.name.begin(), line.name.end()), std::u16string(line.value.begin(), line.value.end()));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(parse(widened), expected);
}
