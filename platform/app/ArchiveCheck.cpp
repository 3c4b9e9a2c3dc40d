/*
 * Checks, before start-up, that the data folder exists, that it holds the resource archive, and
 * that the archive's index has at least one readable record. checkDataFolder runs the checks from
 * the broadest to the narrowest and stops at the first failure with one startup report.
 * countUsableArchiveEntries walks the index with IndexReader, a big-endian reader over a stdio
 * stream that counts the bytes it has consumed.
 */
#include "platform/app/ArchiveCheck.h"

#include "platform/app/StartupReport.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "wince/FolderFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads big-endian fields in sequence; each method gives false as soon as the stream runs short or
// a seek fails, and then leaves the value untouched.
class IndexReader {
public:
    explicit IndexReader(std::FILE* in)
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
        // The cast to int32_t sign-extends, so bytes FF FF FF FE give -2 rather than 4294967294.
        value = static_cast<int32_t>((uint32_t { b[0] } << 24) | (uint32_t { b[1] } << 16) | (uint32_t { b[2] } << 8) | b[3]);
        return true;
    }
    bool skip(uint32_t n)
    {
        // fseek does not fail when seeking past the end of a file, so the caller bounds n against
        // the file size before skipping.
        if (std::fseek(m_in, static_cast<long>(n), SEEK_CUR) != 0)
            return false;
        m_position += n;
        return true;
    }
    // Bytes consumed by the reads that succeeded.
    int64_t position() const { return m_position; }

private:
    bool bytes(uint8_t* out, size_t n)
    {
        if (std::fread(out, 1, n, m_in) != n)
            return false;
        m_position += static_cast<int64_t>(n);
        return true;
    }

    std::FILE* m_in;
    int64_t m_position = 0;
};

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}

int countUsableArchiveEntries(const std::string& path)
{
    wince::FolderFile file = wince::openFolderFile(path, wince::FolderFileMode::Read);
    if (!file.ok())
        return -1;
    // From here the FILE owns the descriptor and fclose closes both, which is why only the fdopen
    // failure closes the descriptor by hand.
    std::FILE* in = ::fdopen(file.fd, "rb");
    if (!in) {
        ::close(file.fd);
        return -1;
    }
    int64_t fileSize = file.info.st_size;
    IndexReader reader(in);
    uint32_t rawCount = 0;
    // A file too short to hold the count is readable but names no entry, so it gives 0, not -1.
    if (!reader.u16(rawCount)) {
        std::fclose(in);
        return 0;
    }
    // The count is signed 16-bit: a raw value of 0x8000 or more is negative, the loop makes no
    // pass, and the result is again 0.
    auto count = static_cast<int16_t>(rawCount);
    // Every record read is an entry the archive serves, wherever its offset and size point: the
    // archive reads an entry's bytes as far as the file has them.
    int usable = 0;
    for (int16_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        int64_t offset = 0;
        int64_t size = 0;
        // The name-length test stops at a name that would run past the end of the file, which the
        // skip alone would let through; a short read of either 32-bit field ends the walk with the
        // records counted so far.
        if (!reader.u16(nameLength) || reader.position() + nameLength > fileSize || !reader.skip(nameLength) || !reader.s32(offset)
            || !reader.s32(size))
            break;
        ++usable;
    }
    std::fclose(in);
    return usable;
}

bool checkDataFolder()
{
    std::string folder = ProductPaths::dataFolder();
    std::string shownFolder = tolv::shownText(folder);
    // The checks run broadest first, so the message names the first thing missing: the folder,
    // then the archive in it, then its readability, then its index.
    if (!isFolder(folder)) {
        reportStartupFailure("the data folder does not exist (name it with --data): %s", shownFolder.c_str());
        return false;
    }
    std::string archive = ProductPaths::archivePath();
    wince::FolderFile found = wince::measureFolderFile(folder, ProductPaths::kArchiveName);
    // Only ENOENT means the archive is absent; any other error means it is there but refused, with
    // the reason why() gives.
    if (found.error == ENOENT) {
        reportStartupFailure("the data folder holds no resource archive %s: %s", ProductPaths::kArchiveName, shownFolder.c_str());
        return false;
    }
    if (!found.ok()) {
        reportStartupFailure("the resource archive %s is refused (%s): %s", ProductPaths::kArchiveName, found.why().c_str(),
                             tolv::shownText(archive).c_str());
        return false;
    }
    int usable = countUsableArchiveEntries(archive);
    if (usable < 0) {
        reportStartupFailure("the resource archive cannot be read: %s", tolv::shownText(archive).c_str());
        return false;
    }
    if (usable == 0) {
        reportStartupFailure("the file is not a resource archive: its index names no entry: %s", tolv::shownText(archive).c_str());
        return false;
    }
    return true;
}
