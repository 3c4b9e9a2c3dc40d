/*
 * Installs onXError as Xlib's process-wide error handler for one SDL window and keeps the handler
 * it replaced. The watched X id, the lost flag and that previous handler are globals, because the
 * handler is a plain function. onXError and noteEvent both set the flag, which lost reports while
 * watching; stop syncs, restores the previous handler and clears them all.
 */
#include "wince/X11WindowWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace wince {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using Sync = int (*)(Display*, Bool);

std::atomic<XID> g_watched { 0 };
std::atomic<bool> g_lost { false };
XErrorHandler g_previous = nullptr;

int onXError(Display* display, XErrorEvent* error)
{
    XID watched = g_watched.load();
    // Once the window is gone every request SDL still makes for it (its renderer's too) fails.
    if (watched != 0 && (error->resourceid == watched || g_lost.load())) {
        g_lost.store(true);
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

// A function of the Xlib that SDL loaded; nullptr when none is loaded.
void* xlib(const char* name)
{
    // RTLD_NOLOAD returns only a library already loaded, so nothing new is loaded; dlclose just
    // drops the reference taken here, leaving the function usable while SDL keeps Xlib loaded.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void* function = dlsym(library, name);
    dlclose(library);
    return function;
}

#endif

}

void X11WindowWatch::start(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // Ends any earlier watch first, so g_previous never becomes onXError itself.
    stop();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || std::strcmp(driver, "x11") != 0)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    auto setHandler = reinterpret_cast<SetErrorHandler>(xlib("XSetErrorHandler"));
    if (!setHandler)
        return;
    g_lost.store(false);
    g_watched.store(info.info.x11.window);
    g_previous = setHandler(onXError);
    m_display = info.info.x11.display;
    m_watching = true;
    // For the window's DestroyNotify (noteEvent).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

void X11WindowWatch::stop()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!m_watching)
        return;
    m_watching = false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    // XSync waits until the server has answered every pending request, so their errors still reach
    // onXError before the old handler is back.
    if (auto sync = reinterpret_cast<Sync>(xlib("XSync")))
        sync(static_cast<Display*>(m_display), False);
    if (auto setHandler = reinterpret_cast<SetErrorHandler>(xlib("XSetErrorHandler")))
        setHandler(g_previous);
    g_previous = nullptr;
    g_watched.store(0);
    g_lost.store(false);
    m_display = nullptr;
#endif
}

unsigned long X11WindowWatch::xWindowOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
#else
    (void)window;
#endif
    return 0;
}

void X11WindowWatch::noteEvent(const SDL_SysWMmsg& message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!m_watching || message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == g_watched.load())
        g_lost.store(true);
#else
    (void)message;
#endif
}

bool X11WindowWatch::lost() const
{
#if defined(SDL_VIDEO_DRIVER_X11)
    return m_watching && g_lost.load();
#else
    return false;
#endif
}

}
