#pragma once
// Starts the user's browser on a link. The real launcher runs xdg-open with the link as its only
// argument, never through a shell; tests install a recording launcher instead.

#include <mutex>
#include <string>
#include <vector>

namespace wince {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the browser on `url` (already validated). On failure returns false and sets
    // `error` (an errno value).
    virtual bool open(const std::string& url, int& error) = 0;
};

// posix_spawnp({"xdg-open", url}). A failure status within kStatusWaitMs (no browser on the
// desktop) is a failure: ENOENT for xdg-open's "no tool found" (3), EIO for any other. A child
// still running after that counts as started and is reaped in the background.
class SpawnLauncher final : public Launcher {
public:
    static constexpr int kStatusWaitMs = 2000;
    static constexpr int kStatusPollMs = 10;
    bool open(const std::string& url, int& error) override;
};

class RecordingLauncher final : public Launcher {
public:
    explicit RecordingLauncher(bool succeed = true, int error = 0)
        : m_succeed(succeed)
        , m_error(error)
    {
    }
    bool open(const std::string& url, int& error) override;
    std::vector<std::string> opened() const;

private:
    bool m_succeed;
    int m_error;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
};

// The installed launcher; a SpawnLauncher until something else is installed.
Launcher& launcher();
// nullptr restores the SpawnLauncher. The caller keeps ownership.
void setLauncher(Launcher* launcher);

class ScopedLauncher {
public:
    explicit ScopedLauncher(Launcher& l) { setLauncher(&l); }
    ~ScopedLauncher() { setLauncher(nullptr); }
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;
};

}
