#pragma once
// A runtime whose data folder is a fresh temporary folder, with a save folder inside it, the
// constants the game-data code names (pack names, the text encoding, the sub-pack separator), and
// helpers that write an archive built with the tools' writers into it.

#include "tests/runtime/RuntimeFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/PackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace game_test {

// The pool texts the game-data code reads.
inline constexpr int32_t kStartupPack = 1;
inline constexpr int32_t kTextPack = 2;
inline constexpr int32_t kEmptyText = 26;
inline constexpr int32_t kTextEncoding = 72;
inline constexpr int32_t kStringTable = 289;
inline constexpr int32_t kSubPackSeparator = 291;

inline std::vector<uint8_t> bytesOf(ByteArray* array)
{
    std::vector<uint8_t> out;
    if (!array)
        return out;
    for (int32_t i = 0; i < array->count(); ++i)
        out.push_back(static_cast<uint8_t>(array->get(i)));
    return out;
}

inline ByteArray* byteArray(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    return array;
}

// The PNG file at `path` as an image; null when the file is missing or empty, or its picture
// does not decode.
inline javax_microedition_lcdui_Image* imageFromPngFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png.empty())
        return nullptr;
    ByteArray* data = byteArray(png);
    return javax_microedition_lcdui_Image::createImage(data, 0, data->count());
}

inline std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The class id of the pending exception (0 when none), which is cleared.
inline int32_t takePending()
{
    java_lang_Throwable* pending = tolv::exceptionPending();
    tolv::clearPendingException();
    return pending ? pending->classId : 0;
}

}

class GameDataTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmGameData-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ProductPaths::setDataFolder(m_folder.string());
        // Saves go to a folder of this test's own: the default is the user's save folder, which
        // every test process running at the same time would share (and hold locked).
        ProductPaths::setSaveFolder((m_folder / "save").string());
        RuntimeTest::SetUp();
        setConstant(game_test::kStartupPack, u"/startup.pk");
        setConstant(game_test::kTextPack, u"/text.pk");
        setConstant(game_test::kTextEncoding, u"UTF-8");
        setConstant(game_test::kStringTable, u"/types.bin");
        setConstant(game_test::kSubPackSeparator, u".");
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        ProductPaths::setDataFolder("");
        ProductPaths::setSaveFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Replaces pooled constant n (pooled Strings are never collected while the runtime runs).
    void setConstant(int32_t n, std::u16string_view text)
    {
        String* value = tolv::newString(text);
        ASSERT_NE(value, nullptr);
        value->collectable = 0;
        StaticClass::pool()->set(n, value);
    }

    String* constant(int32_t n) { return StaticClass::stringConstant(n); }

    // A pack's files under its name: the base file, then name + "." + i.
    static void addPack(tools::ArchiveWriter& archive, const std::u16string& name, const tools::PackFiles& files)
    {
        archive.add(std::u16string_view(name), files.base);
        for (size_t i = 1; i < files.fileCount(); ++i)
            archive.add(std::u16string_view(tools::subPackName(name, u".", static_cast<int32_t>(i))), files.file(i));
    }

    // Writes data.bar into the data folder; the next lookup reads its index afresh.
    void writeArchive(const tools::ArchiveWriter& archive) { writeArchiveBytes(archive.finish()); }
    void writeArchiveBytes(const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_folder / ProductPaths::kArchiveName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
    }

    std::filesystem::path m_folder;
};
