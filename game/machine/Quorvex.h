#pragma once
// The game's MIDlet. It adds no fields; its one static is the game canvas. The platform calls
// its lifecycle on the main thread: startApp at the start and on every resume, pauseApp when the
// device powers down or the window loses the focus, destroyApp when the application closes.

#include "platform/lcdui/MIDlet.h"
#include "runtime/Statics.h"

#include <cstdint>

class cGame;

class Quorvex final : public javax_microedition_midlet_MIDlet {
public:
    static constexpr int32_t kClassId = 125;

    // new Quorvex(): the MIDlet constructor records it as the current MIDlet.
    static javax_microedition_midlet_MIDlet* create();

    // The first call builds the canvas and starts it; every call resumes a paused game.
    void startApp() override;
    // Pauses once: the paused flag, then every sound channel stopped.
    void pauseApp() override;
    // Marks the game thread as not started and the MIDlet as destroyed: the game's own thread
    // leaves its frame loop at the next pass.
    void destroyApp(bool unconditional) override;

    static tolv::Static<Object*> game;
};
