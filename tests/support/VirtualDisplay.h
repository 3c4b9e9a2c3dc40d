#pragma once
// An X server of a test's own: Xvfb picks a free display number and reports it through
// -displayfd, so tests running side by side never collide. Every wait on it has a deadline.

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

// Whether `program` is an executable in one of PATH's folders.
inline bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

class VirtualDisplay {
public:
    struct Options {
        // A font path holding a scalable DejaVu Sans under core-font names. Xvfb alone has only
        // its built-in cursor and "fixed" fonts, and a client that asks for a core font by a
        // pattern (SDL's message box does) finds none.
        bool scalableFont = false;
    };

    VirtualDisplay() = default;
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool start(std::string& why) { return start(Options {}, why); }

    bool start(const Options& options, std::string& why)
    {
        std::vector<std::string> args = { "Xvfb", "-displayfd", "", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                          // Without it the server resets when the last client
                                          // leaves, and a connection made during the reset fails.
                                          "-noreset" };
        if (options.scalableFont) {
            if (!makeFontFolder(why))
                return false;
            args.push_back("-fp");
            args.push_back(m_fontFolder);
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "pipe";
            return false;
        }
        args[2] = std::to_string(fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            m_pid = 0;
            why = "Xvfb did not start";
            return false;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        pollfd wait { fds[0], POLLIN, 0 };
        char c = 0;
        while (c != '\n') {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0 || ::read(fds[0], &c, 1) != 1)
                break;
            if (c != '\n')
                number += c;
        }
        ::close(fds[0]);
        if (number.empty() || c != '\n') {
            why = "Xvfb reported no display within 10 s";
            stop();
            return false;
        }
        m_name = ":" + number;
        return true;
    }

    // The display's name, ":N".
    const std::string& name() const { return m_name; }

    // Makes the display this process's own: DISPLAY, and SDL's X11 video driver, until stop().
    // SDL draws with its software renderer on this display: the X server's GL is Mesa's
    // llvmpipe, whose worker threads and compiled code the leak check of the sanitizer builds
    // trips over (its thread stop crashes; its blocks are reported as leaks of the program).
    static constexpr const char* kRenderDriver = "software";

    void useInThisProcess()
    {
        ::setenv("DISPLAY", m_name.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", kRenderDriver, 1);
        m_exported = true;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            if (!reaped(std::chrono::seconds(5))) {
                ::kill(m_pid, SIGKILL);
                reaped(std::chrono::seconds(5));
            }
            m_pid = 0;
        }
        if (m_exported) {
            // The next test of the program starts a display of its own.
            ::unsetenv("DISPLAY");
            ::unsetenv("SDL_RENDER_DRIVER");
            m_exported = false;
        }
        if (!m_fontFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_fontFolder, ignored);
            m_fontFolder.clear();
        }
        m_name.clear();
    }

private:
    bool reaped(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pid_t done = ::waitpid(m_pid, nullptr, WNOHANG);
            if (done == m_pid || (done < 0 && errno != EINTR))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool makeFontFolder(std::string& why)
    {
        static const char* const kFaces[] = { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf" };
        std::string face;
        for (const char* candidate : kFaces) {
            if (::access(candidate, R_OK) == 0) {
                face = candidate;
                break;
            }
        }
        if (face.empty()) {
            why = "no DejaVuSans.ttf for the display's font path";
            return false;
        }
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "qm-xfonts-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) {
            why = "no folder for the display's fonts";
            return false;
        }
        m_fontFolder = pattern;
        std::filesystem::create_symlink(face, m_fontFolder + "/DejaVuSans.ttf", error);
        // One scalable face under the names of the two character sets a client asks for: Latin-1
        // in the C locale, Unicode in a UTF-8 one.
        const std::string list = "2\n"
                                 "DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
                                 "DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso10646-1\n";
        for (const char* file : { "/fonts.dir", "/fonts.scale" })
            std::ofstream(m_fontFolder + file) << list;
        if (error || !std::filesystem::exists(m_fontFolder + "/fonts.dir")) {
            why = "the display's font folder could not be written";
            return false;
        }
        return true;
    }

    pid_t m_pid = 0;
    std::string m_name;
    std::string m_fontFolder;
    bool m_exported = false;
};

}
