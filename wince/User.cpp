/*
 * Implements window classes, window lifetime and the message calls over Window objects and the
 * back-end. Class registration has its own mutex; finding, posting to and deleting windows go
 * through Window::registryLock, so one thread cannot delete a window while another finds or posts
 * to it. PeekMessageW lets the back-end service host input, then reads the window's queue, and
 * only then the calling thread's pending quit; GetMessageW loops over it.
 */
#include "wince/User.h"

#include "wince/Backend.h"
#include "wince/Kernel.h"
#include "wince/Window.h"

#include <map>
#include <mutex>

namespace wince {

namespace {

std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

// Registered window classes and their procedures; class styles change nothing here.
std::map<std::u16string, WNDPROC>& classes()
{
    static std::map<std::u16string, WNDPROC> registered;
    return registered;
}

// A quit request belongs to the thread that posted it, not to a window: it survives the
// destruction of the window whose WM_DESTROY asked for it. It is handed out only when no other
// message is waiting, as on the device.
struct QuitRequest {
    bool posted = false;
    int exitCode = 0;
};
thread_local QuitRequest t_quit;

bool takeQuit(MSG& msg, bool remove)
{
    if (!t_quit.posted)
        return false;
    // WM_QUIT is built on demand with the exit code in wParam; peeking without PM_REMOVE leaves
    // the request pending.
    msg = MSG { nullptr, WM_QUIT, static_cast<WPARAM>(t_quit.exitCode), 0, GetTickCount() };
    if (remove)
        t_quit.posted = false;
    return true;
}

std::u16string toU16(LPCWSTR s)
{
    return s ? std::u16string(s) : std::u16string();
}

Window* queueOwner(HWND window)
{
    // A null handle reads the back-end's host window queue; an unknown handle gives nullptr.
    return window ? Window::find(window) : backend().hostWindow();
}

}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(classLock());
    // A name already registered is refused. The atom is 0xC000 plus the number of classes after
    // insertion, so the first class gets 0xC001.
    if (!classes().emplace(windowClass->lpszClassName, windowClass->lpfnWndProc).second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<ATOM>(0xC000 + classes().size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard lock(classLock());
    return className && classes().erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int, int, int, int, HWND parent, void*,
                     HINSTANCE, void*)
{
    WNDPROC proc;
    {
        std::lock_guard lock(classLock());
        auto it = className ? classes().find(className) : classes().end();
        if (it == classes().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The procedure is copied out so the class lock is not held while WM_CREATE runs.
        proc = it->second;
    }
    auto* window = new Window(toU16(className), toU16(title), proc, style);
    // A WM_CREATE result of -1 aborts creation and frees the window.
    if (window->call(WM_CREATE, 0, 0) == -1) {
        delete window;
        return nullptr;
    }
    // Only a window without a parent is offered to the back-end; a child, or one the back-end
    // declines, takes its visibility from WS_VISIBLE.
    if (parent || !backend().attachWindow(*window))
        window->setVisible(style & WS_VISIBLE);
    return window;
}

BOOL DestroyWindow(HWND handle)
{
    Window* window = Window::find(handle);
    // Only the window's own thread may destroy it; an unknown handle also gives FALSE.
    if (!window || window->threadId() != GetCurrentThreadId())
        return FALSE;
    window->call(WM_DESTROY, 0, 0);
    // WM_DESTROY runs before this lock is taken; detaching and deleting happen under it, so
    // PostMessageW and ShowWindow cannot find a window that is being deleted.
    std::lock_guard lock(Window::registryLock());
    backend().detachWindow(*window);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return Window::find(window) ? TRUE : FALSE;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Finding and posting under one lock keeps the window alive until the message is queued.
    std::lock_guard lock(Window::registryLock());
    Window* window = Window::find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    window->post(message, wParam, lParam);
    return TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND handle, UINT first, UINT last, UINT remove)
{
    if (!msg)
        return FALSE;
    backend().service();
    {
        std::lock_guard lock(Window::registryLock());
        Window* window = queueOwner(handle);
        if (window && window->queue().peek(*msg, first, last, remove & PM_REMOVE))
            return TRUE;
    }
    return takeQuit(*msg, remove & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND handle, UINT first, UINT last)
{
    // -1 signals an error (null msg or unknown handle), FALSE a WM_QUIT, TRUE any other message.
    if (!msg || (handle && !Window::find(handle)))
        return -1;
    for (;;) {
        if (PeekMessageW(msg, handle, first, last, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Host input is polled, not signalled: wake at least every few milliseconds to poll.
        std::unique_lock lock(Window::registryLock());
        Window* window = queueOwner(handle);
        if (!window)
            return -1;
        MessageQueue& queue = window->queue();
        // The lock is released before waiting so other threads can post meanwhile.
        lock.unlock();
        queue.waitForPost(5);
    }
}

BOOL TranslateMessage(const MSG*)
{
    // No character messages are generated from key messages.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    Window* window = Window::find(msg->hwnd);
    if (!window)
        return 0;
    return window->call(msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

void PostQuitMessage(int exitCode)
{
    t_quit = { true, exitCode };
}

BOOL SetForegroundWindow(HWND handle)
{
    // The device accepts the handle with its low bit set; window objects are aligned, so the
    // bit carries no address information.
    auto* plain = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(handle) & ~uintptr_t { 1 });
    std::lock_guard lock(Window::registryLock());
    Window* window = Window::find(plain);
    if (!window)
        return FALSE;
    backend().bringToFront(*window);
    return TRUE;
}

HWND GetForegroundWindow()
{
    std::lock_guard lock(Window::registryLock());
    return backend().foregroundWindow();
}

BOOL ShowWindow(HWND handle, int command)
{
    std::lock_guard lock(Window::registryLock());
    Window* window = Window::find(handle);
    if (!window)
        return FALSE;
    return backend().showWindow(*window, command) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    return IsWindow(window);
}

BOOL MoveWindow(HWND window, int, int, int, int, BOOL)
{
    return IsWindow(window);
}

BOOL InvalidateRect(HWND, const RECT*, BOOL)
{
    return TRUE;
}

HWND FindWindowW(LPCWSTR, LPCWSTR)
{
    return nullptr;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    // Only the screen size is answered; every other metric is 0.
    case SM_CXSCREEN: return backend().screenWidth();
    case SM_CYSCREEN: return backend().screenHeight();
    default: return 0;
    }
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A null text or caption becomes an empty string.
    return backend().messageBox(toU16(text), toU16(caption), type);
}

}
