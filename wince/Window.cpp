/*
 * Keeps a process-wide list of live windows: each window adds itself on construction and removes
 * itself on destruction under the recursive registry lock, so find can check a handle and all can
 * copy the list for a broadcast. call runs the window procedure at once; post queues a message
 * stamped with the current tick.
 */
#include "wince/Window.h"

#include "wince/Kernel.h"

#include <algorithm>

namespace wince {

namespace {

std::vector<Window*>& registry()
{
    static std::vector<Window*> windows;
    return windows;
}

}

std::recursive_mutex& Window::registryLock()
{
    static std::recursive_mutex lock;
    return lock;
}

Window::Window(std::u16string className, std::u16string title, WNDPROC proc, DWORD style)
    : m_className(std::move(className))
    , m_title(std::move(title))
    , m_proc(proc)
    , m_style(style)
    , m_threadId(GetCurrentThreadId())
{
    std::lock_guard lock(registryLock());
    registry().push_back(this);
}

Window::~Window()
{
    std::lock_guard lock(registryLock());
    auto& windows = registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

LRESULT Window::call(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_proc ? m_proc(this, message, wParam, lParam) : 0;
}

void Window::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_queue.post(MSG { this, message, wParam, lParam, GetTickCount() });
}

Window* Window::find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard lock(registryLock());
    auto& windows = registry();
    // Only pointers are compared, so hwnd is not dereferenced until it is found live.
    return std::find(windows.begin(), windows.end(), hwnd) != windows.end() ? hwnd : nullptr;
}

std::vector<Window*> Window::all()
{
    std::lock_guard lock(registryLock());
    return registry();
}

}
