// The program in its window, on SDL's dummy video and audio drivers: the windowed frame loop on
// the real clock, not the headless host's virtual one. It takes no input script, so the run is
// the boot and the first screens for a fixed number of frames.

#include "tests/e2e/PlayThrough.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

TEST(WindowedRunTest, TheWindowedLoopBootsTheGameAndEndsAfterItsFrames)
{
    e2e::ScratchFolder save;
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(QM_QUELLMARK_BINARY) + " --log --frames 60 --data '"
        + std::string(QM_E2E_DATA_DIR) + "' --save '" + save.path() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream logFile(save.path() + "/log.txt");
    std::ostringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("Application::startApp"), std::string::npos) << log.str();
    for (const char* fault : { "NullPointer", "ArithmeticException", "IndexOutOfBounds", "stacktrace:", "uncaught exception" })
        EXPECT_EQ(log.str().find(fault), std::string::npos) << log.str();
    // The boot writes a fresh save record.
    std::ifstream record(save.path() + "/rms_save.rms_1.rms", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1237u);
    EXPECT_EQ(bytes[0], 0x22);
}
