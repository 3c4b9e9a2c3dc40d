// The log switch: standard output into a file, and back; a file that cannot be written keeps
// standard output.

#include "AppTestSupport.h"

#include "platform/app/ProcessStart.h"

#include <cstdio>

using namespace app_test;

TEST(AppLog, RedirectedLinesLandInTheFileAndStandardOutputComesBack)
{
    TempFolder folder;
    std::string path = folder.path() + "/log.txt";
    writeBytes(path, { 'o', 'l', 'd', '\n' });
    // Output still buffered from before the switch is flushed first, so it cannot end up in the
    // file.
    std::fflush(stdout);

    ASSERT_TRUE(redirectLog(path));
    // While redirected, g_logFile is stdout itself, which now writes into the file.
    EXPECT_EQ(g_logFile, stdout);
    tolv::log("into the file %d", 1);
    closeLog();
    EXPECT_EQ(g_logFile, nullptr);
    tolv::log("after the file");

    std::vector<uint8_t> bytes = readBytes(path);
    std::string text(bytes.begin(), bytes.end());
    // The "old" line is gone, so the file was emptied on opening; the line logged after closeLog
    // went back to standard output.
    EXPECT_EQ(text, "into the file 1\n") << "emptied at the start, nothing after the close";
}

TEST(AppLog, AFileThatCannotBeWrittenKeepsStandardOutput)
{
    tolv::LogCapture capture;
    // No file can be created under a folder that does not exist in /proc; g_logFile stays null and
    // the fallback is logged. An empty path is refused as well.
    EXPECT_FALSE(redirectLog("/proc/no-such-folder/log.txt"));
    EXPECT_EQ(g_logFile, nullptr);
    EXPECT_TRUE(capture.contains("the log stays on standard output"));
    EXPECT_FALSE(redirectLog(""));
}
