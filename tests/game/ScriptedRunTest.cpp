// The program's reproducible headless run: the real game driven by a script on virtual time.

#include "tests/game/GameSessionFixture.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

// Holds the result of one run: the exit status and everything the program wrote to standard
// output. The code stays -1 when the program could not be started, is not part of the build, or
// did not exit normally.
struct Finished {
    int code = -1;
    std::string out;
};

Finished runProgram(const std::string& arguments)
{
    Finished f;
#ifdef QM_QUELLMARK_BINARY
    // Standard error goes to /dev/null, so only standard output comes back through the pipe, and
    // that is the part compared between runs.
    std::string command = std::string(QM_QUELLMARK_BINARY) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return f;
    std::array<char, 4096> buffer {};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        f.out.append(buffer.data(), n);
    int status = pclose(pipe);
    // A run ended by a signal yields -1, the same as one that never started.
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    (void)arguments;
#endif
    return f;
}

// The lines of the state log and the last frame's hash.
std::string stateLines(const std::string& out)
{
    std::string lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(at, end - at);
        // Calling rfind from position 0 tests only for the prefix, so only the state log and the
        // step count take part in the comparison; all other output is dropped.
        if (line.rfind("frame ", 0) == 0 || line.rfind("steps: ", 0) == 0)
            lines += line + "\n";
        // When the last line has no newline, at becomes size + 1 and the loop ends.
        at = end + 1;
    }
    return lines;
}

}

TEST(ScriptedRunTest, AScriptedHeadlessRunOfTheProgramRepeatsFrameForFrame)
{
#ifndef QM_QUELLMARK_BINARY
    GTEST_SKIP() << "the build gives no path of the program";
#endif
    game_test::ScratchFolder data;
    game_test::ScratchFolder save;
    ASSERT_FALSE(data.path().empty());
    {
        std::vector<uint8_t> bytes = game_test::sessionArchive();
        std::ofstream out(data.path() + "/data.bar", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream script(data.path() + "/taps.txt");
        script << "# taps while the start-up runs\n1000 down 320 240\n1100 up 320 240\n4000 down 320 270\n4100 up 320 270\n";
    }
    std::string arguments = "--headless --frames 150 --data " + data.path() + " --script " + data.path() + "/taps.txt --save ";
    // Both runs get the same data, script and frame count but separate save folders, a and b, so
    // the second cannot start from what the first saved.
    Finished first = runProgram(arguments + save.path() + "/a");
    Finished second = runProgram(arguments + save.path() + "/b");
    EXPECT_EQ(first.code, 0);
    std::string log = stateLines(first.out);
    EXPECT_NE(log.find("frame 0: 0 -> 1"), std::string::npos) << first.out;
    EXPECT_NE(log.find("-> 8 (return 10)"), std::string::npos) << first.out;
    EXPECT_NE(log.find("-> 10 (return 10)"), std::string::npos) << first.out;
    EXPECT_NE(log.find("steps: "), std::string::npos) << first.out;
    // The run repeats frame for frame only when the second run's filtered lines equal the first's.
    EXPECT_EQ(stateLines(second.out), log);
}
