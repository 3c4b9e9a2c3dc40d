/*
 * Checks that log ends each formatted line with a newline, writing lines of up to 1023 characters
 * whole and cutting longer ones to 1023 before the newline.
 */
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <string>

TEST(Log, FormatsOneLine)
{
    tolv::LogCapture capture;
    tolv::log("%d", 5);
    EXPECT_EQ(capture.text(), "5\n");
}

TEST(Log, LongLinesAreWrittenWholeUpToTheLimitThenCut)
{
    tolv::LogCapture capture;
    std::string exact(1023, 'a');
    tolv::log("%s", exact.c_str());
    EXPECT_EQ(capture.text(), exact + "\n");

    capture.clear();
    std::string longer(5000, 'b');
    tolv::log("%s", longer.c_str());
    std::string cut(1023, 'b');
    cut.push_back('\n');
    EXPECT_EQ(capture.text(), cut);
}
