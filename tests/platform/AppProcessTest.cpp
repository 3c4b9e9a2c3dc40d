// The built program as a process: exit codes and messages of starts that cannot go on, the
// second instance, the command line and the log switch. The path of the program comes from the
// build (QM_QUELLMARK_BINARY).

#include "AppTestSupport.h"

#include "wince/SingleInstance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>

// The spawned program gets the test process's own environment through this.
extern char** environ;

using namespace app_test;

namespace {

// The outcome of one run of the program: its exit status, everything it wrote to standard output
// and standard error, and the wall time the run took.
struct Finished {
    int status = -1; // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
    double seconds = 0;
};

// Reads the whole file as bytes. A file that cannot be opened inserts nothing, so the result is an
// empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AppProcess : public ::testing::Test {
protected:
    // Without the macro every test of this fixture ends here, before `run` is ever called.
    void SetUp() override
    {
#ifndef QM_QUELLMARK_BINARY
        GTEST_SKIP() << "the build gives no path of the program (QM_QUELLMARK_BINARY)";
#endif
    }

    // `args` is taken by value so the program path can be put in front. `argv` points into these
    // strings, so they must live until the spawn has happened.
    Finished run(std::vector<std::string> args)
    {
#ifdef QM_QUELLMARK_BINARY
        args.insert(args.begin(), QM_QUELLMARK_BINARY);
#endif
        // Output goes to files in the scratch folder, which the test reads once the child has
        // exited. O_TRUNC matters because several tests call `run` twice in the same scratch
        // folder.
        std::string out = m_scratch.path() + "/stdout.txt";
        std::string err = m_scratch.path() + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        Finished finished;
        auto began = std::chrono::steady_clock::now();
        pid_t pid = 0;
        // posix_spawn takes argv[0] as a path and does not search PATH. When the spawn fails,
        // `status` stays -1.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            // This blocks until the child ends; the run has no time limit of its own.
            waitpid(pid, &status, 0);
            // A child ended by a signal also gives -1.
            finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        finished.out = slurp(out);
        finished.err = slurp(err);
        return finished;
    }

    // `m_scratch` holds the captured output and the inputs a test writes. `m_save` is passed as
    // --save; the instance lock and log.txt live there.
    TempFolder m_scratch;
    TempFolder m_save;
};

}

TEST_F(AppProcess, AStartThatCannotGoOnSaysWhyAndExitsWithFailure)
{
    std::string missing = m_scratch.path() + "/no-such-folder";
    Finished f = run({ "--headless", "--data", missing, "--save", m_save.path() });
    EXPECT_NE(f.status, 0);
    EXPECT_NE(f.err.find("quellmark: the data folder does not exist (name it with --data): " + missing), std::string::npos) << f.err;

    // Here the folder exists but its data.bar holds plain text, so the start must fail on the
    // archive check instead of the folder check.
    writeBytes(m_scratch.path() + "/data.bar", { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e' });
    f = run({ "--headless", "--data", m_scratch.path(), "--save", m_save.path() });
    EXPECT_NE(f.status, 0);
    EXPECT_NE(f.err.find("is not a resource archive"), std::string::npos) << f.err;
}

// The test holds the lock file in the save folder itself. The program must then end with status 0
// within 10 seconds, leave the raise request with the holder, and never start the runtime.
TEST_F(AppProcess, ASecondInstanceEndsAtOnceAndAsksTheFirstForward)
{
    wince::SingleInstance first(m_save.path() + "/.instance.lock");
    ASSERT_EQ(first.acquire(), wince::SingleInstance::Result::Acquired);
    Finished f = run({ "--headless", "--data", demoDataFolder(), "--save", m_save.path() });
    EXPECT_EQ(f.status, 0);
    EXPECT_LT(f.seconds, 10.0);
    // The absence of "new MemoryManagers" in standard output is the sign that the runtime was
    // never started.
    EXPECT_EQ(f.out.find("new MemoryManagers"), std::string::npos) << "nothing of the program started";
    EXPECT_TRUE(first.takeOwnRaiseRequest());
    EXPECT_NE(f.err.find("quellmark: the game is already running"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("brought to the front"), std::string::npos) << f.err;
}

TEST_F(AppProcess, CommandLineAndScriptMistakesAreRefused)
{
    Finished f = run({ "--frames", "zero" });
    // A command-line mistake gives exit status 2 and the usage text, unlike the other failures,
    // which give any non-zero status.
    EXPECT_EQ(f.status, 2);
    EXPECT_NE(f.err.find("--frames: 'zero' is no whole number"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("usage: quellmark"), std::string::npos);

    std::string script = m_scratch.path() + "/input.txt";
    // The script's first line names the event 'jump', which the program must refuse with its line
    // number.
    writeBytes(script, { '5', ' ', 'j', 'u', 'm', 'p', '\n' });
    f = run({ "--headless", "--data", demoDataFolder(), "--save", m_save.path(), "--script", script });
    EXPECT_NE(f.status, 0);
    EXPECT_NE(f.err.find("line 1: an unknown event 'jump'"), std::string::npos) << f.err;
}

TEST_F(AppProcess, TheLogSwitchWritesLogTxtInTheSaveFolder)
{
    std::string missing = m_scratch.path() + "/no-such-folder";
    // The start fails on the data folder, yet the message must be in log.txt in the save folder.
    // So the log switch takes effect before the data folder is checked.
    Finished f = run({ "--headless", "--log", "--data", missing, "--save", m_save.path() });
    EXPECT_NE(f.status, 0);
    std::string logged = slurp(m_save.path() + "/log.txt");
    EXPECT_NE(logged.find("does not exist"), std::string::npos) << logged;
    EXPECT_EQ(f.out.find("does not exist"), std::string::npos) << "the log went to the file, not to standard output";
}
