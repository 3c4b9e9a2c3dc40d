/*
 * Binds the StoreFileSystem interface to direct POSIX calls. Each int-returning method gives 0 or
 * an error number. Descriptors returned through fd parameters are plain POSIX descriptors, owned
 * by the caller.
 */
#pragma once
// StoreFileSystem on the host's POSIX calls.

#include "classlib/rms/StoreFileSystem.h"

namespace rms {

class PosixStoreFileSystem : public StoreFileSystem {
public:
    int statFile(const std::string& path, FileInfo& info) override;
    int readFile(const std::string& path, std::vector<uint8_t>& bytes) override;
    int createFile(const std::string& path, int& fd) override;
    int writeFile(int fd, const uint8_t* data, size_t size) override;
    int syncFile(int fd) override;
    int closeFile(int fd) override;
    int renameFile(const std::string& from, const std::string& to) override;
    int syncFolder(const std::string& folder) override;
    int removeFile(const std::string& path) override;
    int listFolder(const std::string& folder, std::vector<std::string>& names) override;
    int lockFile(const std::string& path, int& fd) override;
    void unlockFile(int fd) override;
};

}
