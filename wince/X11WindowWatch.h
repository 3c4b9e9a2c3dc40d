#pragma once
// Keeps a window destroyed from outside (by the desktop or another program) from ending the
// process. Once the X window behind an SDL window is gone, SDL's next request on it fails, and
// Xlib's default error handler, which SDL passes errors on to, calls exit() on the main thread
// while the game's thread still runs. The watch takes the X errors about its window instead and
// remembers that the window is lost, so the back-end can close the program the ordinary way.
// The window's DestroyNotify (SDL passes X events on as system events) tells the same without
// waiting for a failed request: SDL hides the renderer of an unmapped window and may make no
// request on it again.
//
// Xlib is reached through the copy SDL loaded, so nothing more is linked. Only one window is
// watched at a time (Xlib's error handler is the process's).

struct SDL_Window;
struct SDL_SysWMmsg;

namespace wince {

class X11WindowWatch {
public:
    X11WindowWatch() = default;
    ~X11WindowWatch() { stop(); }
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Watches `window` when SDL shows it through X11; does nothing on other video drivers.
    void start(SDL_Window* window);
    // Call after SDL destroyed the window: the errors still on their way are taken, then Xlib's
    // error handler is the one from before.
    void stop();
    // Whether X reported the window gone.
    bool lost() const;
    // An X event SDL passed on: the watched window's DestroyNotify marks it lost.
    void noteEvent(const SDL_SysWMmsg& message);

    // The X id of an SDL window; 0 when it is not shown through X11.
    static unsigned long xWindowOf(SDL_Window* window);

private:
    void* m_display = nullptr;
    bool m_watching = false;
};

}
