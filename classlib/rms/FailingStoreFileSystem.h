#pragma once
// The host's file system with failures on demand, so tests can drive every write-error and
// damaged-file path of the record stores deterministically: the n-th write step from arming
// (creating, writing, flushing or closing a file, a rename, flushing a folder) fails with a
// chosen error, and reads of chosen files can be made to end early or fail.

#include "classlib/rms/PosixStoreFileSystem.h"

#include <cerrno>
#include <map>
#include <string>

namespace rms {

class FailingStoreFileSystem : public PosixStoreFileSystem {
public:
    // Step n (counted from 1) fails with error; 0 fails nothing. Resets the step count.
    void failWriteStep(int n, int error = EIO);
    // Write steps made since the last failWriteStep.
    int writeSteps() const { return m_steps; }
    // Reads of this file end early (StoreFileSystem::kShortRead).
    void cutReadsOf(const std::string& path) { m_failedReads[path] = kShortRead; }
    // Reads of this file fail with error (as one the process may not read, or a bad sector).
    void failReadsOf(const std::string& path, int error) { m_failedReads[path] = error; }
    // Reads of this file succeed again.
    void restoreReadsOf(const std::string& path) { m_failedReads.erase(path); }
    // Flushes still count as steps but skip the disk: for tests that make many writes and do
    // not test durability.
    void skipFlushes(bool skip) { m_skipFlushes = skip; }

    int readFile(const std::string& path, std::vector<uint8_t>& bytes) override;
    int createFile(const std::string& path, int& fd) override;
    int writeFile(int fd, const uint8_t* data, size_t size) override;
    int syncFile(int fd) override;
    int closeFile(int fd) override;
    int renameFile(const std::string& from, const std::string& to) override;
    int syncFolder(const std::string& folder) override;

private:
    bool failsNow() { return ++m_steps == m_failAt; }

    int m_failAt = 0;
    int m_error = EIO;
    int m_steps = 0;
    bool m_skipFlushes = false;
    std::map<std::string, int> m_failedReads;
};

}
