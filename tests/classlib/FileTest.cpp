/*
 * Runs the File natives and their streams against real data and save folders made by
 * FolderRuntimeTest. It covers how a name maps to a lower-cased path, which paths may be read or
 * written, and how FileInputStream and FileOutputStream read, skip, mark, write and report
 * failures. Errors arrive as pending exceptions, which each test collects with takePending, where
 * 0 means none was raised. Files are prepared and checked on the host side with writeFile and
 * readFile, and File is given their names in the text form from ProductPaths.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileInputStream.h"
#include "classlib/io/FileOutputStream.h"
#include "classlib/util/Vector.h"

#include "wince/Utf16.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using namespace io_test;
using File = javax_microedition_io_File;

// Builds File objects from UTF-16 names and gives the data and save folders in the same text form
// that File receives.
class FileNatives : public FolderRuntimeTest {
protected:
    File* file(const std::u16string& name) { return File::create(text(name)); }
    std::u16string dataText() { return ProductPaths::toText(m_data.path()); }
    std::u16string saveText() { return ProductPaths::toText(m_save.path()); }
};

TEST_F(FileNatives, PathIsLowerCasedBelowTheFoldersOnly)
{
    struct Case {
        std::u16string name;
        std::u16string path;
    } cases[] = {
        { dataText() + u"/Sub/NAME.Bar", dataText() + u"/sub/name.bar" },
        { saveText() + u"/RMS_Save.RMS", saveText() + u"/rms_save.rms" },
        { saveText() + u"/\u00C4BC", saveText() + u"/\u00C4bc" }, // non-ASCII letters keep their case
        { u"/Elsewhere/ABC", u"/elsewhere/abc" },
        { dataText() + u"X", (dataText() + u"X") }, // a sibling folder that merely starts alike
    };
    // The sibling is lower-cased whole, as a name below neither folder.
    for (char16_t& c : cases[4].path)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    // Only ASCII A to Z below a folder is lowered, so X (0x58) becomes x (0x78). The folder prefix
    // keeps its own case, non-ASCII letters are left alone, and a path below neither folder is
    // lowered whole.
    for (const Case& c : cases)
        EXPECT_EQ(file(c.name)->path->toU16String(), c.path);
    // A null name gives no File at all.
    EXPECT_EQ(File::create(nullptr), nullptr);
}

TEST_F(FileNatives, InputStreamOverATenByteFile)
{
    writeFile(m_data.file("ten.bin"), bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    File* ten = file(dataText() + u"/TEN.bin");
    EXPECT_TRUE(ten->exists());
    EXPECT_EQ(ten->fileSize(), 10);
    java_io_InputStream* in = ten->openInputStream();
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->markSupported());
    EXPECT_EQ(in->available(), 10);
    EXPECT_EQ(in->read(), 0);
    ByteArray* into = ByteArray::create(4);
    EXPECT_EQ(in->read(into, 0, 0), 0);
    // Fills slots 1 to 3 with bytes 1, 2 and 3; slot 0 still holds the 0 of the fresh array, and
    // the stream now stands at position 4.
    EXPECT_EQ(in->read(into, 1, 3), 3);
    EXPECT_EQ(bytesOf(into), bytes({ 0, 1, 2, 3 }));
    // The mark is taken at position 4; skip(2) then reaches 6, so the next read gives 6, and reset
    // returns to 4.
    in->mark(0);
    EXPECT_EQ(in->skip(-5), -5) << "a negative skip moves nothing and gives its count back";
    EXPECT_EQ(in->skip(0), 0);
    EXPECT_EQ(in->skip(2), 2);
    EXPECT_EQ(in->read(), 6);
    in->reset();
    EXPECT_EQ(in->read(), 4);
    EXPECT_EQ(in->skip(10), 10) << "not clipped at the end of the file";
    EXPECT_EQ(in->available(), 0) << "never negative";
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->read(into), -1);
    in->close();
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(FileNatives, FileReadsRefuseBadRanges)
{
    writeFile(m_data.file("six.bin"), bytes({ 1, 2, 3, 4, 5, 6 }));
    java_io_InputStream* in = file(dataText() + u"/six.bin")->openInputStream();
    ByteArray* into = byteArray({ 9, 9, 9 });
    // Offset -1, a range ending at 4 in a 3-byte array, and an offset whose sum with the length
    // overflows int32 must all be refused.
    for (auto [off, len] : { std::pair { -1, 1 }, std::pair { 2, 2 }, std::pair { INT32_MAX, 1 } }) {
        EXPECT_EQ(in->read(into, off, len), -1);
        EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException) << off << "," << len;
    }
    // A length below 1 asks for nothing: 0, whatever the offset and the array.
    for (auto [off, len] : { std::pair { 0, -3 }, std::pair { 9, 0 }, std::pair { -1, INT32_MIN } }) {
        EXPECT_EQ(in->read(into, off, len), 0);
        EXPECT_EQ(in->read(nullptr, off, len), 0);
        EXPECT_EQ(takePending(), 0) << off << "," << len;
    }
    EXPECT_EQ(bytesOf(into), bytes({ 9, 9, 9 }));
    // Neither the refused reads nor the empty ones consumed bytes or touched the array.
    EXPECT_EQ(in->available(), 6);
}

TEST_F(FileNatives, LargeReadsCrossTheBuffer)
{
    // Two buffers plus 123 bytes, so one large read must refill the buffer more than once and end
    // partway into a fill.
    std::vector<uint8_t> content(FileInputStream::kBufferSize * 2 + 123);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    writeFile(m_data.file("big.bin"), content);
    java_io_InputStream* in = file(dataText() + u"/big.bin")->openInputStream();
    // Reading one byte first makes the large read start off a buffer boundary.
    EXPECT_EQ(in->read(), content[0]);
    ByteArray* into = ByteArray::create(static_cast<int32_t>(content.size()));
    EXPECT_EQ(in->read(into, 1, static_cast<int32_t>(content.size()) - 1), static_cast<int32_t>(content.size()) - 1);
    // The large read began at offset 1, so slot 0 is filled by hand before the whole array is
    // compared.
    into->set(0, static_cast<int8_t>(content[0]));
    EXPECT_EQ(bytesOf(into), content);
}

TEST_F(FileNatives, WritingBelowTheSaveFolder)
{
    std::string nested = m_save.file("Profile/Slot");
    // The nested save folder does not exist yet, so the store starts missing, with size -1.
    ProductPaths::setSaveFolder(nested);
    File* store = File::create(text(ProductPaths::toText(nested) + u"/RMS_A.rms"));
    EXPECT_FALSE(store->exists());
    EXPECT_EQ(store->fileSize(), -1);
    java_io_OutputStream* out = store->openOutputStream();
    ASSERT_NE(out, nullptr) << "the save folder is made on demand";
    out->write(0x1234);
    out->write(byteArray({ 0xAA, 0xBB, 0xCC }), 1, 2);
    // Offset 1 with length 1 runs past the end of a 1-byte array.
    out->write(byteArray({ 1 }), 1, 1);
    EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException);
    out->write(byteArray({ 1 }), 0, -1);
    EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException) << "a negative count would read past the array";
    out->write(byteArray({ 1 }), 5, 0);
    EXPECT_EQ(takePending(), 0) << "no bytes, wherever they would start";
    out->close();
    EXPECT_EQ(takePending(), 0);
    // The name was lower-cased on the way in, so the file lands as rms_a.rms: 0x34 from 0x1234,
    // then 0xBB and 0xCC from offset 1, length 2.
    EXPECT_EQ(readFile(nested + "/rms_a.rms"), bytes({ 0x34, 0xBB, 0xCC })) << "write(int) keeps the low byte";
    EXPECT_EQ(store->fileSize(), 3);
    struct stat info;
    ASSERT_EQ(stat(nested.c_str(), &info), 0);
    // The folder made on demand gets mode 0700, open to its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // create on an existing file succeeds and empties it. out was closed above, so the next write
    // must fail.
    EXPECT_TRUE(store->create());
    EXPECT_EQ(store->fileSize(), 0) << "create truncates";
    out->write(1);
    EXPECT_EQ(takePending(), tolv::exc::IOException) << "writing after close";
}

TEST_F(FileNatives, PathsOutsideTheFoldersOpenNothing)
{
    writeFile(m_data.file("data.bin"), bytes({ 1 }));
    io_test::TempFolder elsewhere("QmElsewhere");
    writeFile(elsewhere.file("f"), bytes({ 2 }));

    struct Case {
        std::u16string name;
        bool readable;
    } cases[] = {
        { dataText() + u"/data.bin", true },
        { ProductPaths::toText(elsewhere.file("f")), false },
        { dataText() + u"/../" + ProductPaths::toText(std::filesystem::path(m_data.path()).filename().string()) + u"/data.bin", false },
        { dataText() + u"/./data.bin", false },
        { dataText() + u"//data.bin", false },
        { dataText() + u"/", false },
        { dataText(), false },
        { saveText() + u"/a\\b", false },
    };
    // A name is readable only when it is a clean path below the data folder. A file elsewhere, a
    // .. that climbs out and back into the same folder, a ./ step, a doubled slash, a trailing
    // slash, the folder itself and a backslash are all refused, even where they would resolve to
    // the real file.
    for (const Case& c : cases) {
        File* f = file(c.name);
        EXPECT_EQ(f->exists(), c.readable) << wince::toUtf8(c.name);
        EXPECT_EQ(f->openInputStream() != nullptr, c.readable);
        EXPECT_EQ(f->fileSize(), c.readable ? 1 : -1);
        EXPECT_EQ(f->openOutputStream(), nullptr) << "nothing outside the save folder is written";
        EXPECT_FALSE(f->create());
    }
    EXPECT_EQ(readFile(m_data.file("data.bin")), bytes({ 1 })) << "the data folder stays read-only";
    EXPECT_EQ(takePending(), 0);
}

TEST_F(FileNatives, FailedWritesRaise)
{
    // /dev/full fails every write with ENOSPC, which makes a write error reproducible.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no always-full device";
    // A device is never opened as a file of the folders, so the stream takes it as a descriptor.
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The name given to adopt is the one the failure log line shows.
    FileOutputStream* full = FileOutputStream::adopt(fd, "/dev/full");
    ASSERT_NE(full, nullptr);
    tolv::LogCapture log;
    full->write(byteArray({ 1, 2, 3 }));
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    full->write(7);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_TRUE(log.contains("/dev/full: write failed")) << log.text();
    full->close();
}

TEST_F(FileNatives, ReadAllStopsAtTheEnd)
{
    std::vector<uint8_t> content(1300);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(bytesOf(File::readAll(java_io_ByteArrayInputStream::create(byteArray(content)))), content);
    EXPECT_EQ(File::readAll(nullptr), nullptr);

    writeFile(m_data.file("whole.bin"), content);
    EXPECT_EQ(bytesOf(file(dataText() + u"/whole.bin")->readAllBytes()), content);
    EXPECT_EQ(file(dataText() + u"/missing.bin")->readAllBytes(), nullptr);

    // A file that shrinks after it was opened: its size was measured at open.
    java_io_InputStream* shrinking = file(dataText() + u"/whole.bin")->openInputStream();
    // The stream measured 1300 bytes when it was opened. Cut to 700 bytes, it runs out 600 bytes
    // short, so readAll gives null, raises EOFException and logs the shortfall.
    std::filesystem::resize_file(m_data.file("whole.bin"), 700);
    tolv::LogCapture log;
    EXPECT_EQ(File::readAll(shrinking), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
    EXPECT_TRUE(log.contains("readAll: the stream ended 600 bytes early")) << log.text();
}

TEST_F(FileNatives, ListEntriesIsEmptySoListFindsNothing)
{
    writeFile(m_save.file("rms_one.rms"), { 1 });
    File* folder = file(saveText());
    ASSERT_NE(folder, nullptr);
    java_util_Vector* entries = folder->listEntries();
    ASSERT_NE(entries, nullptr);
    // Even with rms_one.rms present, listEntries yields an empty Vector, and list below yields an
    // empty array rather than null.
    EXPECT_EQ(entries->size(), 0) << "the platform lists no folder";
    ObjectArray* names = folder->list(text(u"rms_"), text(u".rms"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->length, 0);
}
