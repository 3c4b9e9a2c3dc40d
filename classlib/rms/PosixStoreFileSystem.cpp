/*
 * Carries out the store's file operations with POSIX calls, each returning 0 on success or an
 * error number: errno values, kShortRead, or one of the fixed codes EINVAL, EFBIG and EIO. Opening
 * for reading, rewriting and locking goes through openStoreFile, which leaves the choice of
 * acceptable files to wince::openFolderFile and logs any refusal. statFile measures a path without
 * opening it. Descriptors handed out by createFile and lockFile belong to the caller: createFile's
 * are ended with closeFile, and lockFile's with unlockFile, whose close also drops the flock.
 */
#include "classlib/rms/PosixStoreFileSystem.h"

#include "classlib/io/ShownText.h"
#include "runtime/Log.h"
#include "wince/FolderFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rms {

namespace {

// Milliseconds from the nanosecond modification time: 12 s and 345678901 ns give 12345.
int64_t modifiedMs(const struct stat& info)
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

// A file refused for what it is (a link, a FIFO, a folder, a device, a second name) gets a log
// line here, where the reason is known; the caller sees only the error.
int openStoreFile(const std::string& path, wince::FolderFileMode mode, wince::FolderFile& file)
{
    file = wince::openFolderFile(path, mode);
    if (file.refused())
        tolv::log("record store file %s refused: %s", tolv::shownText(path).c_str(), file.why().c_str());
    return file.error;
}

int readAll(int fd, std::vector<uint8_t>& bytes, size_t size)
{
    // Sized up front and filled in place; on any error readFile clears the vector, so a partly
    // filled buffer never reaches a caller.
    bytes.assign(size, 0);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0) {
            // An interrupted read is retried, and the bytes already read are kept.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // End of file before st_size bytes arrived is reported as kShortRead rather than handed
        // back as a shorter record.
        if (n == 0)
            return StoreFileSystem::kShortRead;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}

int PosixStoreFileSystem::statFile(const std::string& path, FileInfo& info)
{
    // Measured without opening and without following a link: a link to a file elsewhere is
    // not a record of that file's size.
    wince::FolderFile file = wince::measureFolderFile(path);
    // Cleared first, so a refused or failing path leaves regular false and size 0.
    info = FileInfo {};
    // A refused path counts as success with regular false: callers see it as not a record rather
    // than as an I/O error.
    if (file.refused())
        return 0;
    if (!file.ok())
        return file.error;
    info.regular = true;
    info.size = file.info.st_size;
    info.modifiedMs = modifiedMs(file.info);
    return 0;
}

int PosixStoreFileSystem::readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    wince::FolderFile file;
    if (int error = openStoreFile(path, wince::FolderFileMode::Read, file))
        return file.refused() ? EINVAL : error;
    int error = 0;
    // No buffer larger than INT32_MAX is allocated; a larger file fails with EFBIG before anything
    // is read.
    if (file.info.st_size > INT32_MAX)
        error = EFBIG;
    else
        error = readAll(file.fd, bytes, static_cast<size_t>(file.info.st_size));
    ::close(file.fd);
    if (error != 0)
        bytes.clear();
    return error;
}

int PosixStoreFileSystem::createFile(const std::string& path, int& fd)
{
    wince::FolderFile file;
    int error = openStoreFile(path, wince::FolderFileMode::Rewrite, file);
    // fd is copied even on failure, so callers use it only when 0 is returned.
    fd = file.fd;
    return error;
}

int PosixStoreFileSystem::writeFile(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            // As in readAll, an interrupted write is retried from where it stopped.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that accepts nothing for a nonzero request would loop forever, so it ends with
        // EIO.
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int PosixStoreFileSystem::syncFile(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int PosixStoreFileSystem::closeFile(int fd)
{
    // Linux releases the descriptor even when close reports an error: never retry it.
    return ::close(fd) == 0 ? 0 : errno;
}

int PosixStoreFileSystem::renameFile(const std::string& from, const std::string& to)
{
    // POSIX rename replaces an existing `to` in a single step.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixStoreFileSystem::syncFolder(const std::string& folder)
{
    // The folder is opened only to fsync it, which makes names created or renamed inside it
    // durable.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int PosixStoreFileSystem::removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int PosixStoreFileSystem::listFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno;
    // readdir returns null both at the end and on failure, so errno is cleared before each call to
    // tell the two apart.
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
        errno = 0;
    }
    // Zero after a clean end; names gathered before a failure stay in the vector.
    int error = errno;
    ::closedir(dir);
    return error;
}

int PosixStoreFileSystem::lockFile(const std::string& path, int& fd)
{
    wince::FolderFile file;
    // fd stays -1 on every failure path, so passing it to unlockFile does nothing.
    fd = -1;
    if (int error = openStoreFile(path, wince::FolderFileMode::Lock, file))
        return error;
    int result;
    do
        result = ::flock(file.fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        // The descriptor now carries the lock; it is released only when unlockFile closes it.
        fd = file.fd;
        return 0;
    }
    int error = errno;
    ::close(file.fd);
    return error;
}

void PosixStoreFileSystem::unlockFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}
