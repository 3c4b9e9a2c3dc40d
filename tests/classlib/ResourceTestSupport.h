#pragma once
// Shared by the stream, file and archive tests: a runtime whose data and save folders are fresh
// temporary folders (their paths hold capital letters, as many users' folders do), plus
// conversions between managed byte arrays and host bytes.

#include "tests/runtime/RuntimeFixture.h"

#include "classlib/io/ProductPaths.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace io_test {

// The number of file descriptors the process holds open.
inline size_t openDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class TempFolder {
public:
    explicit TempFolder(const char* stem = "QmIoTest")
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        if (made)
            m_path = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline ByteArray* byteArray(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    return array;
}

inline std::vector<uint8_t> bytesOf(ByteArray* array, int32_t count = -1)
{
    std::vector<uint8_t> bytes;
    if (!array)
        return bytes;
    int32_t n = count < 0 ? array->count() : count;
    for (int32_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<uint8_t>(array->get(i)));
    return bytes;
}

inline std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline std::vector<uint8_t> ascii(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline String* text(std::u16string_view units)
{
    return tolv::newString(units);
}

// The class id of the pending exception (0 when none), which is cleared.
inline int32_t takePending()
{
    java_lang_Throwable* pending = tolv::exceptionPending();
    tolv::clearPendingException();
    return pending ? pending->classId : 0;
}

}

// A runtime with the in-memory pool whose data and save folders are temporary folders.
class FolderRuntimeTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_data.path().empty());
        ASSERT_FALSE(m_save.path().empty());
        ProductPaths::setDataFolder(m_data.path());
        ProductPaths::setSaveFolder(m_save.path());
        RuntimeTest::SetUp();
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        ProductPaths::setDataFolder("");
        ProductPaths::setSaveFolder("");
    }

    // Writes data.bar into the data folder.
    void writeArchive(const std::vector<uint8_t>& bytes) { io_test::writeFile(m_data.file(ProductPaths::kArchiveName), bytes); }

    io_test::TempFolder m_data { "QmData" };
    io_test::TempFolder m_save { "QmSave" };
};
