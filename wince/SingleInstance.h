#pragma once
// One running instance per save folder. The first start holds an exclusive lock on a lock file
// for its whole run (the lock is atomic, so two quick starts cannot both win) and listens on a
// local socket; a second start finds the lock taken, asks the first to come to the front and
// ends. The lock dies with the process, so a crash never leaves a stale lock behind.

#include <atomic>
#include <string>

namespace wince {

class SingleInstance {
public:
    enum class Result {
        Acquired,
        AlreadyRunning,
        Failed, // the lock file cannot be opened
    };

    explicit SingleInstance(std::string lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The lock file is opened like every file of the save folder (FolderFile.h): a symbolic
    // link, a FIFO or anything else in its place is refused as Failed, never followed or
    // waited on.
    Result acquire();
    bool held() const { return m_lockFd >= 0; }
    // Why the last acquire() failed; empty when it did not.
    const std::string& failure() const { return m_failure; }

    // Second instance: asks the holder of the lock to bring its window forward. False when no
    // holder listens.
    bool askFirstToComeForward();

    // First instance: whether a second start asked for the window since the last call. The
    // back-end's service() calls this for the instance holding the lock.
    bool takeOwnRaiseRequest();
    static bool takeRaiseRequest();

private:
    std::string socketName();

    std::string m_path;
    std::string m_failure;
    int m_lockFd = -1;
    int m_socketFd = -1;
};

}
