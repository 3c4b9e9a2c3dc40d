/*
 * Owns the platform side of a session. begin resets state, openDisplay picks a DDRAW or GDI
 * back-end, and init starts the runtime, wraps the display's back buffer in the screen Image and
 * starts the MIDlet. run repeats onePass until WM_QUIT; each pass handles power notifications,
 * pumps messages, checks orientation and the frame limit, then sleeps inside a safe region.
 * shutdown then closes the MIDlet, waits for the runtime threads and tears down the rest.
 */
#include "platform/app/ApplicationImpl.h"

#include "platform/app/AppProperties.h"
#include "platform/app/LocalizedMessages.h"
#include "platform/app/Orientation.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/app/ProcessStart.h"
#include "platform/app/ScreenImage.h"
#include "platform/app/ScreenText.h"
#include "platform/app/StartupReport.h"
#include "platform/display/NativeDisplayDDRAW.h"
#include "platform/display/NativeDisplayGDI.h"

#include "platform/lcdui/MIDlet.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "classlib/io/StringConstantLoader.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/Thread.h"
#include "wince/Backend.h"
#include "wince/Gdi.h"
#include "wince/Kernel.h"
#include "wince/PowerManager.h"
#include "wince/Shell.h"
#include "wince/User.h"
#include "wince/WaveOut.h"

#include <cstring>

using namespace wince;

namespace {

constexpr uint32_t kLoopSleepMs = 5;
constexpr DWORD kPowerMessageBytes = 536;
constexpr uint32_t kVolumeStep = 6553;
// A channel at or above this goes to full volume in one step up.
constexpr uint32_t kVolumeUpLimit = 58981;
constexpr uint32_t kVolumeMax = 0xFFFF;

// The MIDlet constructor's property loader: the descriptor is read once, into C++ text, and the
// MIDlet keeps no managed table of it.
// The MIDlet's constructor parses this text into its property table.
String* readApplicationDescriptor()
{
    // load reads only on the first call, so later MIDlet constructors each get a new String of the
    // same text.
    AppProperties::load();
    std::optional<std::u16string> text = AppProperties::descriptorText();
    return text ? tolv::newString(std::u16string_view(*text)) : nullptr;
}

uint32_t stepChannel(uint32_t channel, bool up)
{
    // Example: 58980 steps up to 65533, while 58981 goes straight to 65535.
    if (up)
        return channel < kVolumeUpLimit ? channel + kVolumeStep : kVolumeMax;
    // Going down stops at 0: 6553 or less becomes 0, and 10000 becomes 3447.
    return channel > kVolumeStep ? channel - kVolumeStep : 0;
}

uint32_t stepVolume(uint32_t volume, bool up)
{
    // The low 16 bits hold the left channel and the high 16 the right; each is stepped on its own
    // and packed back.
    uint32_t left = stepChannel(volume & 0xFFFF, up);
    uint32_t right = stepChannel(volume >> 16, up);
    return left | (right << 16);
}

}

ApplicationImpl& ApplicationImpl::instance()
{
    // A function-local static, created on first use and kept for the process, so every session
    // reuses it through begin.
    static ApplicationImpl application;
    return application;
}

void ApplicationImpl::begin(const ApplicationConfig& config)
{
    // Resets the per-session flags, so a new session does not inherit the previous one's state.
    m_config = config;
    m_paintSuppressed = false;
    m_active = false;
    m_running = true;
    m_backBuffer = nullptr;
    m_volume = 0;
    m_exitCode = 0;
    m_frameLimitReached = false;
    m_shutDown = false;
}

int32_t ApplicationImpl::openNamedDisplay(std::unique_ptr<NativeDisplay> display)
{
    m_display = std::move(display);
    // The display is kept whatever open returns; 1 means it opened.
    return m_display->open(g_hWnd);
}

int32_t ApplicationImpl::openDisplay(std::u16string_view type)
{
    int32_t width = GetSystemMetrics(SM_CXSCREEN);
    int32_t height = GetSystemMetrics(SM_CYSCREEN);
    // Built only when called, so AUTO makes a GDI display only after DDRAW did not open.
    auto ddraw = [&] { return std::make_unique<NativeDisplayDDRAW>(width, height, kLogicalWidth, kLogicalHeight); };
    auto gdi = [&] { return std::make_unique<NativeDisplayGDI>(width, height, kLogicalWidth, kLogicalHeight); };

    if (type == u"DDRAW") {
        int32_t result = openNamedDisplay(ddraw());
        tolv::log("%s", result == 1 ? "openDisplay(DDRAW): Using DDRAW display type." : "openDisplay(DDRAW): Could not create a DDRAW display type.");
        return result;
    }
    if (type == u"GDI") {
        int32_t result = openNamedDisplay(gdi());
        tolv::log("%s", result == 1 ? "\nApplicationImpl::openDisplay(GDI): Using GDI display type.\n"
                                    : "\nApplicationImpl::openDisplay(GDI): Could not create a GDI display type.\n");
        return result;
    }
    if (type == u"AUTO") {
        int32_t result = openNamedDisplay(ddraw());
        if (result == 1) {
            tolv::log("%s", "\nApplicationImpl::openDisplay(AUTO): Using DDRAW display type.\n");
            return 1;
        }
        tolv::log("%s", "\nApplicationImpl::openDisplay(AUTO): Could not create a DDRAW display type.\n");
        // Only a result of 0 falls back to GDI; any other result except 1 is returned as it is.
        if (result != 0)
            return result;
        // The DDRAW display is dropped before the GDI one is made.
        m_display.reset();
        result = openNamedDisplay(gdi());
        tolv::log("%s", result == 1 ? "\nApplicationImpl::openDisplay(AUTO): Using GDI display type.\n"
                                    : "\nApplicationImpl::openDisplay(AUTO): Could not create a GDI display type.\n");
        return result;
    }
    tolv::log("%s", "\nApplicationImpl::openDisplay(): Display type invalid.\n");
    return 0;
}

bool ApplicationImpl::init()
{
    m_pocketPC = ::isPocketPC();
    // Checked before the runtime starts, so a missing back-end starts nothing.
    if (!m_display || !m_display->getBackBuffer()) {
        reportStartupFailure("no display back-end is open");
        return false;
    }
    m_application = std::make_unique<Application>();
    if (!m_application->init(m_config.runtime)) {
        std::string why = StringConstantLoader::failure();
        reportStartupFailure("the runtime could not start: the resource archive gives no complete string-constant pool "
                             "(/constants.bin)%s%s (%s)",
                             why.empty() ? "" : ": ", why.c_str(), tolv::shownText(ProductPaths::archivePath()).c_str());
        return false;
    }
    m_backBuffer = m_display->getBackBuffer();
    int32_t width = m_display->getWidth();
    int32_t height = m_display->getHeight();
    // The Image is built over the display's back buffer, so painting it fills what the display
    // shows.
    ScreenImage* screen = ScreenImage::create(width, height, m_backBuffer);
    if (!screen || !screen->pixels) {
        reportStartupFailure("the screen image could not be allocated");
        return false;
    }
    // The first frame must show black, not whatever the buffer held.
    std::memset(m_backBuffer, 0, static_cast<size_t>(m_display->getBufferPitch()) * height);
    m_application->setScreenImage(screen);
    lcdui::setScreenSink(&m_screenNatives);
    // Installed before startApp, because the MIDlet's constructor reads the descriptor through it.
    javax_microedition_midlet_MIDlet::setDescriptorReader(&readApplicationDescriptor);
    return m_application->startApp();
}

void ApplicationImpl::run()
{
    while (isRunning())
        onePass(kLoopSleepMs, true);
    // Reached once the pump has seen WM_QUIT and stopped the loop.
    shutdown();
}

void ApplicationImpl::idle(uint32_t ms)
{
    // One pass with the caller's sleep and no runtime sleep; after the loop has stopped it does
    // nothing.
    if (isRunning())
        onePass(ms, false);
}

void ApplicationImpl::onePass(uint32_t platformSleepMs, bool runtimeSleep)
{
    processPowerNotifications();
    // At WM_QUIT the pass ends before any other step, and the loop then shuts down.
    if (!pumpMessages())
        return;
    // Painting is allowed again on each pass; checkOrientation may suppress it until the next one.
    m_paintSuppressed = false;
    if (isActive() && g_checkOrientation)
        checkOrientation();
    checkFrameLimit();
    sleepParked(platformSleepMs);
    // The main thread's safe point while another thread collects.
    if (runtimeSleep && m_application && m_application->runtime())
        java_lang_Thread::sleep(kLoopSleepMs);
}

void ApplicationImpl::sleepParked(uint32_t ms)
{
    tolv::Runtime* runtime = m_application ? m_application->runtime() : nullptr;
    // Inside the safe region the sleep does not hold up a collection running on another thread.
    if (runtime)
        runtime->threads().safeRegion([ms] { Sleep(ms); });
    else
        Sleep(ms);
}

void ApplicationImpl::checkFrameLimit()
{
    // A frameLimit of 0 means no limit. Otherwise WM_CLOSE is posted only once: with a limit of
    // 600, it is posted at the first pass that sees 600 shown frames.
    if (m_config.frameLimit == 0 || m_frameLimitReached || backend().shownFrames() < m_config.frameLimit)
        return;
    m_frameLimitReached = true;
    PostMessageW(g_hWnd, WM_CLOSE, 0, 0);
}

bool ApplicationImpl::pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, g_hWnd, 0, 0, PM_REMOVE)) {
        // The loop ends and the shutdown runs in order; nothing exits from inside the pump.
        if (msg.message == WM_QUIT) {
            m_exitCode = static_cast<int>(msg.wParam);
            stopRunning();
            return false;
        }
        bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
        // The IME's virtual key is taken only for key messages and is 0 for every other message.
        g_imeVirtualKey = key ? ImmGetVirtualKey(g_hWnd) : 0;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void ApplicationImpl::processPowerNotifications()
{
    if (!g_powerQueue)
        return;
    // Aligned for a POWER_BROADCAST, though the fields are read from the copy made below.
    alignas(POWER_BROADCAST) uint8_t buffer[kPowerMessageBytes];
    DWORD read = 0;
    DWORD flags = 0;
    while (g_powerQueue && ReadMsgQueue(g_powerQueue, buffer, sizeof buffer, &read, 0, &flags)) {
        POWER_BROADCAST message {};
        // A message too short to reach Length is skipped. A message shorter than the struct is
        // copied only in part, and the zeroed initializer fills the rest.
        if (read < offsetof(POWER_BROADCAST, Length))
            continue;
        std::memcpy(&message, buffer, std::min<size_t>(read, sizeof message));
        // Only power transitions count, and only while an Application exists.
        if (message.Message != PBT_TRANSITION || !m_application)
            continue;
        // Power on undoes only the power cause. Idle, suspend or unattended pauses for it, and any
        // other state changes nothing.
        if (message.Flags & POWER_STATE_ON)
            m_application->resume(Application::kPausePower);
        else if (message.Flags & (POWER_STATE_IDLE | POWER_STATE_SUSPEND | POWER_STATE_UNATTENDED))
            m_application->pause(Application::kPausePower);
    }
}

int32_t ApplicationImpl::checkOrientation()
{
    // getOrientation updates current in place; starting from the program's orientation means that,
    // if it is left unchanged, nothing is done.
    DWORD current = g_programOrientation;
    getOrientation(current);
    // Back in the program's orientation: the orientation cause is undone, and 1 reports that no
    // rotation was needed.
    if (current == g_programOrientation) {
        if (m_application)
            m_application->resume(Application::kPauseOrientation);
        return 1;
    }
    if (m_application)
        m_application->pause(Application::kPauseOrientation);
    // Painting is held off for the rest of this pass, so the wait message is not painted over
    // before the rotation.
    m_paintSuppressed = true;
    showWaitMessage();
    setOrientation(g_programOrientation);
    return 0;
}

void ApplicationImpl::showWaitMessage()
{
    int32_t width = GetSystemMetrics(SM_CXSCREEN);
    int32_t height = GetSystemMetrics(SM_CYSCREEN);
    MoveWindow(g_hWnd, 0, 0, width, height, FALSE);
    HDC dc = GetDC(g_hWnd);
    if (!dc)
        return;
    RECT rect { 0, 0, width, height };
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The text is placed in the lower half of the screen.
    rect.top = height / 2;
    drawTextCentered(dc, rect, LocalizedMessages::get(LocalizedMessages::kPleaseWait), RGB(255, 0, 0));
    ReleaseDC(g_hWnd, dc);
}

void ApplicationImpl::repaintScreen()
{
    // Nothing is painted while inactive, while suppressed or while the main window is behind
    // another.
    if (!isActive() || isPaintSuppressed() || !isMainWindowForeground())
        return;
    if (!m_application || !m_display)
        return;
    m_application->paint();
    m_display->flush();
}

void ApplicationImpl::volumeUp()
{
    // The current volume is read each time, so a change made elsewhere becomes the starting point
    // of the step.
    waveOutGetVolume(nullptr, &m_volume);
    waveOutSetVolume(nullptr, stepVolume(m_volume, true));
}

void ApplicationImpl::volumeDown()
{
    waveOutGetVolume(nullptr, &m_volume);
    waveOutSetVolume(nullptr, stepVolume(m_volume, false));
}

bool ApplicationImpl::joinRuntimeThreads()
{
    tolv::Runtime* runtime = m_application ? m_application->runtime() : nullptr;
    if (!runtime)
        return true;
    tolv::ThreadTable& threads = runtime->threads();
    // The elapsed time stays right across a GetTickCount wrap, because the DWORD subtraction is
    // unsigned.
    DWORD start = GetTickCount();
    // Each runtime thread reaches a safe point within one frame and ends once its MIDlet has
    // been destroyed; one that does not within the time-out keeps the runtime alive.
    while (threads.othersCount() > 0) {
        if (GetTickCount() - start >= m_config.threadJoinTimeoutMs) {
            tolv::log("ApplicationImpl::shutdown: %d runtime threads did not end within %u ms", threads.othersCount(),
                      m_config.threadJoinTimeoutMs);
            return false;
        }
        // Waiting inside a safe region lets the other threads run collections and reach their end.
        threads.safeRegion([] { Sleep(kLoopSleepMs); });
    }
    threads.joinExitedThreads();
    return true;
}

void ApplicationImpl::shutdown()
{
    // Cleared even on a repeated call, so the loop stops.
    m_running = false;
    // Only the first call tears down.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // A thread waiting for a dialog on the main thread gets its declining answer now: the main
    // thread serves no more calls.
    backend().cancelPendingCalls();
    bool joined = true;
    if (m_application) {
        m_application->close();
        // close runs destroyApp first, which lets the runtime threads end before they are waited
        // for.
        joined = joinRuntimeThreads();
    }
    // release keeps the application and display alive for the threads still using them.
    if (!joined) {
        // Threads still run on the runtime and may still flush: everything stays as it is and
        // the process ends without the final collection.
        (void)m_application.release();
        (void)m_display.release();
        return;
    }
    // The sink and the reader are removed before finishClose, so nothing reaches objects that are
    // about to go.
    lcdui::setScreenSink(nullptr);
    javax_microedition_midlet_MIDlet::setDescriptorReader(nullptr);
    if (m_application) {
        m_application->finishClose();
        m_application.reset();
    }
    // The back buffer belongs to the display, so the pointer is dropped before the display closes.
    m_backBuffer = nullptr;
    if (m_display) {
        m_display->close();
        m_display.reset();
    }
    // Cleared last, so the next session's load reads app.jad again.
    AppProperties::clear();
}
