#include "classlib/rms/PosixStoreFileSystem.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rms {

namespace {

int64_t modifiedMs(const struct stat& info)
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

int readAll(int fd, std::vector<uint8_t>& bytes, size_t size)
{
    bytes.assign(size, 0);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return StoreFileSystem::kShortRead;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}

int PosixStoreFileSystem::statFile(const std::string& path, FileInfo& info)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    info.regular = S_ISREG(st.st_mode);
    info.size = st.st_size;
    info.modifiedMs = modifiedMs(st);
    return 0;
}

int PosixStoreFileSystem::readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else if (st.st_size > INT32_MAX)
        error = EFBIG;
    else
        error = readAll(fd, bytes, static_cast<size_t>(st.st_size));
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error;
}

int PosixStoreFileSystem::createFile(const std::string& path, int& fd)
{
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    return fd < 0 ? errno : 0;
}

int PosixStoreFileSystem::writeFile(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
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
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixStoreFileSystem::syncFolder(const std::string& folder)
{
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
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
        errno = 0;
    }
    int error = errno;
    ::closedir(dir);
    return error;
}

int PosixStoreFileSystem::lockFile(const std::string& path, int& fd)
{
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return 0;
    int error = errno;
    ::close(fd);
    fd = -1;
    return error;
}

void PosixStoreFileSystem::unlockFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}
