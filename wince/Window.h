#pragma once
// A window: its class and title, its window procedure, its message queue and the state the
// host reports for it (shown, minimised, focused). Windows live in a process-wide registry so
// that a handle can be checked before use and a broadcast can reach every window.

#include "wince/MessageQueue.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace wince {

class Window {
public:
    Window(std::u16string className, std::u16string title, WNDPROC proc, DWORD style);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::u16string& className() const { return m_className; }
    const std::u16string& title() const { return m_title; }
    DWORD style() const { return m_style; }
    DWORD threadId() const { return m_threadId; }
    MessageQueue& queue() { return m_queue; }

    LRESULT call(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts with the current tick as the message time.
    void post(UINT message, WPARAM wParam, LPARAM lParam);

    bool visible() const { return m_visible.load(); }
    bool minimized() const { return m_minimized.load(); }
    bool focused() const { return m_focused.load(); }
    void setVisible(bool on) { m_visible.store(on); }
    void setMinimized(bool on) { m_minimized.store(on); }
    void setFocused(bool on) { m_focused.store(on); }

    // The registry lock: held while a handle from another thread is used, so the window cannot
    // be destroyed under it. Recursive, because handling may post to the same window.
    static std::recursive_mutex& registryLock();
    // The window behind `hwnd`, or nullptr when it is not a live window.
    static Window* find(HWND hwnd);
    static std::vector<Window*> all();

private:
    std::u16string m_className;
    std::u16string m_title;
    WNDPROC m_proc;
    DWORD m_style;
    DWORD m_threadId;
    MessageQueue m_queue;
    std::atomic<bool> m_visible { false };
    std::atomic<bool> m_minimized { false };
    std::atomic<bool> m_focused { false };
};

}
