#pragma once
// The process-wide application object of the platform: it owns the display back-end and the
// Application, runs the main thread's loop (power notifications, window messages, the
// orientation watchdog) and shuts everything down in order.

#include "platform/app/Application.h"
#include "platform/app/ScreenNatives.h"
#include "platform/display/NativeDisplay.h"

#include "runtime/Runtime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

struct ApplicationConfig {
    tolv::RuntimeConfig runtime;
    // Close the window once this many frames have been presented (0: never).
    uint64_t frameLimit = 0;
    // How long the shutdown waits for the other runtime threads to end.
    uint32_t threadJoinTimeoutMs = 3000;
};

class ApplicationImpl {
public:
    static constexpr int32_t kLogicalWidth = 480;
    static constexpr int32_t kLogicalHeight = 640;

    static ApplicationImpl& instance();

    // A fresh session: running, active flags cleared, nothing owned. The previous session must
    // have been shut down.
    void begin(const ApplicationConfig& config);

    // "DDRAW", "GDI" or "AUTO"; 1 when the back-end opened, else 0. The back-end is kept in
    // m_display whether or not it opened.
    int32_t openDisplay(std::u16string_view type);
    // The runtime, the screen Image over the back buffer and its Graphics, then the MIDlet.
    // False, with a message, when any of them could not be made.
    bool init();
    // The main thread's loop until the MIDlet is destroyed or a quit message arrives; then the
    // shutdown.
    void run();
    // One pass of the loop with the given platform sleep and no Thread.sleep.
    void idle(uint32_t ms);
    // destroyApp(true), the other runtime threads joined, the final collection, the display
    // closed. Does its work once.
    void shutdown();

    // The body of Canvas.repaint: on the calling thread, while the window is active, in front
    // and not showing the orientation message.
    void repaintScreen();
    void volumeUp();
    void volumeDown();
    // 1 when the display has the program's orientation; else pauses, shows localized message
    // 6, asks for the program's orientation and gives 0.
    int32_t checkOrientation();
    void showWaitMessage();
    void processPowerNotifications();
    // Dispatches every waiting message; false when the quit message came.
    bool pumpMessages();

    // notifyDestroyed: the loop ends after its current pass.
    void stopRunning() { m_running.store(false, std::memory_order_relaxed); }
    bool isRunning() const { return m_running.load(std::memory_order_relaxed); }
    bool isActive() const { return m_active.load(std::memory_order_relaxed); }
    void setActive(bool active) { m_active.store(active, std::memory_order_relaxed); }
    bool isPaintSuppressed() const { return m_paintSuppressed.load(std::memory_order_relaxed); }
    bool isPocketPC() const { return m_pocketPC; }
    // The quit message's code, 0 after a normal end.
    int exitCode() const { return m_exitCode; }

    Application* application() const { return m_application.get(); }
    NativeDisplay* display() const { return m_display.get(); }
    uint16_t* backBuffer() const { return m_backBuffer; }

private:
    ApplicationImpl() = default;

    void onePass(uint32_t platformSleepMs, bool runtimeSleep);
    void checkFrameLimit();
    int32_t openNamedDisplay(std::unique_ptr<NativeDisplay> display);
    bool joinRuntimeThreads();
    void sleepParked(uint32_t ms);

    std::atomic<bool> m_paintSuppressed { false };
    std::unique_ptr<Application> m_application;
    std::unique_ptr<NativeDisplay> m_display;
    bool m_pocketPC = false;
    std::atomic<bool> m_active { false };
    std::atomic<bool> m_running { true };
    uint16_t* m_backBuffer = nullptr;
    uint32_t m_volume = 0;

    ApplicationConfig m_config;
    ScreenNatives m_screenNatives;
    int m_exitCode = 0;
    bool m_frameLimitReached = false;
    bool m_shutDown = false;
};
