// The text pack and the string table: texts decoded once and looked up by id, damaged tables
// refused with a log line, and the media-type table read once.

#include "classlib/io/ByteArrayInputStream.h"
#include "game/base/Util.h"
#include "game/base/PackReader.h"
#include "game/base/StringTable.h"
#include "game/base/TextPack.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/TextPack.h"

using game_test::byteArray;
using game_test::bytes;
using game_test::bytesOf;
using game_test::takePending;

namespace {

// Copies each char as one byte with no encoding step; every table built with it here holds ASCII
// text.
std::vector<uint8_t> ascii(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Overlapping matches count too, since each search resumes one character after the previous hit;
// the tests use it to show a log line was written exactly once.
int occurrences(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// A null String shows as "(null)", so a lookup that returns null fails a comparison with the empty
// text instead of dereferencing null.
std::u16string textOf(String* text) { return text ? text->toU16String() : u"(null)"; }

// A text table from UTF-8 texts; an empty text is absent.
std::vector<uint8_t> textTable(const std::vector<std::string>& texts)
{
    // An empty input text becomes nullopt, an absent entry; the writer gives it an end offset
    // equal to the previous one, as the worked example in LoadsLooksUpAndCaches checks byte for
    // byte.
    std::vector<tools::TextBytes> encoded;
    for (const std::string& text : texts) {
        if (text.empty())
            encoded.push_back(std::nullopt);
        else
            encoded.push_back(ascii(text));
    }
    return tools::writeTextPack(encoded);
}

// Raw tables: s32 C, the given end offsets, then the bytes.
std::vector<uint8_t> rawTable(int32_t count, std::vector<int32_t> ends, std::vector<uint8_t> data)
{
    // The count, offsets and bytes are written exactly as given, with no check that they agree, so
    // damaged and inconsistent tables can be built.
    tools::ByteWriter out;
    out.i32le(count);
    for (int32_t e : ends)
        out.i32le(e);
    out.bytes(data);
    return out.take();
}

// The text encoding is copied from the string constant once per test; a test that changes the
// constant must copy it into TextPack::textEncoding again before it reloads.
class TextPackTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        TextPack::textEncoding = constant(game_test::kTextEncoding);
    }

    // Entries are added in order, so the i-th table is pack entry i. The string table goes in as
    // types.bin only when bytes are given, so the default leaves the archive without one.
    void writeTextPack(std::vector<std::vector<uint8_t>> entries, std::vector<uint8_t> stringTable = {})
    {
        tools::PackWriter pack;
        for (auto& entry : entries)
            pack.add(0, std::move(entry));
        tools::ArchiveWriter archive;
        addPack(archive, u"text.pk", pack.finish());
        if (!stringTable.empty())
            archive.add("types.bin", stringTable);
        writeArchive(archive);
    }
};

}

TEST_F(TextPackTest, LoadsLooksUpAndCaches)
{
    // The worked example: C = 3, end offsets 5, 5, 9.
    std::vector<uint8_t> table = rawTable(3, { 5, 5, 9 }, ascii("HelloBye!"));
    // The writer produces the same bytes: the absent text 1 is the empty range [5,5), its end
    // repeating text 0's end.
    ASSERT_EQ(table, textTable({ "Hello", "", "Bye!" }));
    // The return is the count of bytes read: 4 for the count, plus 3 * 4 for the offsets, plus 9
    // text bytes, is 25.
    EXPECT_EQ(TextPack::loadTextPack(java_io_ByteArrayInputStream::create(byteArray(table))), 25);
    EXPECT_EQ(TextPack::textCount, 3);
    EXPECT_EQ(textOf(TextPack::getString(0)), u"Hello");
    EXPECT_EQ(textOf(TextPack::getString(1)), u"");
    EXPECT_EQ(textOf(TextPack::getString(2)), u"Bye!");
    // Before caching every lookup decodes anew.
    EXPECT_NE(TextPack::getString(0), TextPack::getString(0));

    // Every text is decoded once, so the offsets and the byte data can be dropped, as the next two
    // checks confirm; lookups after this return the stored objects.
    TextPack::cacheAllStrings();
    EXPECT_EQ(TextPack::textOffsets.get(), nullptr);
    EXPECT_EQ(TextPack::textData.get(), nullptr);
    String* hello = TextPack::getString(0);
    EXPECT_EQ(textOf(hello), u"Hello");
    EXPECT_EQ(TextPack::getString(0), hello) << "a cached text is one object";
    EXPECT_EQ(textOf(TextPack::getString(1)), u"");
    // Util's lookups see the table TextPack loaded, cached texts included.
    EXPECT_EQ(textOf(Util::getString(2)), u"Bye!");
    CharArray* chars = Util::getStringChars(2);
    ASSERT_NE(chars, nullptr);
    // "Bye!" is four chars, one per byte of this ASCII text.
    EXPECT_EQ(chars->count(), 4);

    // Ids outside the table, cached or not, read as the empty text, as absent ones do.
    for (int32_t id : { -1, 3, INT32_MAX, INT32_MIN })
        EXPECT_EQ(textOf(TextPack::getString(id)), u"") << id;
    EXPECT_EQ(tolv::exceptionPending(), nullptr);

    // Freeing empties the table, so id 0, valid before, now reads as the empty text.
    Util::freeTextPack();
    EXPECT_EQ(TextPack::textCount, 0);
    EXPECT_EQ(textOf(TextPack::getString(0)), u"");
}

TEST_F(TextPackTest, EntriesReplaceEachOther)
{
    // Two tables in one pack: entry 0 holds three texts, entry 1 holds two, the second of them
    // absent.
    writeTextPack({ textTable({ "Quick race", "Career", "Options" }), textTable({ "Resume", "" }) });
    TextPack::loadTextPackEntry(0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(PackReader::packStream.get(), nullptr) << "the pack is closed after the load";
    EXPECT_EQ(textOf(TextPack::getString(2)), u"Options");

    // Loading another entry drops the first table wholly; the extra argument does not change which
    // entry is read here.
    TextPack::loadTextPackEntry(1, 12345);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(TextPack::textCount, 2);
    EXPECT_EQ(textOf(TextPack::getString(0)), u"Resume");
    EXPECT_EQ(textOf(TextPack::getString(1)), u"");
    EXPECT_EQ(textOf(TextPack::getString(2)), u"") << "nothing of the first table stays";

    // The archive lists the pack with a leading slash, the same path the log lines name.
    TextPack::loadTextPackFrom(tolv::newString("/text.pk"), 0);
    EXPECT_EQ(textOf(TextPack::getString(1)), u"Career");
}

TEST_F(TextPackTest, ATableShortOfTheTextsTheGameShowsIsKeptWithOneLine)
{
    // Table 2 is the race's: the game shows texts up to 171 from it (TextsShown.h).
    std::vector<std::string> texts;
    // Ten texts, ids 0 to 9, far short of id 171.
    for (int i = 0; i < 10; ++i)
        texts.push_back("race " + std::to_string(i));
    writeTextPack({ textTable({ "boot" }), textTable({ "menu" }), textTable(texts) });
    tolv::LogCapture log;
    TextPack::loadTextPackEntry(2);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The shortfall is logged once per load, naming the entry, the pack, the count held and the
    // last id shown.
    EXPECT_EQ(occurrences(log.text(), "text pack: entry 2 of /text.pk holds 10 texts, the game shows texts up to 171; the missing ones are empty"), 1)
        << log.text();
    EXPECT_EQ(TextPack::textCount, 10);
    EXPECT_EQ(textOf(TextPack::getString(9)), u"race 9");
    // An id past the loaded count reads as the empty text rather than failing.
    EXPECT_EQ(textOf(TextPack::getString(171)), u"");

    // A table that reaches the last text the game shows is taken without a word.
    texts.resize(172, "x");
    // 172 texts make ids 0 to 171, so the last id shown exists.
    writeTextPack({ textTable({ "boot" }), textTable({ "menu" }), textTable(texts) });
    tolv::LogCapture quiet;
    TextPack::loadTextPackEntry(2);
    EXPECT_FALSE(quiet.contains("text pack")) << quiet.text();
    EXPECT_EQ(TextPack::textCount, 172);
}

TEST_F(TextPackTest, TextsDecodeInTheGamesEncoding)
{
    // Eight characters: ü and ß take two UTF-8 bytes each and € three, so the encoded text is 12
    // bytes.
    const std::u16string text = u"Gr\u00FC\u00DFe \u20AC5";
    writeTextPack({ tools::writeTextPack({ tools::encodeGameText(text, u"UTF-8") }) });
    TextPack::loadTextPackEntry(0);
    EXPECT_EQ(textOf(TextPack::getString(0)), text);

    // The same bytes read as ISO-8859-1 give one character per byte.
    setConstant(game_test::kTextEncoding, u"ISO-8859-1");
    // SetUp copied the constant only once, so the new value must be copied in before the reload.
    TextPack::textEncoding = constant(game_test::kTextEncoding);
    TextPack::loadTextPackEntry(0);
    String* latin = TextPack::getString(0);
    ASSERT_NE(latin, nullptr);
    // Latin-1 maps each of the 12 UTF-8 bytes to a char of its own, giving 12 chars where UTF-8
    // gave 8.
    EXPECT_EQ(latin->length(), static_cast<int32_t>(tools::encodeGameText(text, u"UTF-8").size()));
}

TEST_F(TextPackTest, DamagedTablesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> entry;
        const char* logLine;
    };
    // Each case claims more texts than its offsets can hold: count -1; count 0x7FFFFFFF with one
    // offset; count 5 with only 10 bytes after the count, where the offsets alone need 20; count 2
    // followed by 2 offset bytes.
    const Case table[] = {
        { "negative count", rawTable(-1, {}, {}), "count does not fit" },
        { "count of two billion", rawTable(0x7FFFFFFF, { 1 }, ascii("x")), "count does not fit" },
        { "more texts than offset bytes", rawTable(5, { 1, 2 }, ascii("ab")), "count does not fit" },
        { "offsets cut short", bytes({ 2, 0, 0, 0, 1, 0 }), "count does not fit" },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        writeTextPack({ c.entry });
        // Heap use is taken before the load so that a refused count is shown not to size an
        // allocation: the peak may rise at most 16 KiB above the use before.
        const size_t peakBefore = m_runtime->movableHeap().peakUsed();
        const size_t usedBefore = m_runtime->movableHeap().heapUsed();
        tolv::LogCapture log;
        TextPack::loadTextPackEntry(0);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        EXPECT_TRUE(log.contains("text pack: entry 0 of /text.pk: ")) << log.text();
        EXPECT_TRUE(log.contains("the table is refused and its texts are empty")) << log.text();
        // A refused table leaves no texts at all, never part of one.
        EXPECT_EQ(TextPack::textCount, 0);
        EXPECT_EQ(textOf(TextPack::getString(0)), u"");
        // Every reader of a text gets something to draw: never null.
        CharArray* chars = Util::getStringChars(0);
        ASSERT_NE(chars, nullptr);
        EXPECT_EQ(chars->count(), 0);
        EXPECT_LE(m_runtime->movableHeap().peakUsed(), std::max(peakBefore, usedBefore + 16 * 1024));
    }

}

// Nothing checks the numbers of a text entry against each other: bytes after the last text are
// not read, and only a text whose range does not lie in the text bytes reads as the empty text.
// The text bytes are taken as far as the entry holds them, never more.
TEST_F(TextPackTest, EntriesAreReadWhateverTheirOffsetsSay)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> entry;
        std::vector<std::u16string> texts;
        const char* logLine; // null: nothing logged
    };
    // Each text runs from the previous end, 0 for text 0, to its own end. So ends 5, 2, 9 give
    // [0,5) "Hello", then [5,2), which is empty and logged, then [2,9) "lloBye!". Ends -4, 3 put
    // both ranges outside the 3 bytes. End 900 against 6 bytes empties text 2 only.
    const Case table[] = {
        { "bytes behind the last text", rawTable(2, { 1, 2 }, ascii("abXYZ")), { u"a", u"b" }, nullptr },
        { "offsets out of order", rawTable(3, { 5, 2, 9 }, ascii("HelloBye!")), { u"Hello", u"", u"lloBye!" },
          "1 texts from text 1 do not lie in the 9 text bytes" },
        { "a negative first offset", rawTable(2, { -4, 3 }, ascii("abc")), { u"", u"" }, "2 texts from text 0 do not lie in the 3 text bytes" },
        { "texts longer than the entry", rawTable(3, { 3, 5, 900 }, ascii("abcdef")), { u"abc", u"de", u"" },
          "1 texts from text 2 do not lie in the 6 text bytes" },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        writeTextPack({ c.entry });
        const size_t peakBefore = m_runtime->movableHeap().peakUsed();
        const size_t usedBefore = m_runtime->movableHeap().heapUsed();
        tolv::LogCapture log;
        TextPack::loadTextPackEntry(0);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        // These tables are loaded and never refused; only texts whose ranges fall outside the
        // bytes are logged, counted and named by the first of them.
        EXPECT_FALSE(log.contains("refused")) << log.text();
        if (c.logLine) {
            EXPECT_TRUE(log.contains(std::string("text pack: entry 0 of /text.pk: ") + c.logLine)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("do not lie")) << log.text();
        }
        ASSERT_EQ(TextPack::textCount, static_cast<int32_t>(c.texts.size()));
        for (size_t id = 0; id < c.texts.size(); ++id)
            EXPECT_EQ(textOf(TextPack::getString(static_cast<int32_t>(id))), c.texts[id]) << id;
        EXPECT_LE(m_runtime->movableHeap().peakUsed(), std::max(peakBefore, usedBefore + 16 * 1024));
    }

    // From a stream of its own, as much as the stream holds.
    TextPack::freeTextPack();
    // One byte past the table: the load reads 4 + 2 * 4 + 6 = 18 bytes and leaves 0x55 unread.
    std::vector<uint8_t> data = textTable({ "one", "two" });
    data.push_back(0x55);
    EXPECT_EQ(TextPack::loadTextPack(java_io_ByteArrayInputStream::create(byteArray(data))), 18);
    EXPECT_EQ(TextPack::textCount, 2);
    EXPECT_EQ(textOf(TextPack::getString(1)), u"two");
    tolv::LogCapture log;
    TextPack::freeTextPack();
    // End 50 claims 50 text bytes but the stream holds 5. The load takes those 5, returns 12 + 5,
    // and text 1's range [2,50) reads as empty.
    data = rawTable(2, { 2, 50 }, ascii("short"));
    EXPECT_EQ(TextPack::loadTextPack(java_io_ByteArrayInputStream::create(byteArray(data))), 12 + 5);
    EXPECT_EQ(textOf(TextPack::getString(0)), u"sh");
    EXPECT_EQ(textOf(TextPack::getString(1)), u"");
    // Read from a bare stream, the log line names "a stream" where a load from a pack names the
    // entry and the pack.
    EXPECT_TRUE(log.contains("text pack: a stream: 1 texts from text 1 do not lie in the 5 text bytes")) << log.text();
}

TEST_F(TextPackTest, MissingTextPackLeavesTheExceptionPending)
{
    // With no text pack in the archive, the load leaves IOException pending and holds no texts.
    writeArchive(tools::ArchiveWriter {});
    TextPack::loadTextPackEntry(0);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_EQ(TextPack::textCount, 0);
    // An entry the pack does not have.
    writeTextPack({ textTable({ "a" }) });
    // Only entry 0 exists, so asking for entry 3 also leaves IOException pending.
    TextPack::loadTextPackEntry(3);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
}

TEST_F(TextPackTest, Utf8ToString)
{
    struct Case {
        std::vector<uint8_t> data;
        std::u16string expected;
    };
    // Three inputs make the whole text empty, not just the bad part: a stray continuation byte, a
    // three-byte form cut short (losing the "A" before it), and a two-byte form whose second byte
    // is not a continuation. For 0xF1, its low four bits (1) and the low six bits of 0x82 and 0xAC
    // (0x02 and 0x2C) give 0x1000 + 0x80 + 0x2C = 0x10AC.
    const Case table[] = {
        { ascii("plain"), u"plain" },
        { bytes({ 0xC3, 0xBC }), u"\u00FC" },
        { bytes({ 0xE2, 0x82, 0xAC, 0x41 }), u"\u20ACA" },
        // A lead byte with its top three bits set takes the three-byte form, whatever its fourth bit.
        { bytes({ 0xF1, 0x82, 0xAC }), u"\u10AC" },
        { bytes({ 0x80 }), u"" },
        { bytes({ 0x41, 0xE2, 0x82 }), u"" },
        { bytes({ 0xC3, 0x41 }), u"" },
        { {}, u"" },
    };
    for (const Case& c : table) {
        // The arguments are the array, the first byte and the byte count.
        String* text = TextPack::utf8ToString(byteArray(c.data), 0, static_cast<int32_t>(c.data.size()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toU16String(), c.expected);
    }
    // Failure is string constant 26 itself.
    EXPECT_EQ(TextPack::utf8ToString(byteArray(bytes({ 0x80 })), 0, 1), constant(game_test::kEmptyText));
    // A part of the array, and a range outside it.
    EXPECT_EQ(textOf(TextPack::utf8ToString(byteArray(ascii("abcdef")), 2, 3)), u"cde");
    // Bytes 2 to 6 of a 3-byte array: null is returned with ArrayIndexOutOfBoundsException
    // pending, not the empty text.
    EXPECT_EQ(TextPack::utf8ToString(byteArray(ascii("abc")), 2, 5), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::ArrayIndexOutOfBoundsException);
}

TEST_F(TextPackTest, StringTableIsReadOnce)
{
    // Three entries with an empty middle one; the helper always writes a text pack too.
    writeTextPack({ textTable({ "a" }) }, tools::writeStringTable({ ascii("audio/x-wav"), {}, ascii("audio/midi") }));
    StringTable::loadStringTable(constant(game_test::kStringTable));
    ObjectArray* strings = StringTable::packStrings;
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->count(), 3);
    EXPECT_EQ(bytesOf(static_cast<ByteArray*>(strings->get(0))), ascii("audio/x-wav"));
    // An empty entry is a zero-length array, not null.
    EXPECT_EQ(static_cast<ByteArray*>(strings->get(1))->count(), 0);
    EXPECT_EQ(bytesOf(static_cast<ByteArray*>(strings->get(2))), ascii("audio/midi"));

    // A second call does nothing, whatever it names.
    StringTable::loadStringTable(tolv::newString("/nothing.bin"));
    // The same array object stays, so the first table loaded is the one kept.
    EXPECT_EQ(StringTable::packStrings.get(), strings);
}

TEST_F(TextPackTest, StringTableGivesThePackReaderBack)
{
    writeTextPack({ textTable({ "first", "second" }) }, tools::writeStringTable({ ascii("audio/ogg") }));
    // The pack reader is opened and positioned at entry 0 first, to show the string-table load
    // puts its stream, position and name back.
    PackReader::packOpen(constant(game_test::kTextPack));
    // packSeekEntry returns the entry's byte size, compared below with what loadTextPack reads.
    const int32_t size = PackReader::packSeekEntry(0);
    java_io_InputStream* stream = PackReader::packStream;
    const int32_t position = PackReader::packPos;

    StringTable::loadStringTable(constant(game_test::kStringTable));
    ASSERT_NE(StringTable::packStrings.get(), nullptr);
    EXPECT_EQ(StringTable::packStrings->count(), 1);
    EXPECT_EQ(PackReader::packStream.get(), stream);
    EXPECT_EQ(PackReader::packPos, position);
    EXPECT_EQ(textOf(PackReader::packName), u"/text.pk");

    // The entry is still read from where it stood.
    EXPECT_EQ(TextPack::loadTextPack(PackReader::packStream), size);
    EXPECT_EQ(textOf(TextPack::getString(1)), u"second");
}

TEST_F(TextPackTest, MissingOrDamagedStringTableIsEmpty)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> table; // empty: no resource at all
        const char* logLine;
    };
    // A missing resource and a damaged table each leave an empty array and a log line; the case
    // with no strings checks no log line.
    const Case cases[] = {
        { "missing", {}, "missing resource" },
        { "no strings", bytes({ 0 }), nullptr },
        { "fewer strings than counted", bytes({ 3, 1, 'a' }), "damaged" },
        { "string cut short", bytes({ 1, 9, 'a', 'b' }), "damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // packStrings is cleared first, since loadStringTable does nothing once it is set.
        StringTable::packStrings = nullptr;
        tools::ArchiveWriter archive;
        // Without bytes the archive gets no types.bin at all.
        if (!c.table.empty())
            archive.add("types.bin", c.table);
        writeArchive(archive);
        tolv::LogCapture log;
        StringTable::loadStringTable(constant(game_test::kStringTable));
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        // Every case leaves a non-null, empty array for readers.
        ASSERT_NE(StringTable::packStrings.get(), nullptr);
        EXPECT_EQ(StringTable::packStrings->count(), 0);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        }
    }
}
