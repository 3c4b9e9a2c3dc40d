#include "platform/app/ArchiveCheck.h"

#include "platform/app/StartupReport.h"

#include "classlib/io/ProductPaths.h"

#include <cstdint>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

class IndexReader {
public:
    explicit IndexReader(std::ifstream& in)
        : m_in(in)
    {
    }

    bool u16(uint32_t& value)
    {
        uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        value = (uint32_t { b[0] } << 8) | b[1];
        return true;
    }
    bool s32(int64_t& value)
    {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        value = static_cast<int32_t>((uint32_t { b[0] } << 24) | (uint32_t { b[1] } << 16) | (uint32_t { b[2] } << 8) | b[3]);
        return true;
    }
    bool skip(uint32_t n)
    {
        if (!m_in.seekg(n, std::ios::cur))
            return false;
        m_position += n;
        return true;
    }
    // Bytes consumed by the reads that succeeded.
    int64_t position() const { return m_position; }

private:
    bool bytes(uint8_t* out, std::streamsize n)
    {
        if (!m_in.read(reinterpret_cast<char*>(out), n))
            return false;
        m_position += n;
        return true;
    }

    std::ifstream& m_in;
    int64_t m_position = 0;
};

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}

int countUsableArchiveEntries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    in.seekg(0, std::ios::end);
    int64_t fileSize = static_cast<int64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    IndexReader reader(in);
    uint32_t rawCount = 0;
    if (!reader.u16(rawCount))
        return 0;
    auto count = static_cast<int16_t>(rawCount);
    struct Range {
        int64_t offset;
        int64_t size;
    };
    std::vector<Range> ranges;
    for (int16_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        Range range {};
        if (!reader.u16(nameLength) || reader.position() + nameLength > fileSize || !reader.skip(nameLength)
            || !reader.s32(range.offset) || !reader.s32(range.size))
            break;
        ranges.push_back(range);
    }
    int64_t indexEnd = reader.position();
    int usable = 0;
    for (const Range& r : ranges) {
        if (r.offset >= indexEnd && r.size >= 0 && r.offset + r.size <= fileSize)
            ++usable;
    }
    return usable;
}

bool checkDataFolder()
{
    std::string folder = ProductPaths::dataFolder();
    if (!isFolder(folder)) {
        reportStartupFailure("the data folder %s does not exist (name it with --data)", folder.c_str());
        return false;
    }
    std::string archive = ProductPaths::archivePath();
    if (!isFile(archive)) {
        reportStartupFailure("the data folder %s holds no resource archive %s", folder.c_str(), ProductPaths::kArchiveName);
        return false;
    }
    int usable = countUsableArchiveEntries(archive);
    if (usable < 0) {
        reportStartupFailure("the resource archive %s cannot be read", archive.c_str());
        return false;
    }
    if (usable == 0) {
        reportStartupFailure("%s is not a resource archive: its index names no entry inside the file", archive.c_str());
        return false;
    }
    return true;
}
