#pragma once
// The file-system calls the record stores make, behind one interface so tests can make any step
// fail on purpose. Every call returns 0 or an errno value and touches nothing of the managed heap,
// so callers may make them inside a safe region.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rms {

class StoreFileSystem {
public:
    // Reported by readFile when a file ends before the size it had when it was opened.
    static constexpr int kShortRead = -1;

    struct FileInfo {
        bool regular = false;
        int64_t size = 0;
        int64_t modifiedMs = 0;
    };

    virtual ~StoreFileSystem() = default;

    // The file system every store uses: the installed one, else the host's.
    static StoreFileSystem& current();
    // Tests install a double; nullptr restores the host's. The caller keeps ownership.
    static void install(StoreFileSystem* fileSystem);

    // The file as it is, never what a symbolic link points at: anything but a regular file
    // (a link, a FIFO, a folder, a device) gives 0 with regular unset.
    virtual int statFile(const std::string& path, FileInfo& info) = 0;
    // The whole of a regular file. EINVAL for anything else (never opened through a link, never
    // waited on like a FIFO), EFBIG beyond 2 GiB, kShortRead when the file yields fewer bytes
    // than its size.
    virtual int readFile(const std::string& path, std::vector<uint8_t>& bytes) = 0;

    // A new file, or an existing regular one emptied, open for writing. Never through a symbolic
    // link, never a FIFO or device, never a file with a second name elsewhere (a hard link).
    virtual int createFile(const std::string& path, int& fd) = 0;
    // All of the bytes, or an error.
    virtual int writeFile(int fd, const uint8_t* data, size_t size) = 0;
    virtual int syncFile(int fd) = 0;
    virtual int closeFile(int fd) = 0;
    virtual int renameFile(const std::string& from, const std::string& to) = 0;
    // Makes renames and creations in the folder durable.
    virtual int syncFolder(const std::string& folder) = 0;
    virtual int removeFile(const std::string& path) = 0;
    virtual int listFolder(const std::string& folder, std::vector<std::string>& names) = 0;

    // An exclusive lock held through fd until unlockFile. EWOULDBLOCK when another open file
    // description (another process) holds it: the caller never waits. The lock file is made
    // when missing and must be a regular file, like every file opened here.
    virtual int lockFile(const std::string& path, int& fd) = 0;
    virtual void unlockFile(int fd) = 0;
};

}
