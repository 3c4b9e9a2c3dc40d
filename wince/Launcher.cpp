#include "wince/Launcher.h"

#include <atomic>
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
    // xdg-open hands the link on and ends; reap it so it does not linger as a zombie.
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
