/*
 * Brings the platform up for one run and takes it down again. startPlatform works through a fixed
 * sequence: it resets the globals, applies the launch options, takes the per-save-folder instance
 * lock, redirects the log and checks the data folder. It then begins the application, installs the
 * host, creates the window and display, and initialises the application. Each failure undoes what
 * was done so far. WinMain runs the application between startPlatform and shutdownPlatform and can
 * write the last frame to a PNG. HostSession keeps the host, the lock and the saved standard
 * output across these calls.
 */
#include "platform/app/ProcessStart.h"

#include "platform/app/ShellWindow.h"
#include "platform/app/ArchiveCheck.h"
#include "platform/app/FramePng.h"
#include "platform/app/InputScript.h"
#include "platform/app/LocalizedMessages.h"
#include "platform/app/Orientation.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/app/PowerNotifications.h"
#include "platform/app/StartupReport.h"
#include "platform/app/WndProc.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "classlib/io/StringConstantLoader.h"
#include "runtime/Diagnostics.h"
#include "runtime/Log.h"
#include "wince/AudioOutput.h"
#include "wince/Backend.h"
#include "wince/FolderFile.h"
#include "wince/Gdi.h"
#include "wince/HeadlessBackend.h"
#include "wince/SdlBackend.h"
#include "wince/Shell.h"
#include "wince/SingleInstance.h"
#include "wince/System.h"
#include "wince/User.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace wince;

namespace {

// What a run holds besides the platform globals: the host it made, the instance lock, and the
// standard output put aside while the log goes to a file.
struct HostSession {
    // Set only when this run built the host itself; a host passed in LaunchOptions stays the
    // caller's.
    std::unique_ptr<Backend> ownedBackend;
    // Built from the host in installHost and reset before ownedBackend in releaseHost, so it never
    // outlives the host it was given.
    std::unique_ptr<ScopedBackend> installedBackend;
    std::unique_ptr<SingleInstance> instance;
    // A duplicate of the original standard output, kept while descriptor 1 points at log.txt; -1
    // when nothing is put aside.
    int savedStdout = -1;
};

HostSession& session()
{
    // A function-local static, so one session object serves every run in the process and is
    // emptied by releaseHost between runs.
    static HostSession s;
    return s;
}

void releaseHost()
{
    HostSession& s = session();
    // Audio closes before the host goes, and the scoped install is dropped before the host it
    // refers to. The instance lock is released last.
    closeAudioOutput();
    s.installedBackend.reset();
    s.ownedBackend.reset();
    s.instance.reset();
}

bool installHost(const LaunchOptions& options)
{
    HostSession& s = session();
    Backend* host = options.backend;
    // A host given by the caller is used as it stands; otherwise options.headless chooses between
    // a headless host and a desktop window.
    if (!host) {
        BackendConfig config;
        if (options.headless) {
            s.ownedBackend = std::make_unique<HeadlessBackend>(config);
        } else {
            std::string error;
            s.ownedBackend = SdlBackend::create(config, options.windowScale, error);
            if (!s.ownedBackend) {
                reportStartupFailure("no display could be opened (%s); --headless runs without one", error.c_str());
                return false;
            }
        }
        host = s.ownedBackend.get();
    }
    s.installedBackend = std::make_unique<ScopedBackend>(*host);
    // Sound: the host's device under the desktop window this start opened; headless, with a host
    // given by the caller, or without a device, sounds still run their course silently.
    const bool withDevice = !options.headless && !options.backend;
    std::string audioError;
    if (!openDefaultAudioOutput(withDevice, audioError) && withDevice)
        tolv::log("sound: no audio device opens (%s); sounds play silently", audioError.c_str());
    if (options.inputScript.empty())
        return true;
    // Either host takes a script; the desktop window's own input comes before it.
    std::vector<ScriptedEvent> events;
    std::string error;
    // A script that does not parse ends the start; the error names the offending line.
    if (!loadInputScript(options.inputScript, events, error)) {
        reportStartupFailure("input script %s: %s", options.inputScript.c_str(), error.c_str());
        return false;
    }
    // Events go to whichever host was chosen, so one script drives a headless run and a windowed
    // one alike.
    for (const ScriptedEvent& e : events)
        host->schedule(e.atMs, e.event);
    return true;
}

// One instance per save folder. False when another one runs: it has been asked to come
// forward and this start ends.
bool takeInstanceLock()
{
    HostSession& s = session();
    // The lock file lives inside the save folder, so two runs with different save folders do not
    // block each other.
    s.instance = std::make_unique<SingleInstance>(ProductPaths::saveFolder() + "/.instance.lock");
    switch (s.instance->acquire()) {
    case SingleInstance::Result::Acquired:
        return true;
    case SingleInstance::Result::AlreadyRunning:
        // Said on the terminal too: a start that ends without a word looks like a crash.
        if (s.instance->askFirstToComeForward())
            reportStartupNote("the game is already running with this save folder; it was brought to the front (%s)",
                              tolv::shownText(ProductPaths::saveFolder()).c_str());
        else
            reportStartupNote("the game is already running with this save folder, but it could not be asked to come to the front (%s)",
                              tolv::shownText(ProductPaths::saveFolder()).c_str());
        // Dropped at once, since this start ends here.
        s.instance.reset();
        return false;
    case SingleInstance::Result::Failed:
        // A lock that cannot be taken at all, as opposed to one held by another run, does not stop
        // the start; the game runs without it.
        tolv::log("the instance lock .instance.lock cannot be taken (%s); running without it: %s", s.instance->failure().c_str(),
                  tolv::shownText(ProductPaths::saveFolder()).c_str());
        return true;
    }
    return true;
}

void startLog()
{
    if (!g_logEnabled)
        return;
    if (!ProductPaths::ensureSaveFolder()) {
        tolv::log("log.txt: the save folder %s cannot be made; the log stays on standard output", ProductPaths::saveFolder().c_str());
        return;
    }
    redirectLog(ProductPaths::saveFolder() + "/log.txt");
}

}

std::string getModuleFolder()
{
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    // readlink does not add a terminator, so n gives the length; the buffer keeps one spare byte.
    // If the link cannot be read, the path falls back to "./".
    ssize_t n = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    std::string path = n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string("./");
    // Keeps everything up to and including the last '/': "/opt/game/run" gives "/opt/game/". With
    // no '/', rfind returns npos, npos + 1 wraps to 0, and the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

bool redirectLog(const std::string& path)
{
    if (path.empty())
        return false;
    // Any earlier redirection is undone first, so savedStdout ends up holding the original output
    // and not an older log file.
    closeLog();
    // Flushed before descriptor 1 changes, so text already buffered for the old output does not
    // land in the file.
    std::fflush(stdout);
    // Opened aside first: a file that cannot be written must not cost the standard output. A
    // link, a FIFO or a device in its place is refused, never written through or waited on.
    wince::FolderFile file = wince::openFolderFile(path, wince::FolderFileMode::Rewrite);
    if (!file.ok()) {
        tolv::log("log.txt: cannot write it (%s); the log stays on standard output: %s", file.why().c_str(), tolv::shownText(path).c_str());
        return false;
    }
    int fd = file.fd;
    HostSession& s = session();
    // The original standard output is duplicated so that closeLog can put it back.
    s.savedStdout = ::dup(STDOUT_FILENO);
    if (s.savedStdout < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        tolv::log("log.txt: cannot redirect standard output (%s)", std::strerror(errno));
        if (s.savedStdout >= 0)
            ::close(s.savedStdout);
        s.savedStdout = -1;
        ::close(fd);
        return false;
    }
    ::close(fd);
    // From here on, stdout writes into the log file; a non-null g_logFile is what closeLog tests.
    g_logFile = stdout;
    return true;
}

void closeLog()
{
    // Nothing to undo when no log was redirected, so closeLog may be called any number of times.
    if (!g_logFile)
        return;
    std::fflush(g_logFile);
    HostSession& s = session();
    // The saved descriptor goes back onto descriptor 1 before the duplicate is closed.
    if (s.savedStdout >= 0) {
        ::dup2(s.savedStdout, STDOUT_FILENO);
        ::close(s.savedStdout);
        s.savedStdout = -1;
    }
    g_logFile = nullptr;
}

ATOM registerWindowClass(HINSTANCE instance)
{
    WNDCLASSW windowClass {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassW(&windowClass);
}

bool InitInstance(HINSTANCE instance, int showCommand)
{
    g_hInstance = instance;
    // The window spans the whole screen as reported by the system metrics.
    g_hWnd = CreateWindowExW(0, kWindowClassName, kWindowTitle, WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!g_hWnd)
        return false;
    SetForegroundWindow(app::withOwnedWindows(g_hWnd));
    BOOL hidden = SHFullScreen(g_hWnd, app::kHideShell);
    tolv::log("\nInitInstance: SHFullscreen returned %d.", hidden ? 1 : 0);
    ShowWindow(g_hWnd, showCommand);
    UpdateWindow(g_hWnd);
    return true;
}

bool isPocketPC()
{
    char16_t platform[40] {};
    // sizeof platform is the buffer size in bytes, 80 for 40 char16_t, not a count of characters.
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platform, platform, 0))
        return false;
    // A platform type that cannot be read counts as not PocketPC.
    return std::u16string_view(platform) == u"PocketPC";
}

bool isMainWindowForeground()
{
    // False before the window exists and after shutdown has cleared g_hWnd.
    return g_hWnd && GetForegroundWindow() == g_hWnd;
}

void hideInputPanel()
{
    if (HWND panel = FindWindowW(u"SipWndClass", u""))
        ShowWindow(panel, SW_HIDE);
    if (HWND button = FindWindowW(u"MS_SIPBUTTON", nullptr))
        ShowWindow(button, SW_HIDE);
}

StartResult startPlatform(const LaunchOptions& options)
{
    // Runs before any option is applied, so nothing from an earlier session in the same process
    // carries over.
    resetPlatformGlobals();
    g_logEnabled = options.log;
    g_keypadDigits = options.keypad;
    g_moduleFolder = getModuleFolder();
    if (!options.dataFolder.empty())
        ProductPaths::setDataFolder(options.dataFolder);
    if (!options.saveFolder.empty())
        ProductPaths::setSaveFolder(options.saveFolder);
    // A save folder that cannot be made only costs persistence; the start goes on.
    if (!ProductPaths::ensureSaveFolder())
        tolv::log("the save folder %s cannot be made: settings and progress will not be kept", ProductPaths::saveFolder().c_str());
    // The lock comes first: a second start must not even empty the running one's log.
    if (!takeInstanceLock())
        return StartResult::AlreadyRunning;
    startLog();
    // releaseHost here also drops the instance lock taken above, so a later start is not blocked.
    if (!checkDataFolder()) {
        closeLog();
        releaseHost();
        return StartResult::Failed;
    }
    tolv::installNewHandler();
    registerWindowClass(nullptr);
    ApplicationConfig config;
    config.runtime.objectsHeapSize = options.objectsHeapSize;
    config.runtime.movableHeapSize = options.movableHeapSize;
    config.frameLimit = options.frameLimit;
    config.threadJoinTimeoutMs = options.threadJoinTimeoutMs;
    ApplicationImpl& impl = ApplicationImpl::instance();
    impl.begin(config);
    if (!installHost(options)) {
        closeLog();
        // Up to this point, failures release the class, log, host and lock by hand. Later ones go
        // through shutdownPlatform, which also shuts the application down and destroys the window.
        UnregisterClassW(kWindowClassName, nullptr);
        releaseHost();
        return StartResult::Failed;
    }
    if (!InitInstance(nullptr, SW_SHOW)) {
        reportStartupFailure("the main window could not be created");
        shutdownPlatform();
        return StartResult::Failed;
    }
    // openDisplay reports success as 1; any other value ends the start.
    if (impl.openDisplay(u"GDI") != 1) {
        reportStartupFailure("the GDI display could not be opened");
        shutdownPlatform();
        return StartResult::Failed;
    }
    if (g_smoothScaling)
        impl.display()->setSmoothScaling();
    // Only the primary language id is passed, so regional variants of a language share one table.
    LocalizedMessages::init(PRIMARYLANGID(GetUserDefaultUILanguage()));
    StringConstantLoader::install();
    if (!impl.init()) {
        shutdownPlatform();
        return StartResult::Failed;
    }
    // Set only once init has succeeded; shutdownPlatform clears it again.
    g_application = impl.application();
    impl.pumpMessages();
    // Repeated after the first message pump has handled whatever the start queued.
    SetForegroundWindow(app::withOwnedWindows(g_hWnd));
    SHFullScreen(g_hWnd, app::kHideShell);
    return StartResult::Started;
}

void shutdownPlatform()
{
    // g_platformClosed turns a second call into a no-op; only resetPlatformGlobals at the next
    // start clears it.
    if (g_platformClosed)
        return;
    stopPowerNotifications();
    ApplicationImpl::instance().shutdown();
    g_application = nullptr;
    // After a reset g_restoreOrientation is 0, so this call uses whatever value it holds at
    // shutdown.
    setOrientation(g_restoreOrientation);
    closeLog();
    if (g_hDC)
        ReleaseDC(g_hWnd, g_hDC);
    g_hDC = nullptr;
    if (HWND taskBar = FindWindowW(u"HHTaskBar", nullptr)) {
        ShowWindow(taskBar, SW_HIDE);
        ShowWindow(taskBar, SW_SHOW);
    }
    InvalidateRect(nullptr, nullptr, TRUE);
    // The device kept its window until the process died; here the process may go on (tests),
    // so the window, its class and the host are released.
    if (g_hWnd)
        DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    // WM_DESTROY asked to quit: that request belongs to this run only.
    MSG leftover;
    // Every pending message is discarded, not only the quit request.
    while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) { }
    UnregisterClassW(kWindowClassName, nullptr);
    // Releasing the host also drops the instance lock, so another start can take over only once
    // everything above is done.
    releaseHost();
    g_platformClosed = true;
}

int WinMain(const LaunchOptions& options)
{
    // AlreadyRunning counts as a normal exit with 0; Failed returns -1.
    switch (startPlatform(options)) {
    case StartResult::AlreadyRunning:
        return 0;
    case StartResult::Failed:
        return -1;
    case StartResult::Started:
        break;
    }
    ApplicationImpl& impl = ApplicationImpl::instance();
    impl.run();
    if (!options.framePng.empty()) {
        std::vector<uint16_t> screen;
        uint64_t newest = ~uint64_t { 0 };
        // Read after run returns but before shutdownPlatform releases the host that owns the
        // screen.
        backend().screen().copyIfNewer(newest, screen);
        writeFramePng(options.framePng, screen, backend().screen().width(), backend().screen().height());
    }
    // Read before shutdownPlatform, which shuts the application down.
    int code = impl.exitCode();
    shutdownPlatform();
    return code;
}
