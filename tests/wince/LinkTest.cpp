/*
 * Tests the path a link takes to the browser. A table of cases checks isLaunchableUrl, and
 * LaunchBrowser runs against a recording launcher installed through ScopedLauncher. SpawnLauncher
 * runs against a fake xdg-open script. The FakeXdgOpen fixture writes that script into a
 * per-process temporary directory, puts it first on PATH, makes it the working directory, and
 * restores both on teardown.
 */
#include "wince/Kernel.h"
#include "wince/Launcher.h"
#include "wince/Shell.h"
#include "wince/UrlPolicy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace wince::test {

TEST(UrlPolicyTest, OnlyPlainWebAddressesMayReachTheBrowser)
{
    struct Case {
        std::u16string url;
        bool allowed;
    };
    const Case cases[] = {
        { u"http://example.com", true },
        { u"https://example.com/promo?id=7&lang=de#top", true },
        { u"HTTPS://EXAMPLE.COM/", true },
        { u"http://user@example.com:8080/a%20b", true },
        { u"http://[::1]:80/", true },
        { u"https://example.com/it's(ok)", true },
        { u"file:///etc/passwd", false },
        { u"javascript:alert(1)", false },
        { u"ftp://example.com/", false },
        { u"mailto:someone@example.com", false },
        { u"http:/example.com", false },
        { u"http://", false },
        { u"http://:80/", false },
        { u"http://@/x", false },
        { u"/usr/bin/xterm", false },
        { u"-e http://example.com", false },
        { u"", false },
        { u"http://example.com/a b", false },
        { u"http://example.com/\"quoted\"", false },
        { u"http://example.com/\n", false },
        { u"http://example.com/\r\nX: y", false },
        { std::u16string(u"http://example.com/\0x", 21), false },
        { u"http://example.com/\x7F", false },
        { u"http://example.com/\x85", false },
        { u"http://example.com/\\..\\x", false },
        { u"http://exämple.com/", false },
        { u"http://example.com/" + std::u16string(maxLinkLength - 19, u'a'), true },
        { u"http://example.com/" + std::u16string(maxLinkLength - 18, u'a'), false },
        { u"http://example.com/" + std::u16string(3000, u'a'), false },
    };
    for (const Case& c : cases) {
        // Narrows at most the first 40 code units to chars for the trace, which keeps the
        // 3000-unit case readable.
        SCOPED_TRACE(testing::Message() << "case of length " << c.url.size() << ": " << std::string(c.url.begin(), c.url.begin() + std::min<size_t>(c.url.size(), 40)));
        EXPECT_EQ(isLaunchableUrl(c.url), c.allowed);
    }
}

TEST(LaunchBrowserTest, AcceptedLinksReachTheLauncherRefusedOnesDoNot)
{
    RecordingLauncher recorder;
    ScopedLauncher scoped(recorder);
    EXPECT_TRUE(LaunchBrowser(u"https://example.com/x?y=1"));
    EXPECT_FALSE(LaunchBrowser(u"file:///etc/passwd"));
    // Only the accepted link is opened; a refused one sets ERROR_INVALID_PARAMETER, and a null
    // link also fails without opening anything.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(LaunchBrowser(nullptr));
    EXPECT_EQ(recorder.opened(), (std::vector<std::string> { "https://example.com/x?y=1" }));
}

TEST(LaunchBrowserTest, AFailedStartReportsTheLaunchersError)
{
    // A launcher that fails with ENOENT; LaunchBrowser passes that errno on unchanged as the last
    // error.
    RecordingLauncher failing(false, ENOENT);
    ScopedLauncher scoped(failing);
    EXPECT_FALSE(LaunchBrowser(u"http://example.com/"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

// A stand-in xdg-open on PATH that writes down its arguments.
class FakeXdgOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent test processes out of each other's
        // directories.
        m_dir = std::filesystem::temp_directory_path() / ("wince-xdg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_out = m_dir / "args";
        std::ofstream script(m_dir / "xdg-open");
        // The script writes the argument count and then each argument on its own line to a
        // temporary file, and renames it into place, so arguments() never reads a half-written
        // file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" << m_out.string() << "\"\n";
        script.close();
        // Makes the script executable for its owner, so PATH lookup can run it.
        std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        ::setenv("PATH", (m_dir.string() + ":/usr/bin:/bin").c_str(), 1);
        // A command run by a shell by mistake would create its files here.
        m_savedDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        ::setenv("PATH", m_savedPath.c_str(), 1);
        std::filesystem::current_path(m_savedDir);
        std::filesystem::remove_all(m_dir);
    }
    // The arguments the script saw, once it has run (it runs in the background).
    std::string arguments()
    {
        // Polls every 10 ms for up to 500 tries, about five seconds, because the launch does not
        // wait for the script.
        for (int i = 0; i < 500 && !std::filesystem::exists(m_out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(m_out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_out;
    std::string m_savedPath;
    std::filesystem::path m_savedDir;
};

TEST_F(FakeXdgOpen, TheLinkIsTheOnlyArgumentAndNoShellSeesIt)
{
    // Through a shell, $(...) would run a command and ; would end one.
    EXPECT_TRUE(LaunchBrowser(u"https://example.com/$(touch%20pwned);touch&x='y'"));
    // A count of 1 shows the whole link arrived as one argument, with $, ;, &, and quotes
    // untouched.
    EXPECT_EQ(arguments(), "1\nhttps://example.com/$(touch%20pwned);touch&x='y'\n");
    // No file named pwned or touch in the working directory means nothing in the link ran as a
    // command.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "touch"));
}

TEST_F(FakeXdgOpen, ADesktopWithoutABrowserIsAFailureTheCallerHears)
{
    // xdg-open ends with 3 when no tool can open the link, 4 when opening it failed.
    struct Case {
        int status;
        bool started;
        int error;
    };
    // Exit 0 counts as started with no error; exit 3 becomes ENOENT and exit 4 becomes EIO.
    for (const Case c : { Case { 0, true, 0 }, Case { 3, false, ENOENT }, Case { 4, false, EIO } }) {
        SCOPED_TRACE(c.status);
        {
            // Truncating rewrites the existing script, which keeps the executable permission set
            // in SetUp.
            std::ofstream script(m_dir / "xdg-open", std::ios::trunc);
            script << "#!/bin/sh\nexit " << c.status << "\n";
        }
        int error = 0;
        EXPECT_EQ(SpawnLauncher().open("https://example.com/", error), c.started);
        EXPECT_EQ(error, c.error);
    }
}

TEST(SpawnLauncherTest, AMissingBrowserCommandIsAFailure)
{
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent-wince-test", 1);
    int error = 0;
    // PATH names a directory that does not exist, so no browser command can be found; PATH is
    // restored right after the call, before any check.
    bool opened = SpawnLauncher().open("http://example.com/", error);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ENOENT);
}

}
