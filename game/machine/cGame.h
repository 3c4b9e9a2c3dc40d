#pragma once
// The game canvas: a Canvas that is also the Runnable of the game thread. Its one instance field
// is the start time; the state the game runs on lives in the statics of the part that owns it.
//
// Threads. The platform's main thread calls the lifecycle methods (through Quorvex) and the
// canvas's event methods; the game thread runs run() and every frame. The event methods and
// the resume work only post to the input queue (InputQueue.h), which the next frame applies;
// the paused flag is the one static the main thread writes, and the game thread reads it
// atomically. HalvixPlayer's stop-all of pauseApp runs on the main thread, as the queue's own
// lock allows.
//
// The loop. run() is begin, passes while the game state is not negative, then the exit
// sequence. A pass paints one frame (Canvas.repaint runs paint, and with it runFrame, on this
// thread) and sleeps the rest of 50 ms, at least 1 ms, unless the frame painted the loading
// bar; while paused it only sleeps 20 ms, which is also its safe point for the collector. A
// Throwable left pending by a pass ends the game as a fault (FrameDriver::endByFault: logged,
// exit status kExitFault) and the loop through the exit sequence.
// A loop driver (LoopDriver.h) can take the loop over: start() then makes no thread and the
// driver runs the passes on its own thread.

#include "game/machine/InputQueue.h"

#include "platform/lcdui/Canvas.h"
#include "platform/lcdui/Display.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Interfaces.h"

#include <cstdint>

class cGame final : public javax_microedition_lcdui_Canvas, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 121;
    static constexpr int32_t kFrameMs = 50;
    static constexpr int32_t kPausedPollMs = 20;
    static constexpr int32_t kScratchPixels = 65025;

    // new cGame(midlet, display): null when the heap is exhausted.
    static cGame* create(javax_microedition_midlet_MIDlet* midlet, javax_microedition_lcdui_Display* display);
    void construct(javax_microedition_midlet_MIDlet* midlet, javax_microedition_lcdui_Display* display);

    void* castInterface(int32_t id) override;

    // Starts the game thread once (while threadState < 0): the key arrays and the generator
    // first.
    void start();
    // The game thread's frame loop.
    void run() override;
    // Its three parts, for a loop driver: begin, one pass (false once the loop is to end),
    // and the exit sequence.
    static void runBegin();
    static bool runPass();
    static void exitSequence();
    // The exit sequence's release: the key arrays and the pack strings let go.
    static void freeBuffers();

    // The data set-up that game state 1 runs once.
    static void initGameData();

    // Main thread: startApp's resume steps when paused.
    static void resume();
    // Main thread: pauseApp's body.
    static void pauseFromPauseApp();
    // Main thread: hideNotify and showNotify.
    static void pauseForInterrupt();
    static void resumeAfterInterrupt();
    // Game thread: the work of those events, taken from the input queue.
    static void applyResume(int64_t now);
    static void applyHide();
    static void applyShow(int64_t now);

    // Canvas slots.
    void sizeChanged(int32_t w, int32_t h) override;
    void keyPressed(int32_t keyCode) override;
    void keyRepeated(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;
    void pointerPressed(int32_t x, int32_t y) override;
    void pointerReleased(int32_t x, int32_t y) override;
    void pointerDragged(int32_t x, int32_t y) override;
    void showNotify() override;
    void hideNotify() override;
    void paint(javax_microedition_lcdui_Graphics* g) override;

    // Shows d on the canvas's display when both exist. Offered; the canvas shows itself.
    static void setDisplayable(javax_microedition_lcdui_Displayable* d);
    // Does nothing.
    static void emptyHook();

    // While set, start() makes no thread: a loop driver runs the loop (LoopDriver.h).
    static void setExternalLoop(bool on);
    static bool externalLoop();

    // Milliseconds of the start or the last resume.
    int64_t startTimeField;

private:
    static void postEvent(InputEvent::Kind kind, int32_t a, int32_t b, int64_t time);
};
