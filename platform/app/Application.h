#pragma once
// The managed side of the program: the runtime (heaps, collector, statics, threads) and the
// roots it keeps for the application: the MIDlet, the current Displayable, the screen Image,
// the screen Graphics and the shared StringBuffer. It creates and drives the MIDlet, paints the
// current Displayable and passes key and pointer events to it.

#include "runtime/Runtime.h"

#include <cstdint>

class Object;
class javax_microedition_lcdui_Displayable;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;
class javax_microedition_midlet_MIDlet;

class Application {
public:
    // Why the MIDlet is paused. Power on undoes only the power cause and the orientation back
    // only the orientation cause; the focus back undoes the focus cause and the power cause too
    // (a window gains the focus only on a device that is on, and power notifications were off
    // while it lacked the focus). The MIDlet runs again when no cause is left.
    enum PauseReason : uint8_t {
        kPausePower = 1,
        kPauseOrientation = 2,
        kPauseFocus = 4,
    };

    // The Application of the running session (ApplicationImpl's), or null.
    static Application* instance();

    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The heaps, the collector and the statics. False when the runtime could not start (the
    // string-constant pool is missing or short).
    bool init(const tolv::RuntimeConfig& config);
    // The class of the game's MIDlet, the one the program creates.
    static constexpr const char16_t* kGameMidletClass = u"Quorvex";

    // Creates the game's MIDlet (class kGameMidletClass, whatever app.jad names), records it in
    // `midletRoot` and calls its startApp. False, with a message, when this build holds no MIDlet
    // of that class or it cannot be created.
    bool startApp();
    void setScreenImage(javax_microedition_lcdui_Image* image);

    void pause(PauseReason reason);
    // Undoes the causes in `reasons` (PauseReason bits); the MIDlet resumes when none is left.
    void resume(uint8_t reasons);
    bool isPaused() const { return m_paused; }
    bool isPausedFor(PauseReason reason) const { return (m_pauseReasons & reason) != 0; }

    // Paints the current Displayable into the screen Image on the calling thread, then lets the
    // collector run (throttled).
    void paint();
    void keyPressed(int32_t keyCode);
    void keyReleased(int32_t keyCode);
    void pointerPressed(int32_t x, int32_t y);
    void pointerReleased(int32_t x, int32_t y);
    void pointerDragged(int32_t x, int32_t y);

    // The first half of closing: "Application::close", then the MIDlet's destroyApp(true); the
    // runtime threads are joined before finishClose.
    void close();
    // "Application::destoryMIDlet": destroyApp(true) of the MIDlet, if there is one.
    void destoryMIDlet();
    // The second half, once no other runtime thread is left: the roots are cleared and the
    // runtime closes (the final sweep, then the statics and the heaps).
    void finishClose();

    tolv::Runtime* runtime() const { return m_runtime; }
    // The runtime's collector; null before init and after close.
    ObjectManager* getObjectManager() const { return m_runtime ? &m_runtime->objects() : nullptr; }
    javax_microedition_midlet_MIDlet* midlet() const;
    javax_microedition_lcdui_Displayable* currentDisplayable() const;
    void setCurrentDisplayable(javax_microedition_lcdui_Displayable* displayable);
    javax_microedition_lcdui_Image* screenImage() const;
    javax_microedition_lcdui_Graphics* screenGraphics() const;

private:
    enum Root : size_t {
        kMidlet = 0,
        kCurrentDisplayable = 1,
        kScreenImage = 2,
        kScreenGraphics = 3,
        kDecodeBuffer = 4,
    };
    // Writes need a runtime; reads without one give null.
    Object*& root(Root which) const { return m_runtime->roots()[which]; }
    Object* rootValue(Root which) const { return m_runtime ? m_runtime->roots()[which] : nullptr; }
    bool canNotify() const;

    tolv::Runtime* m_runtime = nullptr;
    bool m_paused = false;
    uint8_t m_pauseReasons = 0;
};
