/*
 * Runs a Backend on an SDL window. The window is created hidden at a size taken from the
 * presentation's scale, and is shown after its renderer exists if the Window is visible.
 * pollHostEvents drains SDL's queue and turns each event into a HostEvent for input(). redraw
 * turns and scales shownFrame into a streaming RGB565 texture, which is copied 1:1 into the
 * centred picture rectangle. Questions use SDL's message box; when none can be shown, the text
 * goes to standard error and the declining answer is returned.
 */
#include "wince/SdlBackend.h"

#include "wince/User.h"
#include "wince/Utf16.h"
#include "wince/Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace wince {

namespace {

// Keypad digits give the same keys as the top row, and both Return keys give Return; any key not
// listed gives PcKey::None.
PcKey pcKeyOf(SDL_Keycode key)
{
    // SDL's keycodes for digits, letters and F1–F12 each run consecutively, so an offset from the
    // first one picks the key.
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<PcKey>(static_cast<int>(PcKey::Digit0) + (key - SDLK_0));
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<PcKey>(static_cast<int>(PcKey::A) + (key - SDLK_a));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (key - SDLK_F1));
    // Keypad 1–9 run consecutively in SDL, but keypad 0 comes after 9, so it has its own case
    // below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0: return PcKey::Digit0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PcKey::Return;
    case SDLK_UP: return PcKey::Up;
    case SDLK_DOWN: return PcKey::Down;
    case SDLK_LEFT: return PcKey::Left;
    case SDLK_RIGHT: return PcKey::Right;
    case SDLK_ESCAPE: return PcKey::Escape;
    case SDLK_HOME: return PcKey::Home;
    case SDLK_LGUI: return PcKey::LeftGui;
    case SDLK_RGUI: return PcKey::RightGui;
    default: return PcKey::None;
    }
}

// Up to three buttons; count says how many entries of data are filled.
struct Buttons {
    SDL_MessageBoxButtonData data[3];
    int count;
};

// Return picks the first button and Escape the last; a single OK button takes both keys. Any type
// other than yes/no, yes/no/cancel and OK/cancel gets a single OK.
Buttons buttonsFor(UINT type)
{
    constexpr Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    constexpr Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO: return { { { enter, IDYES, "Yes" }, { escape, IDNO, "No" } }, 2 };
    case MB_YESNOCANCEL: return { { { enter, IDYES, "Yes" }, { 0, IDNO, "No" }, { escape, IDCANCEL, "Cancel" } }, 3 };
    case MB_OKCANCEL: return { { { enter, IDOK, "OK" }, { escape, IDCANCEL, "Cancel" } }, 2 };
    default: return { { { enter | escape, IDOK, "OK" } }, 1 };
    }
}

// Icons other than error and warning show as information.
Uint32 iconFlags(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

}

// Video is initialised once per backend, and the destructor quits it again.
std::unique_ptr<SdlBackend> SdlBackend::create(const BackendConfig& config, int windowScale, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlBackend>(new SdlBackend(config, windowScale));
}

SdlBackend::SdlBackend(const BackendConfig& config, int windowScale)
    : Backend(config)
    , m_windowScale(windowScale)
{
}

SdlBackend::~SdlBackend()
{
    cancelPendingCalls();
    closeHostWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Only a full quit releases what SDL set up besides its subsystems (its D-Bus connection).
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}

bool SdlBackend::openHostWindow(Window& window)
{
    // A scale of zero or less means the largest whole factor that fits the display's usable area,
    // or 1 when SDL cannot report that area.
    int scale = m_windowScale;
    if (scale <= 0) {
        SDL_Rect desktop;
        scale = SDL_GetDisplayUsableBounds(0, &desktop) == 0 ? presentation().fitScale(desktop.w, desktop.h) : 1;
    }
    int width = presentation().pictureWidth() * scale;
    int height = presentation().pictureHeight() * scale;
    // Hidden until its renderer is made: an OpenGL renderer (or SDL's texture under the software
    // one) makes SDL destroy the window and create it again, which a shown window would show as a
    // flash on the desktop.
    std::string title = toUtf8(window.title());
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!m_window)
        return false;
    // Below the picture's own size no whole scale would fit.
    SDL_SetWindowMinimumSize(m_window, presentation().pictureWidth(), presentation().pictureHeight());
    // Index -1 and no flags let SDL pick the first renderer that works.
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) {
        closeHostWindow();
        return false;
    }
    if (window.visible())
        SDL_ShowWindow(m_window);
    // A new window clears the lost flag, so a loss of this window is reported again.
    m_windowLost = false;
    m_watch.start(m_window);
    // The actual output size, which may differ from the size asked for, reaches input() before the
    // first draw.
    updateWindowSize();
    redraw();
    return true;
}

// Texture, then renderer, then window, each only if it exists and then zeroed, so a second call or
// a call after a failed open does nothing more.
void SdlBackend::closeHostWindow()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_watch.stop();
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_textureWidth = m_textureHeight = 0;
}

void SdlBackend::pollHostEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        translate(event);
    // The watch's loss becomes a single Close event, latched by m_windowLost.
    if (!m_windowLost && m_watch.lost()) {
        m_windowLost = true;
        input().handle(HostEvent::of(HostEvent::Type::Close));
    }
}

void SdlBackend::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        input().handle(HostEvent::of(HostEvent::Type::Close));
        break;
    case SDL_SYSWMEVENT:
        // Passed on only when SDL attached the platform message.
        if (event.syswm.msg)
            m_watch.noteEvent(*event.syswm.msg);
        break;
    case SDL_WINDOWEVENT:
        windowEvent(event);
        break;
    case SDL_KEYDOWN:
        // Auto-repeat travels as a flag on the key-down event.
        input().handle(HostEvent::keyDown(pcKeyOf(event.key.keysym.sym), event.key.repeat != 0));
        break;
    case SDL_KEYUP:
        input().handle(HostEvent::keyUp(pcKeyOf(event.key.keysym.sym)));
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Only the left button reaches the game, in window coordinates.
        if (event.button.button == SDL_BUTTON_LEFT)
            input().handle(HostEvent::buttonDown(event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            input().handle(HostEvent::buttonUp(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        input().handle(HostEvent::pointerMove(event.motion.x, event.motion.y));
        break;
    default:
        break;
    }
}

void SdlBackend::windowEvent(const SDL_Event& event)
{
    using Type = HostEvent::Type;
    Window* window = hostWindow();
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: input().handle(HostEvent::of(Type::Close)); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: input().handle(HostEvent::of(Type::FocusGained)); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: input().handle(HostEvent::of(Type::FocusLost)); break;
    case SDL_WINDOWEVENT_MINIMIZED: input().handle(HostEvent::of(Type::Minimized)); break;
    // Maximising counts as a restore.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: input().handle(HostEvent::of(Type::Restored)); break;
    case SDL_WINDOWEVENT_SHOWN:
        if (window)
            window->setVisible(true);
        restoredUnlessMinimized();
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        if (window)
            window->setVisible(false);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The new size goes to input() before the redraw, so the picture is laid out for it.
        updateWindowSize();
        redraw();
        break;
    case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
    default: break;
    }
}

void SdlBackend::updateWindowSize()
{
    int width = 0, height = 0;
    // The renderer's output size, which on high-density displays can be larger than the window's
    // size.
    if (m_renderer && SDL_GetRendererOutputSize(m_renderer, &width, &height) == 0)
        input().handle(HostEvent::resized(width, height));
}

void SdlBackend::showFrame()
{
    redraw();
}

bool SdlBackend::render()
{
    // Nothing is drawn without a renderer or after the window was lost, and callers then present
    // nothing.
    if (!m_renderer || m_windowLost)
        return false;
    const Presentation& p = presentation();
    PictureRect r = p.pictureRect();
    // A new texture is made only when the scaled picture's size changes.
    if (!m_texture || m_textureWidth != r.width || m_textureHeight != r.height) {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        // The picture is turned and scaled here, so the renderer only copies it 1:1 and never
        // runs a scaler of its own.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, r.width, r.height);
        // A failed create leaves the size at zero, so the next render tries again.
        m_textureWidth = m_texture ? r.width : 0;
        m_textureHeight = m_texture ? r.height : 0;
        if (!m_texture)
            return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0)
        return false;
    // The device pitch is the device width in pixels, and the texture's byte pitch is halved to
    // count 16-bit pixels.
    const std::vector<uint16_t>& frame = shownFrame();
    // Before any frame is shown, the picture is all black.
    if (frame.empty())
        std::memset(pixels, 0, static_cast<size_t>(pitch) * r.height);
    else
        p.render(frame.data(), p.deviceWidth(), static_cast<uint16_t*>(pixels), pitch / 2);
    SDL_UnlockTexture(m_texture);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // Clearing to black first draws the bars around the picture.
    SDL_RenderClear(m_renderer);
    SDL_Rect target { r.x, r.y, r.width, r.height };
    return SDL_RenderCopy(m_renderer, m_texture, nullptr, &target) == 0;
}

void SdlBackend::redraw()
{
    if (render())
        SDL_RenderPresent(m_renderer);
}

bool SdlBackend::readWindow(std::vector<uint32_t>& pixels, int& width, int& height)
{
    // Reading back needs the main thread; the frame is rendered fresh, read, then presented.
    if (!onMainThread() || !render())
        return false;
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // Four bytes a pixel, so a row is width × 4 bytes.
    bool read = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    // Presented even when the read failed, so the window still shows the picture.
    SDL_RenderPresent(m_renderer);
    return read;
}

void SdlBackend::applyShow(int command)
{
    Window* window = hostWindow();
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(m_window);
        window->setVisible(false);
        break;
    // Minimise and restore leave the Window's visible flag as it is.
    case SW_MINIMIZE:
        SDL_MinimizeWindow(m_window);
        break;
    case SW_RESTORE:
        SDL_RestoreWindow(m_window);
        break;
    // Any other command shows the window.
    default:
        SDL_ShowWindow(m_window);
        window->setVisible(true);
        break;
    }
}

void SdlBackend::applyBringToFront()
{
    // Shown, restored and raised in that order, so a hidden or minimised window comes to the
    // front.
    SDL_ShowWindow(m_window);
    SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
    hostWindow()->setVisible(true);
    restoredUnlessMinimized();
}

void SdlBackend::restoredUnlessMinimized()
{
    // SDL clears its own minimised state when a minimised window is shown again and then sends
    // no restore of its own; the window must still stop counting as minimised. A window that was
    // never minimised takes the restore as nothing.
    if (m_window && !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED))
        input().handle(HostEvent::of(HostEvent::Type::Restored));
}

int SdlBackend::askUser(const std::u16string& text, const std::u16string& caption, UINT type)
{
    std::string message = toUtf8(text);
    std::string title = toUtf8(caption);
    Buttons buttons = buttonsFor(type);
    SDL_MessageBoxData box {};
    box.flags = iconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr; // the game window may be minimised while it asks
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = buttons.count;
    box.buttons = buttons.data;
    // Stays -1 when the box is closed without a button, which counts as the declining answer.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // A desktop that cannot show the box still tells the player what it said, on the
        // terminal the game was started from.
        std::fprintf(stderr, "%s: %s (no message box: %s)\n", title.c_str(), message.c_str(), SDL_GetError());
        return decliningAnswer(type);
    }
    if (pressed < 0)
        return decliningAnswer(type);
    // The pressed button's id is the platform answer set in buttonsFor, such as IDYES or IDOK.
    return pressed;
}

}
