#include "wince/Launcher.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace wince {

bool SpawnLauncher::open(const std::string& url, int& error)
{
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = { program, argument.data(), nullptr };
    pid_t pid = 0;
    int result = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (result != 0) {
        error = result;
        return false;
    }
    // xdg-open hands the link to the desktop's browser and ends; on a desktop without one it
    // ends at once with a failure status. Its status is awaited for a moment so that case is a
    // failure the caller can report. One still running after that (it may keep a browser it
    // started in the foreground) counts as started and is reaped in the background, so it does
    // not linger as a zombie.
    for (int waited = 0; waited < kStatusWaitMs; waited += kStatusPollMs) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            // xdg-open's status 3: no tool that could open the link was found.
            error = WIFEXITED(status) && WEXITSTATUS(status) == 3 ? ENOENT : EIO;
            return false;
        }
        if (done < 0 && errno != EINTR)
            return true; // not ours to wait for any more; it was started
        std::this_thread::sleep_for(std::chrono::milliseconds(kStatusPollMs));
    }
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool RecordingLauncher::open(const std::string& url, int& error)
{
    std::lock_guard lock(m_mutex);
    m_opened.push_back(url);
    if (!m_succeed)
        error = m_error;
    return m_succeed;
}

std::vector<std::string> RecordingLauncher::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

namespace {

std::atomic<Launcher*> g_launcher { nullptr };

}

Launcher& launcher()
{
    static SpawnLauncher spawn;
    Launcher* l = g_launcher.load(std::memory_order_acquire);
    return l ? *l : spawn;
}

void setLauncher(Launcher* l)
{
    g_launcher.store(l, std::memory_order_release);
}

}
