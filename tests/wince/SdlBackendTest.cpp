#include "wince/Clock.h"
#include "wince/Gdi.h"
#include "wince/SdlBackend.h"
#include "wince/User.h"
#include "wince/Window.h"
#include "wince/X11WindowWatch.h"

#include "tests/support/VirtualDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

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
            if (!test_support::onPath("Xvfb"))
                GTEST_SKIP() << "no DISPLAY and no Xvfb to make one";
            std::string why;
            ASSERT_TRUE(m_display.start(why)) << why;
            m_display.useInThisProcess();
            m_ownDisplay = true;
        }
    }

    test_support::VirtualDisplay m_display;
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

namespace wince::test {

namespace {

// A shown main window on an SDL back-end, with what its procedure was sent.
class OpenWindow {
public:
    static OpenWindow* current;

    explicit OpenWindow(std::string& error)
        : m_host(SdlBackend::create(BackendConfig { 480, 640, KeyProfile::Desktop }, 1, error))
    {
        if (!m_host)
            return;
        m_scoped = std::make_unique<ScopedBackend>(*m_host);
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = u"CorvantaClass";
        RegisterClassW(&windowClass);
        current = this;
        m_window = CreateWindowExW(0, u"CorvantaClass", u"Corvanta - Quellmark", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    ~OpenWindow()
    {
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClassW(u"CorvantaClass", nullptr);
        current = nullptr;
        m_scoped.reset();
    }

    SdlBackend* host() const { return m_host.get(); }
    HWND window() const { return m_window; }
    // Serves the back-end and hands what it posted to the window procedure.
    void pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    int closes = 0;

private:
    static LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CLOSE) {
            if (current)
                ++current->closes;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    IgnoreHostLibraryLeaks m_ignore;
    std::unique_ptr<SdlBackend> m_host;
    std::unique_ptr<ScopedBackend> m_scoped;
    HWND m_window = nullptr;
};

OpenWindow* OpenWindow::current = nullptr;

void pushWindowEvent(SDL_Window* window, Uint8 what)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = what;
    SDL_PushEvent(&event);
}

}

TEST_F(SdlBackendTest, AMinimisedWindowShownAgainWithoutARestoreIsInFrontAgain)
{
    std::string error;
    OpenWindow open(error);
    ASSERT_NE(open.host(), nullptr) << error;
    ASSERT_NE(open.window(), nullptr);
    open.pump();
    Window* ours = open.host()->hostWindow();
    ASSERT_EQ(open.host()->foregroundWindow(), ours);

    // What the desktop sends when a minimised window is brought back: SDL reports it shown and
    // clears its own minimised state, and no restore follows.
    SDL_Window* sdlWindow = open.host()->sdlWindow();
    ASSERT_NE(sdlWindow, nullptr);
    pushWindowEvent(sdlWindow, SDL_WINDOWEVENT_MINIMIZED);
    open.pump();
    EXPECT_EQ(open.host()->foregroundWindow(), nullptr);
    EXPECT_TRUE(ours->minimized());

    pushWindowEvent(sdlWindow, SDL_WINDOWEVENT_SHOWN);
    open.pump();
    EXPECT_FALSE(ours->minimized());
    EXPECT_EQ(open.host()->foregroundWindow(), ours);
}

}

namespace wince::test {

namespace {

// The X id of SDL's window, and another program's connection to the same display that destroys
// it, as the desktop does when the window is closed from outside.
bool destroyFromOutside(SDL_Window* window, std::string& why)
{
    unsigned long id = X11WindowWatch::xWindowOf(window);
    if (id == 0) {
        why = "not an X11 window";
        return false;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) {
        why = "no Xlib loaded";
        return false;
    }
    auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
    auto destroyWindow = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(xlib, "XDestroyWindow"));
    auto closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XCloseDisplay"));
    void* other = openDisplay ? openDisplay(nullptr) : nullptr;
    if (!other || !destroyWindow || !closeDisplay) {
        why = "no second connection";
        dlclose(xlib);
        return false;
    }
    destroyWindow(other, id);
    closeDisplay(other); // flushes the request
    dlclose(xlib);
    return true;
}

}

TEST_F(SdlBackendTest, AWindowDestroyedFromOutsideAsksTheProgramToCloseAndEndsNothing)
{
    std::string error;
    OpenWindow open(error);
    ASSERT_NE(open.host(), nullptr) << error;
    ASSERT_NE(open.window(), nullptr);
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
        GTEST_SKIP() << "video driver " << SDL_GetCurrentVideoDriver();
    open.pump();

    std::string why;
    ASSERT_TRUE(destroyFromOutside(open.host()->sdlWindow(), why)) << why;
    // The game keeps drawing: every frame is one more request on the window that is gone.
    std::vector<uint16_t> frame(480 * 640, 0x07E0);
    for (int pass = 0; pass < 200 && open.closes == 0; ++pass) {
        open.host()->present(frame.data(), 480, 640, 480 * 2);
        open.pump();
        SDL_Delay(5);
    }
    EXPECT_EQ(open.closes, 1);
    std::vector<uint32_t> shot;
    int width = 0, height = 0;
    EXPECT_FALSE(open.host()->readWindow(shot, width, height)) << "nothing is drawn on a window that is gone";
    for (int pass = 0; pass < 5; ++pass) {
        open.host()->present(frame.data(), 480, 640, 480 * 2);
        open.pump();
    }
    EXPECT_EQ(open.closes, 1) << "asked once";
}

}

namespace wince::test {

TEST_F(SdlBackendTest, TheWatchTakesItsWindowsDestroyNotifyAsTheWindowLost)
{
    IgnoreHostLibraryLeaks ignore;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("watched", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "video driver " << SDL_GetCurrentVideoDriver();
    }
    const unsigned long id = X11WindowWatch::xWindowOf(window);
    ASSERT_NE(id, 0u);
    auto destroyNotify = [](unsigned long of, SDL_SYSWM_TYPE subsystem) {
        SDL_SysWMmsg message {};
        SDL_VERSION(&message.version);
        message.subsystem = subsystem;
        message.msg.x11.event.type = DestroyNotify;
        message.msg.x11.event.xdestroywindow.window = of;
        message.msg.x11.event.xdestroywindow.event = of;
        return message;
    };

    X11WindowWatch watch;
    watch.noteEvent(destroyNotify(id, SDL_SYSWM_X11));
    EXPECT_FALSE(watch.lost()) << "nothing is watched yet";
    watch.start(window);
    EXPECT_EQ(SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY), SDL_ENABLE) << "X events are passed on while a window is watched";
    watch.noteEvent(destroyNotify(id + 1, SDL_SYSWM_X11));
    EXPECT_FALSE(watch.lost()) << "another window's end";
    SDL_SysWMmsg unmap = destroyNotify(id, SDL_SYSWM_X11);
    unmap.msg.x11.event.type = UnmapNotify;
    watch.noteEvent(unmap);
    EXPECT_FALSE(watch.lost()) << "a minimised window is unmapped too";
    watch.noteEvent(destroyNotify(id, SDL_SYSWM_UNKNOWN));
    EXPECT_FALSE(watch.lost()) << "a message of no X display";
    watch.noteEvent(destroyNotify(id, SDL_SYSWM_X11));
    EXPECT_TRUE(watch.lost());

    SDL_DestroyWindow(window);
    watch.stop();
    EXPECT_FALSE(watch.lost());
    EXPECT_EQ(SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY), SDL_DISABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}
