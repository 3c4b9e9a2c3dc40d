/*
 * Wraps the POSIX store file system so that each write operation first counts a step and returns
 * the armed error on the chosen step. Reads of listed paths return their stored error with an
 * emptied buffer.
 */
#include "classlib/rms/FailingStoreFileSystem.h"

namespace rms {

void FailingStoreFileSystem::failWriteStep(int n, int error)
{
    m_failAt = n;
    m_error = error;
    m_steps = 0;
}

int FailingStoreFileSystem::readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    auto failed = m_failedReads.find(path);
    if (failed != m_failedReads.end()) {
        // Empties the buffer so a failed read never leaves stale bytes for the caller.
        bytes.clear();
        return failed->second;
    }
    return PosixStoreFileSystem::readFile(path, bytes);
}

int FailingStoreFileSystem::createFile(const std::string& path, int& fd)
{
    return failsNow() ? m_error : PosixStoreFileSystem::createFile(path, fd);
}

int FailingStoreFileSystem::writeFile(int fd, const uint8_t* data, size_t size)
{
    return failsNow() ? m_error : PosixStoreFileSystem::writeFile(fd, data, size);
}

int FailingStoreFileSystem::syncFile(int fd)
{
    if (failsNow())
        return m_error;
    // A skipped flush has still counted a step above, so step numbers match those of runs with
    // real flushes.
    return m_skipFlushes ? 0 : PosixStoreFileSystem::syncFile(fd);
}

int FailingStoreFileSystem::closeFile(int fd)
{
    // The descriptor is released either way, as close does on Linux.
    int error = PosixStoreFileSystem::closeFile(fd);
    return failsNow() ? m_error : error;
}

int FailingStoreFileSystem::renameFile(const std::string& from, const std::string& to)
{
    return failsNow() ? m_error : PosixStoreFileSystem::renameFile(from, to);
}

int FailingStoreFileSystem::syncFolder(const std::string& folder)
{
    if (failsNow())
        return m_error;
    return m_skipFlushes ? 0 : PosixStoreFileSystem::syncFolder(folder);
}

}
