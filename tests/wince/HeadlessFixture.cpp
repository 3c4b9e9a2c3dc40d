/*
 * Implements a test fixture that creates one visible main window, records each message its
 * procedure receives and then passes the message to an optional reaction set by the test or to
 * DefWindowProcW. SetUp installs the virtual clock, then the headless back-end and its scope, and
 * only then registers the class and creates the window. It then pumps away the creation traffic
 * and clears the record, so each test sees only what it causes. TearDown undoes these steps in
 * reverse order, and tests read the record through pumped().
 */
#include "HeadlessFixture.h"

namespace wince::test {

std::vector<Recorded>& HeadlessFixture::log()
{
    // A function-local static, so the static window procedure can reach it without an instance; it
    // is cleared in SetUp and by every pumped() call.
    static std::vector<Recorded> entries;
    return entries;
}

LRESULT HeadlessFixture::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    log().push_back({ message, wParam, lParam });
    if (s_reaction)
        return s_reaction(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void HeadlessFixture::SetUp()
{
    log().clear();
    s_reaction = nullptr;
    m_scopedClock = std::make_unique<ScopedClock>(m_clock);
    m_backend = std::make_unique<HeadlessBackend>(config());
    m_scopedBackend = std::make_unique<ScopedBackend>(*m_backend);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = u"CorvantaClass";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    m_window = CreateWindowExW(0, u"CorvantaClass", u"Corvanta - Quellmark", WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    pump();
    // Discards the messages from creating and showing the window, so a test that injects nothing
    // sees an empty record.
    log().clear();
}

void HeadlessFixture::TearDown()
{
    s_reaction = nullptr;
    if (m_window)
        DestroyWindow(m_window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    UnregisterClassW(u"CorvantaClass", nullptr);
    // The scopes go last, after the window is destroyed and every queued message is dropped, in
    // the reverse of the order SetUp made them.
    m_scopedBackend.reset();
    m_backend.reset();
    m_scopedClock.reset();
}

void HeadlessFixture::pump()
{
    MSG msg;
    while (PeekMessageW(&msg, m_window, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            log().push_back({ WM_QUIT, msg.wParam, msg.lParam });
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<Recorded> HeadlessFixture::pumped()
{
    pump();
    std::vector<Recorded> seen = log();
    log().clear();
    return seen;
}

}
