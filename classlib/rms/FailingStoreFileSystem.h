#pragma once
// The host's file system with failures on demand, so tests can drive every write-error and
// damaged-file path of the record stores deterministically: the n-th write step from arming
// (creating, writing, flushing or closing a file, a rename, flushing a folder) fails with a
// chosen error, and reads of chosen files can be made to end early.

#include "classlib/rms/PosixStoreFileSystem.h"

#include <cerrno>
#include <set>
#include <string>

namespace rms {

class FailingStoreFileSystem : public PosixStoreFileSystem {
public:
    // Step n (counted from 1) fails with error; 0 fails nothing. Resets the step count.
    void failWriteStep(int n, int error = EIO);
    // Write steps made since the last failWriteStep.
    int writeSteps() const { return m_steps; }
    // Reads of this file end early (StoreFileSystem::kShortRead).
    void cutReadsOf(const std::string& path) { m_cut.insert(path); }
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
    std::set<std::string> m_cut;
};

}
