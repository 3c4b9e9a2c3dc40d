// The promotion's link in the program's desktop window on an X server of the test's own: the game
// asks "Do you want to connect to the Internet?" in SDL's own X11 message box, and the test, a
// second X client, answers it with the keys the box takes (Escape for its "No", Return for its
// "Yes" and "OK"). After "No", and after "Yes" with no browser to start, the game goes on: the
// script's next tap on the main menu asks again. After "Yes" with a browser, the browser gets
// the link as its one argument and the game ends. There is no window manager on the display, so
// the game's window is never really minimised while it asks; what is under test is the answer's
// way back through the real back-end.
//
// Every wait has a deadline. A run that overstays it is ended (with a backtrace of each of its
// processes when gdb is at hand) and the test fails with what it saw.

#include "tests/e2e/PlayChecks.h"
#include "tests/e2e/PlayThrough.h"
#include "tests/support/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

using Clock = std::chrono::steady_clock;
using e2e::ScratchFolder;

// The window's title and the message boxes' caption.
constexpr const char* kGameTitle = "Corvanta - Quellmark";
constexpr const char* kBoxCaption = "Quellmark";
// The demo archive's direct link (app.jad's Promo-Direct-URL).
constexpr const char* kDirectLink = "https://www.example.org/direct";
// Longer than a run on a loaded machine takes to its first question and on to its end.
constexpr auto kRunLimit = std::chrono::seconds(60);

std::string tail(const std::string& text, size_t lines)
{
    size_t from = text.size();
    for (size_t n = 0; n <= lines && from > 0; ++n) {
        size_t at = text.rfind('\n', from - 1);
        if (at == std::string::npos)
            return text;
        from = at;
    }
    return text.substr(from == text.size() ? from : from + 1);
}

// Xlib as the test's own client reaches it: the library SDL's development files bring, opened
// at run time so the test program links nothing more.
struct Xlib {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype(&XConnectionNumber) connectionNumber = nullptr;
    decltype(&XSelectInput) selectInput = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSendEvent) sendEvent = nullptr;
    decltype(&XKeysymToKeycode) keysymToKeycode = nullptr;
    decltype(&XPending) pending = nullptr;
    decltype(&XNextEvent) nextEvent = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XSetInputFocus) setInputFocus = nullptr;
    decltype(&XWarpPointer) warpPointer = nullptr;
    decltype(&XDestroyWindow) destroyWindow = nullptr;

    bool load(std::string& why)
    {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            why = "no libX11.so.6";
            return false;
        }
        bool all = true;
        auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            all = all && function;
        };
        take(openDisplay, "XOpenDisplay");
        take(closeDisplay, "XCloseDisplay");
        take(defaultRootWindow, "XDefaultRootWindow");
        take(connectionNumber, "XConnectionNumber");
        take(selectInput, "XSelectInput");
        take(internAtom, "XInternAtom");
        take(getWindowProperty, "XGetWindowProperty");
        take(getWindowAttributes, "XGetWindowAttributes");
        take(free, "XFree");
        take(sendEvent, "XSendEvent");
        take(keysymToKeycode, "XKeysymToKeycode");
        take(pending, "XPending");
        take(nextEvent, "XNextEvent");
        take(flush, "XFlush");
        take(setErrorHandler, "XSetErrorHandler");
        take(setInputFocus, "XSetInputFocus");
        take(warpPointer, "XWarpPointer");
        take(destroyWindow, "XDestroyWindow");
        if (!all)
            why = "libX11.so.6 lacks a function the test uses";
        return all;
    }
};

// A window that went away between its event and the test's look at it is no fault of the test.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The top-level windows of the display as they come and go: the game's window and the message
// boxes (SDL's are dialogs, captioned as asked).
class DesktopWatch {
public:
    struct Box {
        Window window;
        int width, height;
    };
    struct Change {
        enum class Kind { GameShown, BoxShown, BoxGone } kind;
        Window window;
        Box box;
    };

    ~DesktopWatch()
    {
        if (m_display) {
            m_x.closeDisplay(m_display);
            m_x.setErrorHandler(m_previousHandler);
        }
    }

    bool open(const std::string& name, std::string& why)
    {
        if (!m_x.load(why))
            return false;
        m_display = m_x.openDisplay(name.c_str());
        if (!m_display) {
            why = "no connection to " + name;
            return false;
        }
        m_previousHandler = m_x.setErrorHandler(ignoreXError);
        m_root = m_x.defaultRootWindow(m_display);
        m_netWmName = m_x.internAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = m_x.internAtom(m_display, "UTF8_STRING", False);
        m_windowType = m_x.internAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        m_dialog = m_x.internAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        m_protocols = m_x.internAtom(m_display, "WM_PROTOCOLS", False);
        m_deleteWindow = m_x.internAtom(m_display, "WM_DELETE_WINDOW", False);
        // From here on every window mapped on the root is reported, however short its life.
        m_x.selectInput(m_display, m_root, SubstructureNotifyMask);
        m_x.flush(m_display);
        return true;
    }

    // The next change, or nothing by `until`.
    std::optional<Change> next(Clock::time_point until)
    {
        for (;;) {
            while (m_x.pending(m_display) > 0) {
                XEvent event;
                m_x.nextEvent(m_display, &event);
                if (std::optional<Change> change = changeOf(event))
                    return change;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd wait { m_x.connectionNumber(m_display), POLLIN, 0 };
            ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 100)));
        }
    }

    // A key pressed and let go on `window`, sent to it as the keyboard would.
    void press(Window window, KeySym key)
    {
        XKeyEvent e {};
        e.display = m_display;
        e.window = window;
        e.root = m_root;
        e.same_screen = True;
        e.keycode = m_x.keysymToKeycode(m_display, key);
        e.type = KeyPress;
        XEvent event;
        event.xkey = e;
        m_x.sendEvent(m_display, window, True, KeyPressMask, &event);
        event.xkey.type = KeyRelease;
        m_x.sendEvent(m_display, window, True, KeyReleaseMask, &event);
        m_x.flush(m_display);
    }

    // What the desktop sends when the window's close button is pressed.
    void askToClose(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        m_x.sendEvent(m_display, window, False, NoEventMask, &event);
        m_x.flush(m_display);
    }

    // The keyboard's focus back to whatever window the pointer is in, and the pointer to the
    // screen's far corner, away from every window: as when the player turns to another program.
    void takeFocusAway()
    {
        m_x.setInputFocus(m_display, PointerRoot, RevertToPointerRoot, CurrentTime);
        m_x.warpPointer(m_display, None, m_root, 0, 0, 0, 0, 1279, 1023);
        m_x.flush(m_display);
    }

    // What a desktop or another program may do to a window: destroy it outright.
    void destroy(Window window)
    {
        m_x.destroyWindow(m_display, window);
        m_x.flush(m_display);
    }

private:
    std::optional<Change> changeOf(const XEvent& event)
    {
        if (event.type == MapNotify) {
            Window w = event.xmap.window;
            std::string title = utf8Property(w, m_netWmName);
            if (title == kGameTitle)
                return Change { Change::Kind::GameShown, w, {} };
            if (title == kBoxCaption && isDialog(w)) {
                XWindowAttributes a {};
                if (!m_x.getWindowAttributes(m_display, w, &a))
                    return std::nullopt;
                m_boxes.push_back(w);
                return Change { Change::Kind::BoxShown, w, { w, a.width, a.height } };
            }
        } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
            Window w = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
            for (size_t i = 0; i < m_boxes.size(); ++i) {
                if (m_boxes[i] == w) {
                    m_boxes.erase(m_boxes.begin() + static_cast<long>(i));
                    return Change { Change::Kind::BoxGone, w, {} };
                }
            }
        }
        return std::nullopt;
    }

    std::string utf8Property(Window w, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (m_x.getWindowProperty(m_display, w, property, 0, 256, False, m_utf8, &type, &format, &count, &after, &data) == Success
            && data) {
            if (type == m_utf8 && format == 8)
                text.assign(reinterpret_cast<const char*>(data), count);
            m_x.free(data);
        }
        return text;
    }

    bool isDialog(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool dialog = false;
        if (m_x.getWindowProperty(m_display, w, m_windowType, 0, 8, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
            && data) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; ++i)
                dialog = dialog || atoms[i] == m_dialog;
            m_x.free(data);
        }
        return dialog;
    }

    Xlib m_x;
    Display* m_display = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    Window m_root = 0;
    Atom m_netWmName = 0, m_utf8 = 0, m_windowType = 0, m_dialog = 0, m_protocols = 0, m_deleteWindow = 0;
    std::vector<Window> m_boxes;
};

// The program in a process group of its own, so that it and whatever it started (a message box
// is a child process of its own) end together.
class Program {
public:
    ~Program() { kill(); }

    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& console,
               std::string& why)
    {
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int result = ::posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (result != 0) {
            m_pid = 0;
            why = std::string("the program did not start: ") + std::strerror(result);
            return false;
        }
        return true;
    }

    // Whether it ended; its wait status in `status`.
    bool ended(int& status)
    {
        if (m_pid <= 0)
            return true;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            return true;
        }
        return false;
    }

    // Every thread's stack of every process of the group, as gdb shows them.
    std::string backtraces() const
    {
        if (m_pid <= 0 || !test_support::onPath("gdb"))
            return "(no backtraces: no gdb)\n";
        std::string all;
        for (pid_t pid : group()) {
            // The program's game state and frame count beside its stacks: the window's host keeps
            // no state log, and what the log holds is still in its buffer.
            std::string command = "timeout 60 gdb -p " + std::to_string(pid) + " -batch -ex 'thread apply all bt'"
                + (pid == m_pid ? " -ex 'echo game state, frame:\\n' -ex 'print GameState::gameState' -ex 'print GameState::frameCounter'" : "")
                + " 2>/dev/null | grep -v '^\\[New LWP'";
            all += "--- process " + std::to_string(pid) + (pid == m_pid ? " (the program)" : " (its child)") + " ---\n";
            if (FILE* pipe = ::popen(command.c_str(), "r")) {
                char buffer[4096];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                    all.append(buffer, n);
                ::pclose(pipe);
            }
        }
        return all;
    }

    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(-m_pid, SIGKILL);
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until && ::waitpid(m_pid, nullptr, WNOHANG) == 0)
            ::usleep(10000);
        m_pid = 0;
    }

private:
    // The processes of the program's group, the program first.
    std::vector<pid_t> group() const
    {
        std::vector<pid_t> pids { m_pid };
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return pids;
        while (dirent* entry = ::readdir(proc)) {
            pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || pid == m_pid)
                continue;
            // "pid (name) state ppid pgrp ...": the name may hold spaces, so read after its ')'.
            std::string stat = e2e::readFile("/proc/" + std::to_string(pid) + "/stat");
            size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 1));
            std::string state;
            long parent = 0, pgrp = 0;
            if (fields >> state >> parent >> pgrp && pgrp == m_pid)
                pids.push_back(pid);
        }
        ::closedir(proc);
        return pids;
    }

    pid_t m_pid = 0;
};

enum class Browser {
    Failing, // an xdg-open that finds no browser (its status 3)
    Recording, // an xdg-open that writes down its arguments and succeeds
};

struct Answer {
    KeySym key;
    const char* button;
};
const Answer kNo { XK_Escape, "No" };
const Answer kYes { XK_Return, "Yes" };

// How the test ends a run that does not end by itself.
enum class Closing {
    CloseButton, // the desktop asks the window to close
    DestroyedWithoutKeyboard, // the keyboard turned elsewhere, then the window destroyed from outside
};
// How long SDL is given to see the keyboard gone before the window is destroyed.
constexpr auto kFocusSettles = std::chrono::milliseconds(600);

// What a windowed run left.
struct WindowedRun {
    bool finished = false; // the program ended within the limit
    int status = -1; // its wait status
    std::vector<DesktopWatch::Box> boxes; // in the order they were shown
    int gameShown = 0; // times a window of the game's was mapped
    size_t answered = 0; // boxes answered as planned
    std::string timeline; // what was seen and done, with the time of each
    std::string log; // log.txt
    std::string console; // what the program printed
    std::vector<uint8_t> save;
    std::vector<std::string> browserArguments; // what the recording browser was given
    bool browserRan = false;

    std::string story() const
    {
        return "timeline:\n" + timeline + "log (its end):\n" + tail(log, 15) + "console (its end):\n" + tail(console, 10);
    }
};

class WindowedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_support::onPath("Xvfb"))
            GTEST_SKIP() << "no Xvfb to make a display with";
        std::string why;
        ASSERT_TRUE(m_display.start({ .scalableFont = true }, why)) << why;
    }

    // Runs the program on window-link.script with `browser` as xdg-open, answers the boxes it
    // shows with `plan` and then, unless the program is to end by itself, closes its window
    // (`closing`). A box beyond the plan is declined, and in a run that was to end by itself the
    // window is then closed as well.
    WindowedRun run(Browser browser, const std::vector<Answer>& plan, bool endsByItself, Closing closing = Closing::CloseButton)
    {
        WindowedRun result;
        if (__lsan_disable)
            __lsan_disable(); // Xlib keeps a little memory for the process's life
        runWatched(browser, plan, endsByItself, closing, result);
        if (__lsan_enable)
            __lsan_enable();
        result.log = e2e::readFile(m_save.path() + "/log.txt");
        result.console = e2e::readFile(m_home.path() + "/console.txt");
        result.save = e2e::readSaveRecord(m_save.path());
        const std::string recorded = m_home.path() + "/browser-arguments";
        result.browserRan = ::access(recorded.c_str(), F_OK) == 0;
        std::string arguments = e2e::readFile(recorded);
        for (size_t start = 0, end; (end = arguments.find('\0', start)) != std::string::npos; start = end + 1)
            result.browserArguments.push_back(arguments.substr(start, end - start));
        return result;
    }

    // The checks of every run that closed: status 0, the log's lines of a start and a close in
    // the window's host, the window mapped once, no fault, every box shown as a box, and the
    // record the link's visit wrote.
    static void expectCleanClose(const WindowedRun& run)
    {
        ASSERT_TRUE(run.finished) << run.story();
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.story();
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.story();
        e2e::expectWindowedRunLog(run.log);
        EXPECT_EQ(run.gameShown, 1) << "the window comes up once, without a flash\n" << run.story();
        EXPECT_EQ(e2e::timesIn(run.console, "no message box"), 0) << run.story();
        ASSERT_EQ(run.save.size(), e2e::record::kSaveLength) << run.story();
        EXPECT_EQ(run.save[e2e::record::kPromoLinkVisited], 1);
    }

private:
    void runWatched(Browser browser, const std::vector<Answer>& plan, bool endsByItself, Closing closing, WindowedRun& result)
    {
        const auto begun = Clock::now();
        auto note = [&](const std::string& what) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
            result.timeline += "  " + std::to_string(ms) + " ms: " + what + "\n";
        };
        std::string why;
        DesktopWatch watch;
        if (!watch.open(m_display.name(), why)) {
            ADD_FAILURE() << why;
            return;
        }
        const std::string bin = m_home.path() + "/bin";
        ::mkdir(bin.c_str(), 0700);
        std::ofstream(bin + "/xdg-open") << (browser == Browser::Failing
                                                 ? std::string("#!/bin/sh\nexit 3\n")
                                                 : "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + m_home.path() + "/browser-arguments'\n");
        ::chmod((bin + "/xdg-open").c_str(), 0700);

        // The program's environment: the test's, on this display, with the scratch home and only
        // the stand-in browser on the path (no other message-box tool is found there). The run
        // rides the boot and the direct link again, which the headless play-throughs ride under
        // the collector's torture mode; on the real clock it runs without it
        // (tests/support/GcTorture.h).
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER"
                && name != "HOME" && name != "PATH" && name != "QM_GC_TORTURE" && name != "SDL_RENDER_DRIVER" && name != "ASAN_OPTIONS")
                env.push_back(entry);
        }
        env.push_back("QM_GC_TORTURE=0");
        env.push_back("DISPLAY=" + m_display.name());
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back(std::string("SDL_RENDER_DRIVER=") + test_support::VirtualDisplay::kRenderDriver);
        // In the sanitizer builds, without the leak check at the program's end: SDL's X11 message
        // box leaves a few blocks of Xlib's locale and font-set data (about 1 KB, allocated in the
        // host's libraries) for the process's life. The headless play-throughs check the game's
        // own memory at their end.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("HOME=" + m_home.path());
        env.push_back("PATH=" + bin);
        const std::vector<std::string> args = { QM_QUELLMARK_BINARY, "--log", "--scale", "1", "--data", QM_E2E_DATA_DIR, "--save",
                                                m_save.path(), "--script", std::string(QM_E2E_DIR) + "/scripts/window-link.script" };
        Program program;
        if (!program.start(args, env, m_home.path() + "/console.txt", why)) {
            ADD_FAILURE() << why;
            return;
        }
        note("started");

        const auto limit = begun + kRunLimit;
        Window game = 0;
        size_t shown = 0;
        bool closeAsked = false;
        std::optional<Clock::time_point> destroyAt;
        for (;;) {
            if (program.ended(result.status)) {
                result.finished = true;
                note("ended, status " + std::to_string(result.status));
                return;
            }
            if (Clock::now() >= limit) {
                note("no end within the limit");
                std::string stacks = program.backtraces();
                program.kill();
                ADD_FAILURE() << "the run overstayed " << kRunLimit.count() << " s\n" << result.story() << "backtraces:\n" << stacks;
                return;
            }
            std::optional<DesktopWatch::Change> change = watch.next(std::min(limit, Clock::now() + std::chrono::milliseconds(50)));
            if (change) {
                using Kind = DesktopWatch::Change::Kind;
                switch (change->kind) {
                case Kind::GameShown:
                    game = change->window;
                    ++result.gameShown;
                    note("the game's window is shown");
                    break;
                case Kind::BoxShown: {
                    result.boxes.push_back(change->box);
                    ++shown;
                    const Answer answer = result.answered < plan.size() ? plan[result.answered] : kNo;
                    note("box " + std::to_string(shown) + " shown (" + std::to_string(change->box.width) + " x "
                         + std::to_string(change->box.height) + "), answered " + answer.button);
                    if (result.answered < plan.size())
                        ++result.answered;
                    watch.press(change->window, answer.key);
                    break;
                }
                case Kind::BoxGone: note("a box is gone"); break;
                }
            }
            // Once the plan is through and its last box gone, the window is closed as the
            // desktop closes it; so is that of a run that was to end by itself and asked on.
            const bool beyondPlan = shown > plan.size();
            if ((!endsByItself || beyondPlan) && !closeAsked && game != 0 && result.answered == plan.size() && change
                && change->kind == DesktopWatch::Change::Kind::BoxGone) {
                closeAsked = true;
                if (closing == Closing::CloseButton) {
                    watch.askToClose(game);
                    note("the window is asked to close");
                } else {
                    watch.takeFocusAway();
                    destroyAt = Clock::now() + kFocusSettles;
                    note("the keyboard and the pointer are taken elsewhere");
                }
            }
            if (destroyAt && Clock::now() >= *destroyAt) {
                watch.destroy(game);
                destroyAt.reset();
                note("the window is destroyed from outside");
            }
        }
    }

    test_support::VirtualDisplay m_display;
    ScratchFolder m_home;
    ScratchFolder m_save;
};

}

TEST_F(WindowedLinkTest, NoBringsTheGameBackAndItsMainMenuAsksAgain)
{
    const WindowedRun run = this->run(Browser::Recording, { kNo, kNo }, false);
    expectCleanClose(run);
    // The first box is the question; the second, from a tap of the script on the main menu after
    // the answer, the same question again.
    ASSERT_GE(run.boxes.size(), 2u) << run.story();
    EXPECT_EQ(run.boxes[1].height, run.boxes[0].height) << run.story();
    EXPECT_EQ(run.answered, 2u) << run.story();
    EXPECT_FALSE(run.browserRan) << "no browser after No";
}

TEST_F(WindowedLinkTest, YesWithNoBrowserIsOnlyLoggedAndTheGameGoesOn)
{
    const WindowedRun run = this->run(Browser::Failing, { kYes, kNo }, false);
    expectCleanClose(run);
    // The question, and nothing more after Yes: the failed launch is only logged and the game
    // comes back, so the script's next tap on the main menu asks the question again.
    ASSERT_EQ(run.boxes.size(), 2u) << run.story();
    EXPECT_EQ(run.answered, 2u) << run.story();
    EXPECT_EQ(run.boxes[1].height, run.boxes[0].height) << run.story();
    // xdg-open's "no tool found" is ENOENT.
    EXPECT_EQ(e2e::timesIn(run.log, "g_CallBrowser() Error: 2"), 1) << run.story();
}

TEST_F(WindowedLinkTest, YesWithABrowserHandsItTheLinkAndTheGameEnds)
{
    const WindowedRun run = this->run(Browser::Recording, { kYes }, true);
    expectCleanClose(run);
    EXPECT_EQ(run.boxes.size(), 1u) << run.story();
    EXPECT_EQ(run.browserArguments, std::vector<std::string> { kDirectLink }) << run.story();
    EXPECT_EQ(e2e::timesIn(run.log, "g_CallBrowser()"), 0) << run.story();
}

TEST_F(WindowedLinkTest, AWindowDestroyedFromOutsideWithoutTheKeyboardEndsTheGameAsItsCloseButtonDoes)
{
    // SDL draws nothing more on an unmapped window and, without the keyboard, makes no request on
    // it that could fail: the game learns of the end from X's report of the window's destruction.
    const WindowedRun run = this->run(Browser::Recording, { kNo }, false, Closing::DestroyedWithoutKeyboard);
    expectCleanClose(run);
    EXPECT_NE(run.timeline.find("the window is destroyed from outside"), std::string::npos) << run.story();
}
