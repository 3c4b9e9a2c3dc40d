/*
 * Drives the game's canvas. create allocates and constructs it; construct sets the key tables, the
 * start times and the boot state, and makes it the display's current screen; start seeds the
 * generator and, unless the external loop flag is set, runs run on a new thread with the caller's
 * priority. run calls runBegin, repeats runPass until it returns false, then exitSequence drops
 * the key arrays and ends the MIDlet. The input and lifecycle callbacks only post events to
 * InputQueue::game(), while applyResume, applyHide and applyShow hold the state changes for
 * resume, hide and show.
 */
#include "game/core/cGame.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/InputQueue.h"
#include "game/core/SaveRecord.h"
#include "game/core/Util.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/frontend/promo/Bazaro.h"

#include "platform/app/MIDletNatives.h"
#include "platform/lcdui/Image.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Thread.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <atomic>

using Display = javax_microedition_lcdui_Display;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;
using MIDlet = javax_microedition_midlet_MIDlet;

TOLV_REGISTER_CLASS(cGame, cGame::kClassId);

namespace {

// Read by start: when true, no frame thread is made. It is atomic, so a setExternalLoop from
// another thread is seen.
std::atomic<bool> g_externalLoop { false };

// Clears a pending exception of a lifecycle step whose failures are ignored.
void ignorePending()
{
    if (tolv::exceptionPending())
        tolv::clearPendingException();
}

}

cGame* cGame::create(MIDlet* midlet, Display* display)
{
    cGame* game = tolv::allocObject<cGame>();
    // A failed allocation returns null without calling construct, so callers must check the
    // result.
    if (!game)
        return nullptr;
    game->construct(midlet, display);
    return game;
}

void cGame::construct(MIDlet* newMidlet, Display* newDisplay)
{
    startTimeField = 0;
    canvas = this;
    // -1 means not started. start does nothing once threadState is 0 or above.
    threadState = -1;
    midlet = newMidlet;
    display = newDisplay;
    if (newDisplay)
        newDisplay->setCurrent(this);
    lastKeyCode = kNoKeyCode;
    lastReleasedKeyCode = kNoKeyCode;
    lastPressedKey = -1;
    initKeyTables();
    int64_t now = java_lang_System::currentTimeMillis();
    startTime = now;
    startTimeField = now;
    // Each of the digits '1' to '9' maps to the digit's value plus 6, so '2' maps to 8, '5' to 11
    // and '9' to 15.
    mapKey(0, '2', 8);
    mapKey(0, '4', 10);
    mapKey(0, '6', 12);
    mapKey(0, '8', 14);
    mapKey(0, '5', 11);
    mapKey(0, '1', 7);
    mapKey(0, '3', 9);
    mapKey(0, '7', 13);
    mapKey(0, '9', 15);
    // The back buffer belongs to the static tables' initialiser; made here while it is absent.
    if (!backBufferImage) {
        backBufferImage = Image::createImage(640, 480);
        backBufferGraphics = backBufferImage ? backBufferImage->getGraphics() : nullptr;
    }
    // Clears any input posted before construct, so the boot state starts with an empty queue.
    InputQueue::game().clear();
    setState(kStateBoot);
    // These are set after setState, so they start at -1 whatever setState records.
    previousState = -1;
    returnState = -1;
    pauseReturnState = -1;
    subState = 0;
    redrawAll = 1;
}

void* cGame::castInterface(int32_t id)
{
    // Only the Runnable interface is offered; any other id gives null.
    return id == java_lang_Runnable::kInterfaceId ? static_cast<java_lang_Runnable*>(this) : nullptr;
}

void cGame::setExternalLoop(bool on)
{
    g_externalLoop.store(on);
}

bool cGame::externalLoop()
{
    return g_externalLoop.load();
}

void cGame::start()
{
    if (threadState >= 0)
        return;
    screenWidth = 640;
    screenHeight = 480;
    // The key arrays are made here, not in construct, and exitSequence drops them again.
    keySnapshot = ByteArray::create(kKeyArrayLength);
    keyState = ByteArray::create(kKeyArrayLength);
    int64_t seed = java_lang_System::currentTimeMillis();
    // A generator that already exists is reseeded rather than replaced.
    if (random)
        random->setSeed(seed);
    else
        random = java_util_Random::create(seed);
    // Set before any thread exists, so a second start returns at once, also with the external loop
    // on.
    threadState = 0;
    // With the external loop on, no thread is made and run is not called from here.
    if (externalLoop())
        return;
    java_lang_Thread* thread = java_lang_Thread::create(this);
    // If the thread is null, start returns with threadState already at 0, so later calls still do
    // nothing.
    if (!tolv::nullCheck(thread))
        return;
    java_lang_Thread* caller = java_lang_Thread::currentThread();
    if (caller)
        thread->setPriority(caller->getPriority());
    thread->start();
}

void cGame::run()
{
    runBegin();
    while (runPass()) { }
    exitSequence();
}

void cGame::runBegin()
{
    gravityA = RaceStatics::gravityUp;
    gravityB = RaceStatics::gravityDown;
    running = 1;
}

bool cGame::runPass()
{
    // A negative game state ends the loop before any frame is drawn.
    if (gameState < 0)
        return false;
    // Cleared on each pass, so only a set made during this pass's repaint skips the sleep.
    skipFrameSleep = 0;
    if (!isPaused()) {
        int64_t start = java_lang_System::currentTimeMillis();
        frameStartTime = start;
        if (canvas) {
            canvas->repaint();
            canvas->serviceRepaints();
        }
        if (!skipFrameSleep) {
            int64_t now = java_lang_System::currentTimeMillis();
            // The sleep is what is left of kFrameMs after the paint: a 10 ms paint sleeps kFrameMs
            // - 10, and never less than 1 ms. If the clock went back, start becomes now and the
            // full kFrameMs is slept.
            start = std::min(start, now);
            frameStartTime = start;
            java_lang_Thread::sleep(std::max<int64_t>(1, start - now + kFrameMs));
        }
    } else {
        // The paused loop polls at a slow pace, and its sleep is the collector's safe point.
        java_lang_Thread::sleep(kPausedPollMs);
    }
    // A throwable left by the frame is logged and cleared, and it ends the loop, so exitSequence
    // still runs.
    if (java_lang_Throwable* pending = tolv::exceptionPending()) {
        tolv::log("cGame::run: a throwable ended the frame loop in game state %d", static_cast<int32_t>(gameState));
        pending->printStackTrace();
        tolv::clearPendingException();
        return false;
    }
    // A state set negative during the frame ends the loop after that frame.
    return gameState >= 0;
}

void cGame::exitSequence()
{
    keySnapshot = nullptr;
    keyState = nullptr;
    packStrings = nullptr;
    // The references are cleared before gc, so the arrays can be reclaimed before the MIDlet is
    // reported destroyed.
    java_lang_System::gc();
    MIDletNatives::notifyDestroyed(MIDlet::current);
}

void cGame::initGameData()
{
    textEncoding = StaticClass::stringConstant(tolv::sc::kTextEncoding);
    lapTimes = Long64Array::create(3);
    raceTimeMs = 0;
    lapTimeMs = 0;
    bestLapMs = 0;
    lapBannerTime = 0;
    lapBannerLap = 0;
    raceOver = 0;
    raceStartPhase = -1;

    sprites = ObjectArray::create(37);
    trackSprites = ObjectArray::create(148);
    fonts = ObjectArray::create(7);
    argbBuffer = IntArray::create(kScratchPixels);
    SpriteBlocks::shareScratchBuffer(argbBuffer);
    eventRecord = ByteArray::create(5);
    raceStats = IntArray::create(15);
    ObjectArray* rows = ObjectArray::create(2);
    raceFlagRows = rows;
    // The check on rows stops the loop if the row array could not be allocated.
    for (int32_t i = 0; i < 2 && rows; ++i)
        rows->set(i, ByteArray::create(6));
    eventCounters = IntArray::create(22);
    raceLongs = Long64Array::create(5);
    raceInts = IntArray::create(5);
    menuSelections = IntArray::create(10);
    menuHighlight = BoolArray::create(10);
    raceRecord = IntArray::create(10);
    raceRecordFlag = 1;
    raceQuad = IntArray::create(4);
    startChoice = -1;

    // If sound set-up raises, every later step is skipped and the exception stays pending,
    // including the promotion set-up.
    Util::initSound(22, 100);
    if (tolv::exceptionPending())
        return;

    effectsOn = 0;
    musicOn = 0;
    SaveRecord::resetProgress();
    // Each later step runs only while nothing is pending, so the first failure skips the rest up
    // to catchPending.
    if (!tolv::exceptionPending()) {
        musicSoundId = 0;
        loadStringTable(StaticClass::stringConstant(tolv::sc::kMediaTypeTable));
    }
    if (!tolv::exceptionPending())
        HalvixPlayer::setMasterVolume(100);
    // An Exception of this step is ignored; anything else is passed on.
    tolv::catchPending({ tolv::exc::Exception });

    // Runs whether or not an Exception was caught above.
    Bazaro::initialize(MIDlet::current, display, 640, 480, nullptr);
}

void cGame::postEvent(InputEvent::Kind kind, int32_t a, int32_t b, int64_t time)
{
    InputEvent event { kind, a, b, time };
    InputQueue::game().post(event);
}

void cGame::resumeFromStartApp()
{
    // The paused-flag guard makes each of the four pause and resume methods do nothing when
    // repeated.
    if (!isPaused())
        return;
    int64_t now = java_lang_System::currentTimeMillis();
    // The event goes first: a frame that sees the flag clear also finds the resume queued.
    postEvent(InputEvent::Kind::Resume, 0, 0, now);
    setPaused(false);
    if (display)
        display->setCurrent(canvas);
}

void cGame::pauseFromPauseApp()
{
    if (isPaused())
        return;
    setPaused(true);
    // No event is posted here, unlike pauseForInterrupt; sound is stopped directly.
    HalvixPlayer::stopAll();
}

void cGame::pauseForInterrupt()
{
    if (isPaused())
        return;
    setPaused(true);
    postEvent(InputEvent::Kind::Hide, 0, 0, 0);
}

void cGame::resumeAfterInterrupt()
{
    if (!isPaused())
        return;
    // The time is taken before the flag clears; the hide event carries time 0.
    postEvent(InputEvent::Kind::Show, 0, 0, java_lang_System::currentTimeMillis());
    setPaused(false);
}

void cGame::applyResume(int64_t now)
{
    frameTime = now;
    startTime = now;
    if (cGame* game = static_cast<cGame*>(static_cast<javax_microedition_lcdui_Canvas*>(canvas)))
        game->startTimeField = now;
    resumed = 1;
    // Drops key states held across the pause.
    clearKeyStates();
}

void cGame::applyHide()
{
    redrawAll = 1;
    releaseAllKeys();
    // When queuing the pause raises, the effects stop is skipped; either way it is ignored.
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Pause);
    if (!tolv::exceptionPending())
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Stop);
    ignorePending();
    pointerPressedFlag = 0;
    pointerReleasedFlag = 0;
}

void cGame::applyShow(int64_t now)
{
    resumed = 1;
    redrawAll = 1;
    releaseAllKeys();
    frameStartTime = now;
    previousFrameTime = now;
    // messageChoice becomes 0 when messageMode is 1, and 1 otherwise.
    messageChoice = messageMode != 1 ? 1 : 0;
    // States below kStatePauseMenu resume channel 0. From kStateRace up, channel 0 is stopped if
    // the race is not over and it still plays. States in between get no sound command.
    if (gameState < kStatePauseMenu) {
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Resume);
    } else if (gameState >= kStateRace) {
        if (!raceOver && Util::isSoundPlayingGuarded(0))
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    }
    // Exceptions from the sound calls are dropped, so showing continues to the pointer resets.
    ignorePending();
    pointerPressedFlag = 0;
    pointerReleasedFlag = 0;
}

void cGame::sizeChanged(int32_t w, int32_t h)
{
    screenWidth = w;
    screenHeight = h;
}

void cGame::keyPressed(int32_t keyCode)
{
    postEvent(InputEvent::Kind::KeyPressed, keyCode, 0, 0);
}

// Repeats post nothing; only presses and releases reach the queue.
void cGame::keyRepeated(int32_t)
{
}

void cGame::keyReleased(int32_t keyCode)
{
    postEvent(InputEvent::Kind::KeyReleased, keyCode, 0, 0);
}

void cGame::pointerPressed(int32_t x, int32_t y)
{
    postEvent(InputEvent::Kind::PointerPressed, x, y, 0);
}

void cGame::pointerReleased(int32_t x, int32_t y)
{
    postEvent(InputEvent::Kind::PointerReleased, x, y, 0);
}

void cGame::pointerDragged(int32_t x, int32_t y)
{
    postEvent(InputEvent::Kind::PointerDragged, x, y, 0);
}

void cGame::showNotify()
{
    resumeAfterInterrupt();
}

void cGame::hideNotify()
{
    pauseForInterrupt();
}

void cGame::paint(Graphics* g)
{
    // All per-frame work runs inside paint, so runPass's repaint and serviceRepaints drive each
    // frame.
    runFrame(g);
}
