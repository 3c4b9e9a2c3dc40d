/*
 * Opens or checks a file below a folder by walking the relative path one part at a time with
 * openat and fstatat against folder descriptors, never following a link. openParent leaves a
 * descriptor for the last folder. openIn then checks the name with fstatat, opens it without
 * following links or blocking, and checks it again through fstat before handing out the
 * descriptor. measureFolderFile does the same walk but only reads the last part's status. Failures
 * come back as a FolderFile holding an errno and, when the file is refused for its kind, a reason.
 */
#include "wince/FolderFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace wince {

namespace {

// O_NOFOLLOW makes a link as the last part fail with ELOOP, and O_NONBLOCK lets a FIFO open at
// once instead of waiting for a writer. O_NOCTTY keeps a terminal from becoming the controlling
// one, and O_CLOEXEC keeps the descriptor out of child processes.
constexpr int kNoWait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FolderFile failure(int error, std::string reason = {})
{
    FolderFile result;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

// The refusal of something that exists but is no regular file.
FolderFile notRegular(const std::string& what, mode_t mode)
{
    // A link gives ELOOP, a folder EISDIR and any other kind EINVAL.
    int error = S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : EINVAL;
    return failure(error, what + " is " + fileKind(mode));
}

// The folder that holds the last part of `relative`, opened as a descriptor, with every part
// between checked to be a real folder. `name` receives the last part.
FolderFile openParent(const std::string& folder, std::string_view relative, int& dirfd, std::string& name)
{
    // The folder itself is opened by path, so links within it are followed. An empty folder means
    // the root.
    dirfd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return failure(errno);
    size_t start = 0;
    while (true) {
        // For "a/b/c.txt" the loop enters "a", then "b", and leaves "c.txt" as the name. A
        // relative path with no '/' returns at once, with the folder as dirfd.
        size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos) {
            name = std::string(relative.substr(start));
            return {};
        }
        std::string part(relative.substr(start, slash - start));
        struct stat info;
        FolderFile result;
        // A missing part reports only its errno, such as ENOENT. A part that is a link or not a
        // folder gets a reason as well.
        if (::fstatat(dirfd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            result = failure(errno);
        else if (!S_ISDIR(info.st_mode))
            result = failure(S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR, "its folder " + part + " is " + fileKind(info.st_mode));
        // Opening with O_NOFOLLOW and O_DIRECTORY also catches a part swapped for a link or a file
        // after the fstatat.
        int next = result.ok() ? ::openat(dirfd, part.c_str(), O_RDONLY | O_DIRECTORY | kNoWait) : -1;
        if (result.ok() && next < 0)
            result = failure(errno);
        ::close(dirfd);
        dirfd = next;
        if (!result.ok())
            return result;
        start = slash + 1;
    }
}

void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    size_t slash = path.rfind('/');
    // A bare name is looked up in the working directory.
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        // "/x" gives an empty folder, which openParent opens as "/".
        folder = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

FolderFile openIn(int dirfd, const std::string& name, FolderFileMode mode)
{
    // Checked before opening: a device or FIFO is refused without being opened at all.
    struct stat before;
    if (::fstatat(dirfd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing file is acceptable for Rewrite and Lock, which create it. Read reports ENOENT.
        if (errno != ENOENT || mode == FolderFileMode::Read)
            return failure(errno);
    } else if (!S_ISREG(before.st_mode)) {
        return notRegular("it", before.st_mode);
    }

    int flags = kNoWait;
    switch (mode) {
    case FolderFileMode::Read:
        flags |= O_RDONLY;
        break;
    case FolderFileMode::Rewrite:
        flags |= O_WRONLY | O_CREAT;
        break;
    case FolderFileMode::Lock:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    FolderFile result;
    // The 0600 mode applies only when O_CREAT creates the file.
    result.fd = ::openat(dirfd, name.c_str(), flags, 0600);
    if (result.fd < 0) {
        int error = errno;
        // A link put in place since the check: O_NOFOLLOW refuses it as ELOOP.
        return failure(error, error == ELOOP ? "it is a symbolic link" : std::string());
    }
    // This second check goes through the descriptor, so a file swapped in after the fstatat above
    // is still refused.
    if (::fstat(result.fd, &result.info) != 0) {
        result.error = errno;
    } else if (!S_ISREG(result.info.st_mode)) {
        FolderFile refusal = notRegular("it", result.info.st_mode);
        result.error = refusal.error;
        result.reason = refusal.reason;
    } else if (mode == FolderFileMode::Rewrite && result.info.st_nlink > 1) {
        result.error = EMLINK;
        result.reason = "it has " + std::to_string(result.info.st_nlink) + " names (hard links), so emptying it would change a file elsewhere";
    } else if (mode == FolderFileMode::Rewrite && ::ftruncate(result.fd, 0) != 0) {
        result.error = errno;
    } else {
        // O_NONBLOCK was needed only for the open. Clearing it lets later reads and writes block
        // as usual.
        int status = ::fcntl(result.fd, F_GETFL);
        if (status < 0 || ::fcntl(result.fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            result.error = errno;
        else if (mode == FolderFileMode::Rewrite)
            result.info.st_size = 0;
    }
    // Any failure after the open closes the descriptor, so a failed result never carries an open
    // fd.
    if (!result.ok()) {
        ::close(result.fd);
        result.fd = -1;
    }
    return result;
}

}

bool FolderFile::refused() const
{
    // A reason is set only when the file is refused for what it is. A plain errno failure leaves
    // it empty.
    return !reason.empty();
}

std::string FolderFile::why() const
{
    if (!reason.empty())
        return reason;
    return error == 0 ? std::string("no error") : std::string(std::strerror(error));
}

const char* fileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    // This covers any kind not listed above.
    return "not a regular file";
}

FolderFile openFolderFile(const std::string& folder, std::string_view relative, FolderFileMode mode)
{
    int dirfd = -1;
    std::string name;
    // On success openParent returns a default FolderFile, whose error is 0, so the open goes
    // ahead.
    FolderFile result = openParent(folder, relative, dirfd, name);
    if (result.ok())
        result = openIn(dirfd, name, mode);
    // After a failed walk dirfd is already -1. Otherwise the parent stayed open through openIn and
    // is closed here.
    if (dirfd >= 0)
        ::close(dirfd);
    return result;
}

FolderFile openFolderFile(const std::string& path, FolderFileMode mode)
{
    std::string folder;
    std::string name;
    splitPath(path, folder, name);
    return openFolderFile(folder, name, mode);
}

FolderFile measureFolderFile(const std::string& folder, std::string_view relative)
{
    int dirfd = -1;
    std::string name;
    FolderFile result = openParent(folder, relative, dirfd, name);
    if (result.ok()) {
        // AT_SYMLINK_NOFOLLOW reads a link's own status, so a link is refused rather than measured
        // through. fd stays -1.
        if (::fstatat(dirfd, name.c_str(), &result.info, AT_SYMLINK_NOFOLLOW) != 0)
            result = failure(errno);
        else if (!S_ISREG(result.info.st_mode))
            result = notRegular("it", result.info.st_mode);
    }
    if (dirfd >= 0)
        ::close(dirfd);
    return result;
}

FolderFile measureFolderFile(const std::string& path)
{
    std::string folder;
    std::string name;
    splitPath(path, folder, name);
    return measureFolderFile(folder, name);
}

}
