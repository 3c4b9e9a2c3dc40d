#pragma once
// The desktop host: one SDL window showing the device screen held sideways (see Presentation),
// SDL input turned into the main window's messages, and SDL message boxes. Every SDL call
// happens on the thread that created the back-end; other threads reach it through queued calls.

#include "wince/Backend.h"
#include "wince/X11WindowWatch.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace wince {

class SdlBackend final : public Backend {
public:
    // Starts SDL's video on the calling thread, which becomes the main thread. `windowScale` 0
    // opens the window at the largest whole scale that fits the desktop. nullptr, with SDL's
    // reason in `error`, when there is no display to open.
    static std::unique_ptr<SdlBackend> create(const BackendConfig& config, int windowScale, std::string& error);
    ~SdlBackend() override;

    // Draws the current picture and reads the window back as 0xAARRGGBB pixels (main thread).
    bool readWindow(std::vector<uint32_t>& pixels, int& width, int& height);
    // SDL's window for the main window while it is open (main thread).
    SDL_Window* sdlWindow() const { return m_window; }

private:
    SdlBackend(const BackendConfig& config, int windowScale);

    bool openHostWindow(Window& window) override;
    void closeHostWindow() override;
    void pollHostEvents() override;
    void showFrame() override;
    void applyShow(int command) override;
    void applyBringToFront() override;
    int askUser(const std::u16string& text, const std::u16string& caption, UINT type) override;

    void translate(const SDL_Event& event);
    void windowEvent(const SDL_Event& event);
    void restoredUnlessMinimized();
    void updateWindowSize();
    bool render();
    void redraw();

    int m_windowScale;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    X11WindowWatch m_watch;
    // The window was destroyed from outside: nothing is drawn any more, and the program was
    // asked to close.
    bool m_windowLost = false;
};

}
