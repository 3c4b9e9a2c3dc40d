#pragma once
// The host behind the platform calls: the desktop (SDL) or a headless twin for tests. A back-end
// owns the device screen, shows one host window for the program's main window, turns host
// events into that window's messages, and carries out window commands and dialogs on the main
// thread, because only the main thread may touch the host's window system.
//
// The main thread is the thread that created the back-end. It calls service() (PeekMessage and
// GetMessage do so), which runs the calls other threads queued, lets a second start of the
// program bring this one forward, translates host events and shows the newest frame.

#include "wince/DeviceScreen.h"
#include "wince/InputTranslator.h"
#include "wince/Presentation.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wince {

struct BackendConfig {
    // The device screen, portrait. SM_CXSCREEN and SM_CYSCREEN report it.
    int screenWidth = 480;
    int screenHeight = 640;
    KeyProfile keyProfile = KeyProfile::Desktop;
};

class Backend {
public:
    explicit Backend(const BackendConfig& config);
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const BackendConfig& config() const { return m_config; }
    int screenWidth() const { return m_config.screenWidth; }
    int screenHeight() const { return m_config.screenHeight; }
    bool onMainThread() const { return std::this_thread::get_id() == m_mainThread; }

    // The device's screen memory. Drawing on a screen device context lands here.
    DeviceScreen& screen() { return m_screen; }
    // Hands a finished device-size frame over from any thread: it is copied under the screen's
    // lock and shown at the main thread's next service().
    void present(const uint16_t* pixels, int width, int height, int pitchBytes);
    // How many frames the main thread has shown.
    uint64_t shownFrames() const { return m_shownFrames; }

    void service();

    // Input from a script: `event` is handled by the first service() at or after `afterMs` of the
    // injected clock, counted from this back-end's creation, after the host's own events. Events
    // due together keep their order.
    void schedule(uint32_t afterMs, const HostEvent& event);
    // Handled by the next service().
    void inject(const HostEvent& event) { schedule(elapsedMs(), event); }
    size_t pendingEvents() const;

    // The program's main window once it is shown on the host (main thread only).
    Window* hostWindow() const { return m_hostWindow.load(); }
    bool attachWindow(Window& window);
    void detachWindow(Window& window);

    // Any thread. Returns whether the window was visible before.
    bool showWindow(Window& window, int command);
    void bringToFront(Window& window);
    // The host window while it is shown, not minimised and has the keyboard; else nullptr.
    Window* foregroundWindow() const;
    // Any thread; asked on the main thread. Once calls are cancelled, the answer is the one
    // that declines (IDNO, IDCANCEL; IDOK for a plain notice).
    int messageBox(const std::u16string& text, const std::u16string& caption, UINT type);
    // A key event handed back to the host's shell (keybd_event).
    virtual void keyboardEvent(BYTE vk, DWORD flags);
    // Drops queued main-thread calls and refuses new ones, so no thread waits for a main
    // thread that has stopped serving. The destructor does this too.
    void cancelPendingCalls();

    static int decliningAnswer(UINT type);

protected:
    InputTranslator& input() { return m_input; }
    Presentation& presentation() { return m_presentation; }
    const Presentation& presentation() const { return m_presentation; }
    // The device screen as last shown, with the screen overlay when one was painted (main thread).
    const std::vector<uint16_t>& shownFrame() const { return m_overlaid ? m_composed : m_screen.shown(); }

    // Main thread hooks of the concrete back-end.
    virtual bool openHostWindow(Window& window) = 0;
    virtual void closeHostWindow() = 0;
    virtual void pollHostEvents() = 0;
    virtual void showFrame() = 0;
    virtual void applyShow(int command) = 0;
    virtual void applyBringToFront() = 0;
    virtual int askUser(const std::u16string& text, const std::u16string& caption, UINT type) = 0;

    uint32_t elapsedMs() const;

private:
    bool runOnMainThread(std::function<void()> call);
    void runQueuedCalls();
    void handleScheduledEvents();

    BackendConfig m_config;
    std::thread::id m_mainThread;
    DeviceScreen m_screen;
    Presentation m_presentation;
    InputTranslator m_input;
    std::atomic<Window*> m_hostWindow { nullptr };
    uint64_t m_frameGeneration = 0;
    std::vector<uint16_t> m_composed;
    uint64_t m_overlayGeneration = 0;
    bool m_overlaid = false;
    std::atomic<uint64_t> m_shownFrames { 0 };

    struct Scheduled {
        uint32_t dueMs;
        uint64_t order;
        HostEvent event;
    };
    uint32_t m_startTick;
    mutable std::mutex m_scriptMutex;
    std::vector<Scheduled> m_script;
    // The events a service hands on, kept between services so one allocates nothing.
    std::vector<HostEvent> m_due;
    uint64_t m_scheduled = 0;

    std::mutex m_callsMutex;
    std::deque<std::function<void()>> m_calls;
    bool m_callsCancelled = false;
};

// The installed back-end. Never null: a headless back-end with the default device is installed
// until something else is.
Backend& backend();
// Installs a back-end (nullptr restores the default). The caller keeps ownership.
void setBackend(Backend* backend);

class ScopedBackend {
public:
    explicit ScopedBackend(Backend& b) { setBackend(&b); }
    ~ScopedBackend() { setBackend(nullptr); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;
};

}
