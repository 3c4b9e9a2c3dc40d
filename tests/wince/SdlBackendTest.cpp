#include "wince/Clock.h"
#include "wince/Gdi.h"
#include "wince/SdlBackend.h"
#include "wince/User.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace wince::test {

namespace {

// SDL and the libraries under it keep a little memory until the process ends (libdbus's global
// state, which SDL 2.26 never shuts down, and a few blocks of the X11 stack). None of it is ours
// to free, so the leak check of sanitizer builds ignores what is allocated while a window is up.
class IgnoreHostLibraryLeaks {
public:
    IgnoreHostLibraryLeaks()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~IgnoreHostLibraryLeaks()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
};

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// An X server for the test when none is given: Xvfb picks a free display number and reports it
// through -displayfd, so tests running side by side never collide.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool start(std::string& why)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "pipe";
            return false;
        }
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               // Without it the server resets when the last client leaves, and a
                               // connection made during the reset fails.
                               "-noreset", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            m_pid = 0;
            why = "Xvfb did not start";
            return false;
        }
        std::string number;
        pollfd wait { fds[0], POLLIN, 0 };
        char c;
        while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            why = "Xvfb reported no display";
            return false;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        return true;
    }

private:
    pid_t m_pid = 0;
};

struct Rgb {
    int r, g, b;
};

Rgb expand(uint16_t c)
{
    return { ((c >> 11) & 0x1F) * 255 / 31, ((c >> 5) & 0x3F) * 255 / 63, (c & 0x1F) * 255 / 31 };
}

bool near(uint32_t argb, uint16_t rgb565)
{
    Rgb want = expand(rgb565);
    auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(static_cast<int>((argb >> 16) & 0xFF), want.r) && close(static_cast<int>((argb >> 8) & 0xFF), want.g)
        && close(static_cast<int>(argb & 0xFF), want.b);
}

// The game's landscape test picture: four coloured quadrants, and a yellow 2x2 block at its top
// left corner so that a turn or a mirror shows (and survives halving).
uint16_t landscapePixel(int x, int y, int width, int height)
{
    if (x < 2 && y < 2)
        return 0xFFE0;
    bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? 0xFFFF : 0x001F) : (right ? 0x07E0 : 0xF800);
}

LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            if (!onPath("Xvfb"))
                GTEST_SKIP() << "no DISPLAY and no Xvfb to make one";
            std::string why;
            ASSERT_TRUE(m_display.start(why)) << why;
            m_ownDisplay = true;
        }
    }

    VirtualDisplay m_display;
    bool m_ownDisplay = false;
};

TEST_F(SdlBackendTest, AFlushedPictureStandsUprightScaledInTheWindow)
{
    struct Case {
        int deviceWidth, deviceHeight, scale;
    } const cases[] = { { 480, 640, 2 }, { 240, 320, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceWidth << "x" << c.deviceHeight << " at " << c.scale);
        IgnoreHostLibraryLeaks ignore;
        std::string error;
        auto host = SdlBackend::create(BackendConfig { c.deviceWidth, c.deviceHeight, KeyProfile::Desktop }, c.scale, error);
        ASSERT_NE(host, nullptr) << error;
        ScopedBackend scoped(*host);
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = quietProc;
        windowClass.lpszClassName = u"CorvantaClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        HWND window = CreateWindowExW(0, u"CorvantaClass", u"Corvanta - Quellmark", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(host->hostWindow(), window);

        // The display code's flush: the game's picture turned onto the 480x640 back buffer,
        // stretched onto the device screen.
        BITMAPINFO info {};
        info.bmiHeader = { sizeof(BITMAPINFOHEADER), 480, -640, 1, 16, BI_BITFIELDS, 480 * 640 * 2, 0, 0, 0, 0 };
        info.bmiColors[0] = 0xF800;
        info.bmiColors[1] = 0x07E0;
        info.bmiColors[2] = 0x001F;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        auto* pixels = static_cast<uint16_t*>(bits);
        for (int sy = 0; sy < 480; ++sy)
            for (int sx = 0; sx < 640; ++sx)
                pixels[sx * 480 + (479 - sy)] = landscapePixel(sx, sy, 640, 480);
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory, bitmap);
        HDC screen = GetDC(window);
        ASSERT_TRUE(StretchBlt(screen, 0, 0, c.deviceWidth, c.deviceHeight, memory, 0, 0, 480, 640, SRCCOPY));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        EXPECT_EQ(host->shownFrames(), 1u);

        std::vector<uint32_t> shot;
        int width = 0, height = 0;
        ASSERT_TRUE(host->readWindow(shot, width, height));
        const int pw = c.deviceHeight, ph = c.deviceWidth, s = c.scale;
        if (m_ownDisplay) {
            // No window manager on our own display: the window has exactly the size asked for.
            EXPECT_EQ(width, pw * s);
            EXPECT_EQ(height, ph * s);
        }
        const int x0 = (width - pw * s) / 2, y0 = (height - ph * s) / 2;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        size_t wrong = 0;
        for (int y = 0; y < ph * s; ++y)
            for (int x = 0; x < pw * s; ++x) {
                // The device pixel shown there, the back-buffer pixel the stretch took for it, and
                // the landscape pixel the game turned into that.
                int dx = c.deviceWidth - 1 - y / s, dy = x / s;
                int bx = dx * 480 / c.deviceWidth, by = dy * 640 / c.deviceHeight;
                wrong += !near(shot[static_cast<size_t>(y0 + y) * width + x0 + x], landscapePixel(by, 479 - bx, 640, 480));
            }
        EXPECT_EQ(wrong, 0u);
        // The yellow corner stands at the top left of the picture, and only there.
        auto at = [&](int x, int y) { return shot[static_cast<size_t>(y0 + y) * width + x0 + x]; };
        const int block = 2 * pw / 640 * s; // the 2x2 landscape block, halved on the small device
        EXPECT_TRUE(near(at(0, 0), 0xFFE0));
        EXPECT_TRUE(near(at(block - 1, 0), 0xFFE0));
        EXPECT_TRUE(near(at(block, 0), 0xF800));
        EXPECT_TRUE(near(at(pw * s - 1, 0), 0x07E0));
        EXPECT_TRUE(near(at(0, ph * s - 1), 0x001F));

        ReleaseDC(window, screen);
        DeleteDC(memory);
        DeleteObject(bitmap);
        DestroyWindow(window);
        UnregisterClassW(u"CorvantaClass", nullptr);
    }
}

}
