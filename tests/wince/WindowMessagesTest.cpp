/*
 * Tests the window and message calls through a headless fixture: creation and its messages,
 * posting, peeking with filters, the order of quit, blocking waits across threads, refused
 * handles, foreground changes and screen metrics. Each test works on the fixture's window
 * m_window. Results are checked through log(), which holds messages the window procedure handled,
 * and pumped(), which returns dispatched messages as Recorded entries. s_reaction sets what the
 * procedure answers, and a fixture subclass can override config() to change the screen.
 */
#include "HeadlessFixture.h"

#include "wince/Kernel.h"
#include "wince/Window.h"

#include <thread>

namespace wince::test {

using WindowMessagesTest = HeadlessFixture;

TEST_F(WindowMessagesTest, CreationSendsCreateAtOnceAndActivatesTheShownWindow)
{
    // The fixture's window is destroyed and the log cleared, so only the new window's messages are
    // checked.
    DestroyWindow(m_window);
    log().clear();
    m_window = CreateWindowExW(0, u"CorvantaClass", u"Corvanta - Quellmark", WS_VISIBLE, 0, 0, 480, 640, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    // WM_CREATE is handled inside CreateWindowExW, before anything is pumped.
    EXPECT_EQ(log(), (std::vector<Recorded> { { WM_CREATE, 0, 0 } }));
    log().clear();
    // Activation and focus from showing the window arrive only when the queue is pumped.
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_ACTIVATE, WA_ACTIVE, 0 }, { WM_SETFOCUS, 0, 0 } }));
    EXPECT_EQ(GetForegroundWindow(), m_window);
    EXPECT_EQ(m_window->title(), u"Corvanta - Quellmark");
}

TEST_F(WindowMessagesTest, CreateAnsweredWithMinusOneCancelsTheWindow)
{
    // Answering WM_CREATE with -1 makes creation return null.
    s_reaction = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_CREATE ? -1 : 0; };
    EXPECT_EQ(CreateWindowExW(0, u"CorvantaClass", u"second", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // An unregistered class also gives null, and registering a class name already in use returns
    // 0.
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    WNDCLASSW same {};
    same.lpfnWndProc = proc;
    same.lpszClassName = u"CorvantaClass";
    EXPECT_EQ(RegisterClassW(&same), 0);
}

TEST_F(WindowMessagesTest, PostedMessagesAreDispatchedInOrderWithTheirParameters)
{
    // An lParam of -1 checks that a negative value passes through unchanged.
    ASSERT_TRUE(PostMessageW(m_window, WM_USER + 1, 10, -1));
    ASSERT_TRUE(PostMessageW(m_window, WM_KEYDOWN, 13, 1));
    ASSERT_TRUE(PostMessageW(m_window, WM_USER + 2, 0, 0x12345678));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_USER + 1, 10, -1 }, { WM_KEYDOWN, 13, 1 }, { WM_USER + 2, 0, 0x12345678 } }));
    MSG msg;
    // pumped() has already emptied the queue.
    EXPECT_FALSE(PeekMessageW(&msg, m_window, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessagesTest, MessagesCarryTheTickOfTheirPosting)
{
    PostMessageW(m_window, WM_USER, 0, 0);
    // The fixture's clock advances between the two posts, and the MSG time stamps must differ by
    // the same 250 ticks.
    m_clock.advance(250);
    PostMessageW(m_window, WM_USER, 0, 0);
    MSG first, second;
    ASSERT_TRUE(PeekMessageW(&first, m_window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&second, m_window, 0, 0, PM_REMOVE));
    EXPECT_EQ(first.hwnd, m_window);
    EXPECT_EQ(second.time - first.time, 250u);
}

TEST_F(WindowMessagesTest, QuitIsHandedOutOnlyAfterTheMessagesBeforeAndAfterIt)
{
    s_reaction = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_CLOSE)
            PostQuitMessage(3);
        return 0;
    };
    // WM_USER is posted before the WM_CLOSE handler asks to quit, yet WM_QUIT must come after it,
    // with the exit code 3 in wParam. The second pump shows that quit is handed out only once.
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    PostMessageW(m_window, WM_USER, 0, 0);
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_CLOSE, 0, 0 }, { WM_USER, 0, 0 }, { WM_QUIT, 3, 0 } }));
    EXPECT_TRUE(pumped().empty());
}

TEST_F(WindowMessagesTest, QuitAskedForByDestroySurvivesTheWindow)
{
    s_reaction = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        return 0;
    };
    // WM_DESTROY posts the quit during DestroyWindow. m_window is cleared so later code does not
    // use the destroyed handle.
    ASSERT_TRUE(DestroyWindow(m_window));
    m_window = nullptr;
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    MSG msg;
    // Peeking with a null window still receives the quit, since the quit is not tied to the
    // destroyed window.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessagesTest, FilterAndNoRemoveLeaveOtherMessagesWaiting)
{
    PostMessageW(m_window, WM_USER, 1, 0);
    PostMessageW(m_window, WM_KEYUP, 2, 0);
    MSG msg;
    // The filter range leaves out WM_USER, so the peek skips ahead to WM_KEYUP, and PM_NOREMOVE
    // leaves it queued for the next peek.
    ASSERT_TRUE(PeekMessageW(&msg, m_window, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, m_window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYUP);
    EXPECT_FALSE(PeekMessageW(&msg, m_window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_USER, 1, 0 } }));
}

TEST_F(WindowMessagesTest, GetMessageWaitsForAPostFromAnotherThread)
{
    // The window is captured by value. The 20 ms sleep makes GetMessageW wait instead of finding
    // the post already queued.
    std::thread poster([window = m_window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageW(window, WM_USER + 7, 70, 0);
    });
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, m_window, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 7);
    EXPECT_EQ(msg.wParam, 70u);
    poster.join();
    PostQuitMessage(9);
    // After a quit, GetMessageW returns FALSE with the exit code in wParam.
    EXPECT_EQ(GetMessageW(&msg, m_window, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(WindowMessagesTest, HandlesThatAreNoWindowsAreRefused)
{
    // A static buffer with the size and alignment of a Window that is never constructed, so the
    // handle has a plausible address yet names no window.
    alignas(Window) static char notAWindow[sizeof(Window)];
    auto bogus = reinterpret_cast<HWND>(notAWindow);
    EXPECT_FALSE(PostMessageW(bogus, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ShowWindow(bogus, SW_MINIMIZE));
    EXPECT_FALSE(IsWindow(bogus));
    MSG msg { bogus, WM_USER, 0, 0, 0 };
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    MSG out;
    // A bad handle makes GetMessageW return -1, unlike the FALSE it returns for a quit.
    EXPECT_EQ(GetMessageW(&out, bogus, 0, 0), -1);
    EXPECT_TRUE(log().empty());
}

TEST_F(WindowMessagesTest, ForegroundRequestAcceptsTheHandleWithItsLowBitSet)
{
    // Minimizing leaves no foreground window.
    ShowWindow(m_window, SW_MINIMIZE);
    pumped();
    ASSERT_EQ(GetForegroundWindow(), nullptr);
    // With the low bit set, the call still finds the window. Restoring it sends WM_SIZE with the
    // 480 by 640 size before activation and focus.
    auto marked = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(m_window) | 1);
    EXPECT_TRUE(SetForegroundWindow(marked));
    EXPECT_EQ(GetForegroundWindow(), m_window);
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_SIZE, SIZE_RESTORED, MAKELPARAM(480, 640) }, { WM_ACTIVATE, WA_ACTIVE, 0 }, { WM_SETFOCUS, 0, 0 } }));
}

TEST_F(WindowMessagesTest, ScreenMetricsAreTheDeviceScreen)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    // Index 2 has no answer and gives 0.
    EXPECT_EQ(GetSystemMetrics(2), 0);
    EXPECT_EQ(FindWindowW(u"CorvantaClass", u"Corvanta - Quellmark"), nullptr);
}

class SmallScreenWindowTest : public HeadlessFixture {
    // Replaces the fixture's configuration with a 240 by 320 screen.
    BackendConfig config() const override { return { 240, 320, KeyProfile::Desktop }; }
};

TEST_F(SmallScreenWindowTest, ScreenMetricsFollowTheConfiguredDevice)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
}

}
