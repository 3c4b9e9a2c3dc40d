// The display back-ends on the headless host: what a flush hands to the screen, and how the
// back-end is chosen by name.

#include "platform/app/ApplicationImpl.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/display/NativeDisplayDDRAW.h"
#include "platform/display/NativeDisplayGDI.h"

#include "runtime/Log.h"
#include "tests/platform/NewCounter.h"
#include "wince/Clock.h"
#include "wince/HeadlessBackend.h"
#include "wince/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace wince;

namespace {

// Hands every message to the default handling, so the window does nothing of its own.
LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window on a headless host with a device screen of the given size.
class DisplayHost {
public:
    // Members are built in declaration order: the clock comes first, then the backend, then
    // ScopedBackend, which refers to the backend. They are torn down in reverse. The window is
    // made only after all of them exist.
    DisplayHost(int width, int height)
        : m_scopedClock(m_clock)
        , m_backend(BackendConfig { width, height, KeyProfile::Device })
        , m_scopedBackend(m_backend)
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = quietProc;
        windowClass.lpszClassName = u"DisplayTestClass";
        RegisterClassW(&windowClass);
        // The window has the device screen's size and may come back null; each test checks that.
        window = CreateWindowExW(0, u"DisplayTestClass", u"display test", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~DisplayHost()
    {
        if (window)
            DestroyWindow(window);
        MSG msg;
        // Drains whatever is still queued so that no message outlives this host.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) { }
        // Unregistered so the next host can register the same class name again.
        UnregisterClassW(u"DisplayTestClass", nullptr);
    }

    HeadlessBackend& backend() { return m_backend; }

    HWND window = nullptr;

private:
    VirtualClock m_clock { 1000 };
    ScopedClock m_scopedClock;
    HeadlessBackend m_backend;
    ScopedBackend m_scopedBackend;
};

// Every pixel different from its neighbours in both directions, so a shifted, flipped or
// transposed copy cannot match.
uint16_t pattern(int x, int y)
{
    // Worked values: pattern(0,0) = 0 and pattern(1,0) = 37. pattern(0,1) is 1009 ^ 512 = 497,
    // because 1009 has bit 9 set. The sum is cut to 16 bits.
    return static_cast<uint16_t>((x * 37 + y * 1009) ^ (y << 9));
}

// The buffer is row-major with a stride of `width`, so row 0 sits at the lowest addresses.
void fillPattern(uint16_t* buffer, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer[y * width + x] = pattern(x, y);
}

}

TEST(DisplayBackend, FlushShowsExactlyTheBackBufferTopRowFirst)
{
    DisplayHost host(480, 640);
    ASSERT_NE(host.window, nullptr);
    // The first pair is the device screen and the second the back buffer; the smaller-screen test
    // passes 240×320 against a 480×640 back buffer.
    NativeDisplayGDI display(480, 640, 480, 640);
    ASSERT_EQ(display.open(host.window), 1);
    uint16_t* back = display.getBackBuffer();
    ASSERT_NE(back, nullptr);
    fillPattern(back, 480, 640);
    uint64_t before = host.backend().shownFrames();

    EXPECT_EQ(display.flush(), 1);
    // The flush only hands the frame over; service() on this thread is what shows it and counts
    // it.
    host.backend().service();

    EXPECT_EQ(host.backend().shownFrames(), before + 1);
    std::vector<uint16_t> shown = host.backend().shownScreen();
    ASSERT_EQ(shown.size(), 480u * 640u);
    EXPECT_EQ(shown, std::vector<uint16_t>(back, back + 480 * 640));
    EXPECT_EQ(shown.front(), pattern(0, 0)) << "the lowest address is the top row";
    EXPECT_EQ(shown.back(), pattern(479, 639));
}

TEST(DisplayBackend, FlushOntoASmallerScreenHalvesBothAxes)
{
    DisplayHost host(240, 320);
    NativeDisplayGDI display(240, 320, 480, 640);
    ASSERT_EQ(display.open(host.window), 1);
    fillPattern(display.getBackBuffer(), 480, 640);

    ASSERT_EQ(display.flush(), 1);
    host.backend().service();

    std::vector<uint16_t> shown = host.backend().shownScreen();
    ASSERT_EQ(shown.size(), 240u * 320u);
    // Shown pixel (x, y) must equal back-buffer pixel (2x, 2y). For example, shown (1, 0) must be
    // pattern(2, 0) = 74. Mismatches are counted so a failure reports one number, not 76,800.
    int mismatches = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            mismatches += shown[y * 240 + x] != pattern(2 * x, 2 * y);
    EXPECT_EQ(mismatches, 0);
}

// Once the first frame has been shown, a frame costs the C++ heap nothing: neither the flush on
// the game thread, which hands the frame over, nor the main thread's pass that takes it and shows
// it. Counted per thread, on the full-size screen and on one the flush has to scale.
TEST(DisplayBackend, FramesAfterTheFirstAllocateNothing)
{
    struct Screen {
        int width, height;
    };
    for (Screen screen : { Screen { 480, 640 }, Screen { 240, 320 } }) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        DisplayHost host(screen.width, screen.height);
        NativeDisplayGDI display(screen.width, screen.height, 480, 640);
        ASSERT_EQ(display.open(host.window), 1);
        uint16_t* back = display.getBackBuffer();
        fillPattern(back, 480, 640);
        ASSERT_EQ(display.flush(), 1);
        // The first frame is flushed and shown outside the counting, because buffers may be made
        // then.
        host.backend().service();

        for (int frame = 1; frame <= 3; ++frame) {
            // A different first pixel in each frame proves the shown frame is the new one. On the
            // 240×320 screen, shown pixel 0 is still back pixel (0, 0).
            back[0] = static_cast<uint16_t>(frame);
            // Starts at the largest value, so a flush thread that never records its count still
            // fails the check.
            uint64_t flushNews = ~uint64_t { 0 };
            // The flush runs on a separate thread, as on the game thread, and the new-call counter
            // is per thread. So each side is counted alone.
            std::thread game([&] {
                uint64_t before = test_support::newCallsOfThisThread();
                EXPECT_EQ(display.flush(), 1);
                flushNews = test_support::newCallsOfThisThread() - before;
            });
            game.join();
            uint64_t shownBefore = host.backend().shownFrames();
            uint64_t before = test_support::newCallsOfThisThread();
            host.backend().service();
            uint64_t serviceNews = test_support::newCallsOfThisThread() - before;

            EXPECT_EQ(flushNews, 0u) << "frame " << frame;
            EXPECT_EQ(serviceNews, 0u) << "frame " << frame;
            EXPECT_EQ(host.backend().shownFrames(), shownBefore + 1);
            EXPECT_EQ(host.backend().shownScreen()[0], frame) << "the new frame is the one shown";
        }
    }
}

TEST(DisplayBackend, AClosedOrUnopenedBackEndShowsNothingAndHoldsNothing)
{
    DisplayHost host(480, 640);
    NativeDisplayGDI display(480, 640, 480, 640);
    EXPECT_EQ(display.flush(), 0) << "never opened";
    ASSERT_EQ(display.open(host.window), 1);
    display.close();
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    EXPECT_EQ(display.flush(), 0);
    host.backend().service();
    // No flush ever succeeded, so no frame was shown.
    EXPECT_EQ(host.backend().shownFrames(), 0u);
    // Opening again after a close gives a fresh, usable buffer.
    ASSERT_EQ(display.open(host.window), 1);
    EXPECT_NE(display.getBackBuffer(), nullptr);
    EXPECT_EQ(display.flush(), 1);
}

TEST(DisplayBackend, OpeningOnSomethingThatIsNoWindowFails)
{
    DisplayHost host(480, 640);
    // The handle is destroyed before use. The host's copy is cleared so its destructor does not
    // destroy it a second time.
    DestroyWindow(host.window);
    HWND gone = host.window;
    host.window = nullptr;
    NativeDisplayGDI display(480, 640, 480, 640);
    EXPECT_EQ(display.open(gone), 0);
    EXPECT_EQ(display.getBackBuffer(), nullptr);
}

namespace {

// One display type name, the result openDisplay must give, whether a GDI display must remain
// afterwards, and the log lines it must write.
struct OpenCase {
    const char16_t* type;
    int32_t result;
    bool gdiKept;
    std::vector<std::string> logged; // in this order
};

class OpenDisplay : public ::testing::TestWithParam<OpenCase> { };

}

TEST_P(OpenDisplay, ChoosesTheBackEndByNameAndSaysWhichInTheLog)
{
    const OpenCase& c = GetParam();
    DisplayHost host(480, 640);
    // The window is set after the globals are reset, and it is cleared at the end so later tests
    // see no window.
    resetPlatformGlobals();
    g_hWnd = host.window;
    ApplicationImpl& impl = ApplicationImpl::instance();
    impl.begin({});
    tolv::LogCapture log;

    EXPECT_EQ(impl.openDisplay(c.type), c.result);

    std::string text = log.text();
    size_t at = 0;
    // Each line is searched only after the end of the previous match, so lines out of order fail.
    // On a miss the position stays, and the later lines are still checked.
    for (const std::string& line : c.logged) {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\nlog:\n" << text;
        at = found == std::string::npos ? at : found + line.size();
    }
    auto* gdi = dynamic_cast<NativeDisplayGDI*>(impl.display());
    EXPECT_EQ(gdi != nullptr, c.gdiKept);
    if (gdi) {
        EXPECT_NE(gdi->getBackBuffer(), nullptr);
    }
    // Shutdown must drop the display whichever type was chosen.
    impl.shutdown();
    EXPECT_EQ(impl.display(), nullptr);
    g_hWnd = nullptr;
}

// Names are matched exactly, so "gdi" is invalid. AUTO tries DDRAW first and falls back to GDI.
// The newlines around a line make it match only as a whole log line.
INSTANTIATE_TEST_SUITE_P(
    Types, OpenDisplay,
    ::testing::Values(OpenCase { u"DDRAW", 0, false, { "openDisplay(DDRAW): Could not create a DDRAW display type." } },
                      OpenCase { u"GDI", 1, true, { "\nApplicationImpl::openDisplay(GDI): Using GDI display type.\n" } },
                      OpenCase { u"AUTO", 1, true,
                                 { "\nApplicationImpl::openDisplay(AUTO): Could not create a DDRAW display type.\n",
                                   "\nApplicationImpl::openDisplay(AUTO): Using GDI display type.\n" } },
                      OpenCase { u"OPENGL", 0, false, { "\nApplicationImpl::openDisplay(): Display type invalid.\n" } },
                      OpenCase { u"gdi", 0, false, { "\nApplicationImpl::openDisplay(): Display type invalid.\n" } }));

TEST(DisplayBackend, TheDirectDrawBackEndNeverOpensAndKeepsNothing)
{
    DisplayHost host(480, 640);
    NativeDisplayDDRAW display(480, 640, 480, 640);
    // On this host the DirectDraw back-end fails to open, and it holds no buffer afterwards.
    EXPECT_EQ(display.open(host.window), 0);
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    EXPECT_EQ(display.flush(), 0);
}
