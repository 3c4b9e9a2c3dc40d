/*
 * The game's canvas and Runnable. It creates the game, starts the frame thread, runs the frame
 * loop and passes the platform's lifecycle and input callbacks into the game. The input and
 * lifecycle callbacks only post InputEvents to the game's InputQueue or flip the paused flag;
 * applyResume, applyHide and applyShow carry out the effects on the frame side. paint hands each
 * frame to FrameDriver. run repeats runPass until the state falls below quit, the lifecycle
 * reports destroyed or a frame leaves an exception, then frees the buffers and notifies the
 * MIDlet. With the external-loop flag set, start prepares everything but creates no thread.
 */
#include "game/machine/cGame.h"
#include "game/race/RaceStatics.h"
#include "platform/lcdui/Canvas.h"
#include "platform/lcdui/Display.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Interfaces.h"

#include "game/base/HalvixPlayer.h"
#include "game/machine/InputQueue.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/RaceStates.h"
#include "game/base/SoundSettings.h"
#include "game/base/TouchInput.h"
#include "game/base/StringTable.h"
#include "game/base/TextPack.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameState.h"
#include "game/race/RaceTiming.h"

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

namespace {

// Read by start: when true, no frame thread is created.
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
    // Returns null when the allocation fails.
    cGame* game = tolv::allocObject<cGame>();
    if (!game)
        return nullptr;
    game->construct(midlet, display);
    return game;
}

void cGame::construct(MIDlet* newMidlet, Display* newDisplay)
{
    startTimeField = 0;
    LifecycleStatics::keepCanvas(this, newMidlet, newDisplay);
    if (newDisplay)
        newDisplay->setCurrent(this);
    KeyInput::forgetLastKeys();
    // The key tables are built before the mappings below are written into them.
    KeyInput::initKeyTables();
    int64_t now = java_lang_System::currentTimeMillis();
    LifecycleStatics::startClockAt(now);
    startTimeField = now;
    // Digits 1 to 9 of key set 0 map to game keys 7 to 15 in keypad order: '1' is 7, '5' the
    // centre 11, '9' 15.
    KeyInput::mapKey(0, '2', 8);
    KeyInput::mapKey(0, '4', 10);
    KeyInput::mapKey(0, '6', 12);
    KeyInput::mapKey(0, '8', 14);
    KeyInput::mapKey(0, '5', 11);
    KeyInput::mapKey(0, '1', 7);
    KeyInput::mapKey(0, '3', 9);
    KeyInput::mapKey(0, '7', 13);
    KeyInput::mapKey(0, '9', 15);
    // The back buffer belongs to the static tables' initialiser; made here while it is absent.
    if (!GameTables::backBufferImage)
        GameTables::makeBackBuffer(640, 480);
    // The queue is cleared and the machine started last, after the key tables and the back buffer
    // exist.
    InputQueue::game().clear();
    GameState::startMachine();
}

void* cGame::castInterface(int32_t id)
{
    // Only Runnable is offered; any other id yields null.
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
    // A threadState of 0 or more means a start already happened, so a repeated start does nothing.
    if (LifecycleStatics::threadState >= 0)
        return;
    LifecycleStatics::setScreenSize(640, 480);
    KeyInput::createKeyArrays();
    CoreMaths::seedRandom(java_lang_System::currentTimeMillis());
    // The thread is marked started before the external-loop check, so a second start also returns
    // when no thread was made.
    LifecycleStatics::markThreadStarted(true);
    if (externalLoop())
        return;
    java_lang_Thread* thread = java_lang_Thread::create(this);
    if (!tolv::nullCheck(thread))
        return;
    java_lang_Thread* caller = java_lang_Thread::currentThread();
    // The new thread takes the caller's priority when there is a current thread.
    if (caller)
        thread->setPriority(caller->getPriority());
    thread->start();
}

void cGame::run()
{
    runBegin();
    while (!LifecycleStatics::isDestroyed() && runPass()) { }
    exitSequence();
}

void cGame::runBegin()
{
    LifecycleStatics::startFrameLoop(RaceStatics::gravityUp, RaceStatics::gravityDown);
}

bool cGame::runPass()
{
    // A state below quit ends the loop before any frame is run.
    if (GameState::gameState < GameState::kStateQuit)
        return false;
    LifecycleStatics::allowFrameSleep();
    if (!LifecycleStatics::isPaused()) {
        int64_t start = java_lang_System::currentTimeMillis();
        LifecycleStatics::paceFrameFrom(start);
        if (LifecycleStatics::canvas) {
            // The frame itself runs in paint, which serviceRepaints forces before returning.
            LifecycleStatics::canvas->repaint();
            LifecycleStatics::canvas->serviceRepaints();
        }
        if (!LifecycleStatics::skipFrameSleep) {
            int64_t now = java_lang_System::currentTimeMillis();
            // A clock that went backwards makes start equal now, so the sleep is a full kFrameMs.
            start = std::min(start, now);
            LifecycleStatics::paceFrameFrom(start);
            // Sleeps for what is left of kFrameMs, and at least 1 ms: a frame that took 5 ms less
            // than kFrameMs sleeps 5 ms, and an overrunning frame sleeps 1 ms.
            java_lang_Thread::sleep(std::max<int64_t>(1, start - now + kFrameMs));
        }
    } else {
        // The paused loop polls at a slow pace, and its sleep is the collector's safe point.
        java_lang_Thread::sleep(kPausedPollMs);
    }
    // A throwable the frame did not deal with ends the game as a fault, not as a quit.
    if (tolv::exceptionPending()) {
        FrameDriver::endByFault();
        return false;
    }
    // A state set below quit during the frame ends the loop.
    return GameState::gameState >= GameState::kStateQuit;
}

void cGame::exitSequence()
{
    // Drops the key arrays and pack strings, requests a collection, then notifies the current
    // MIDlet if nullCheck passes.
    freeBuffers();
    java_lang_System::gc();
    MIDlet* midlet = MIDlet::current;
    if (tolv::nullCheck(midlet))
        midlet->notifyDestroyed();
}

void cGame::freeBuffers()
{
    KeyInput::dropKeyArrays();
    StringTable::dropPackStrings();
}

void cGame::setDisplayable(javax_microedition_lcdui_Displayable* d)
{
    if (LifecycleStatics::display && d)
        LifecycleStatics::display->setCurrent(d);
}

void cGame::emptyHook() { }

void cGame::initGameData()
{
    TextPack::initTextEncoding();
    RaceTiming::resetLapTimes();
    RaceStates::clearLapRecord();
    RaceStatics::clearRaceOver();
    GameState::clearRaceStartPhase();

    // The game tables, including the ARGB buffer, are made before the sprite blocks share that
    // buffer.
    LifecycleStatics::makeGameTables(kScratchPixels);
    SpriteBlocks::shareScratchBuffer(LifecycleStatics::argbBuffer);
    Career::makeRaceStats();
    LifecycleStatics::makeRaceRecords();
    SaveRecord::forgetStartChoice();

    Util::initSound(22, 100);
    // A failed sound initialisation returns with the exception pending and skips every later step,
    // Bazaro included.
    if (tolv::exceptionPending())
        return;

    SaveRecord::setAllSound(false);
    SaveRecord::resetProgress();
    // Each later step runs only while nothing is pending.
    if (!tolv::exceptionPending()) {
        SoundSettings::clearMusicSound();
        StringTable::loadStringTable(StaticClass::stringConstant(tolv::sc::kMediaTypeTable));
    }
    if (!tolv::exceptionPending())
        HalvixPlayer::setMasterVolume(100);
    // An Exception of this step is ignored; anything else is passed on.
    tolv::catchPending({ tolv::exc::Exception });

    Bazaro::initialize(MIDlet::current, LifecycleStatics::display, 640, 480, nullptr);
}

void cGame::postEvent(InputEvent::Kind kind, int32_t a, int32_t b, int64_t time)
{
    // Input events carry time 0; only the resume and show events carry a clock time.
    InputEvent event { kind, a, b, time };
    InputQueue::game().post(event);
}

void cGame::resume()
{
    // Only a paused game resumes; the display is then given back to the canvas.
    if (!LifecycleStatics::isPaused())
        return;
    int64_t now = java_lang_System::currentTimeMillis();
    // The event goes first: a frame that sees the flag clear also finds the resume queued.
    postEvent(InputEvent::Kind::Resume, 0, 0, now);
    LifecycleStatics::setPaused(false);
    if (LifecycleStatics::display)
        LifecycleStatics::display->setCurrent(LifecycleStatics::canvas);
}

void cGame::pauseFromPauseApp()
{
    if (LifecycleStatics::isPaused())
        return;
    // Stops all sound at once and queues no event, unlike pauseForInterrupt, which leaves the
    // sound to applyHide.
    LifecycleStatics::setPaused(true);
    HalvixPlayer::stopAll();
}

void cGame::pauseForInterrupt()
{
    if (LifecycleStatics::isPaused())
        return;
    LifecycleStatics::setPaused(true);
    postEvent(InputEvent::Kind::Hide, 0, 0, 0);
}

void cGame::resumeAfterInterrupt()
{
    if (!LifecycleStatics::isPaused())
        return;
    // The event is posted before the flag is cleared, in the same order as resume.
    postEvent(InputEvent::Kind::Show, 0, 0, java_lang_System::currentTimeMillis());
    LifecycleStatics::setPaused(false);
}

void cGame::applyResume(int64_t now)
{
    LifecycleStatics::resumeAt(now);
    // The canvas is cast back to cGame so that its start time can be restamped.
    if (cGame* game = static_cast<cGame*>(static_cast<javax_microedition_lcdui_Canvas*>(LifecycleStatics::canvas)))
        game->startTimeField = now;
    // Key states are cleared so that presses from before the pause are dropped.
    KeyInput::clearKeyStates();
}

void cGame::applyHide()
{
    GameState::requestRedraw();
    KeyInput::releaseAllKeys();
    // When queuing the pause raises, the effects stop is skipped; either way it is ignored.
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Pause);
    if (!tolv::exceptionPending())
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Stop);
    ignorePending();
    TouchInput::clearPointers();
}

void cGame::applyShow(int64_t now)
{
    LifecycleStatics::shownAt(now);
    GameState::requestRedraw();
    KeyInput::releaseAllKeys();
    FrameDriver::timeNextFrameFrom(now);
    FrontEndStatics::reselectDefaultButton();
    // Front-end states resume the paused music on channel 0. In an unfinished race, music that is
    // playing is stopped, as in the pause menus. States from the pause menu up to the race get no
    // command.
    if (GameState::gameState < GameState::kStatePauseMenu) {
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Resume);
    } else if (GameState::gameState >= GameState::kStateRace) {
        if (!RaceStatics::raceOver && Util::isSoundPlayingGuarded(0))
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    }
    ignorePending();
    TouchInput::clearPointers();
}

void cGame::sizeChanged(int32_t w, int32_t h)
{
    LifecycleStatics::setScreenSize(w, h);
}

void cGame::keyPressed(int32_t keyCode)
{
    postEvent(InputEvent::Kind::KeyPressed, keyCode, 0, 0);
}

// Repeats post nothing; held keys are followed through their press and release events.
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
    // Showing and hiding the canvas map to the interrupt resume and pause.
    resumeAfterInterrupt();
}

void cGame::hideNotify()
{
    pauseForInterrupt();
}

void cGame::paint(Graphics* g)
{
    FrameDriver::runFrame(g);
}
