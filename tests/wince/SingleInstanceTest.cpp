/*
 * Checks SingleInstance, a lock file that the first running process holds. A second process sees
 * AlreadyRunning and asks the first to come forward, which restores and activates the fixture's
 * window. The tests also check that the lock ends with its holder's process, that programs the
 * holder spawns do not keep it, and that an unusable path is a failure. Each test uses a lock path
 * made from its own process id in the temp directory, which TearDown removes.
 */
#include "HeadlessFixture.h"

#include "wince/SingleInstance.h"
#include "wince/Window.h"

#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wince::test {

namespace {

// Runs `child` in a forked process and returns its exit code.
template<class F>
int inChildProcess(F child)
{
    // The child runs the callable and leaves through _exit with its result, skipping the exit
    // handlers. A child ended by a signal makes this return -1.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(child());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string lockPath()
{
    return (std::filesystem::temp_directory_path() / ("wince-instance-" + std::to_string(::getpid()) + ".lock")).string();
}

}

class SingleInstanceTest : public HeadlessFixture {
protected:
    void TearDown() override
    {
        std::filesystem::remove(m_path);
        HeadlessFixture::TearDown();
    }
    std::string m_path = lockPath();
};

TEST_F(SingleInstanceTest, ASecondStartFindsTheFirstAndBringsItForward)
{
    SingleInstance first(m_path);
    ASSERT_EQ(first.acquire(), SingleInstance::Result::Acquired);
    // Minimising first means the raise has something to show: a restore to 480x640, then
    // activation and focus.
    ShowWindow(m_window, SW_MINIMIZE);
    pumped();
    ASSERT_EQ(GetForegroundWindow(), nullptr);

    int second = inChildProcess([&] {
        SingleInstance again(m_path);
        if (again.acquire() != SingleInstance::Result::AlreadyRunning)
            return 1;
        return again.askFirstToComeForward() ? 0 : 2;
    });
    ASSERT_EQ(second, 0);

    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_SIZE, SIZE_RESTORED, MAKELPARAM(480, 640) },
                            { WM_ACTIVATE, WA_ACTIVE, 0 },
                            { WM_SETFOCUS, 0, 0 },
                        }));
    EXPECT_EQ(GetForegroundWindow(), m_window);
    EXPECT_FALSE(first.takeOwnRaiseRequest());
}

TEST_F(SingleInstanceTest, TheLockEndsWithTheProcessThatHeldIt)
{
    int child = inChildProcess([&] {
        SingleInstance held(m_path);
        return held.acquire() == SingleInstance::Result::Acquired ? 0 : 1; // exits holding it
    });
    ASSERT_EQ(child, 0);
    SingleInstance next(m_path);
    EXPECT_EQ(next.acquire(), SingleInstance::Result::Acquired);
    EXPECT_TRUE(next.held());
    // Nobody listens for a second start when we are the only one: asking finds no one.
    SingleInstance probe(m_path + ".other");
    // No process holds this path, so the request reaches no one and fails.
    EXPECT_FALSE(probe.askFirstToComeForward());
    std::filesystem::remove(m_path + ".other");
}

TEST_F(SingleInstanceTest, ProgramsStartedByTheHolderDoNotKeepTheLock)
{
    pid_t sleeper = 0;
    {
        SingleInstance holder(m_path);
        ASSERT_EQ(holder.acquire(), SingleInstance::Result::Acquired);
        char program[] = "/bin/sleep", seconds[] = "30";
        char* argv[] = { program, seconds, nullptr };
        // The holder's scope ends right after the spawn, which releases the lock while sleep keeps
        // running.
        ASSERT_EQ(::posix_spawn(&sleeper, program, nullptr, nullptr, argv, environ), 0);
    }
    // The spawner resumes while the child's exec is still closing the close-on-exec
    // descriptors, so the lock may stay taken for a moment; a child that kept it would keep it
    // for its 30 seconds.
    SingleInstance next(m_path);
    SingleInstance::Result result = next.acquire();
    // This retries for up to 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && result != SingleInstance::Result::Acquired; ++i) {
        ::usleep(10000);
        result = next.acquire();
    }
    EXPECT_EQ(result, SingleInstance::Result::Acquired);
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
}

TEST_F(SingleInstanceTest, AnUnusableLockFileIsAFailure)
{
    // The directory does not exist, so the lock file cannot be opened.
    SingleInstance nowhere("/nonexistent-wince-dir/instance.lock");
    EXPECT_EQ(nowhere.acquire(), SingleInstance::Result::Failed);
    EXPECT_FALSE(nowhere.held());
}

}
