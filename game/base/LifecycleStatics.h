#pragma once
// The statics of the MIDlet and canvas lifecycle and of the game-data set-up that game state 1
// runs (cGame::initGameData).

#include "platform/lcdui/Canvas.h"
#include "platform/lcdui/Display.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <atomic>
#include <cstdint>

struct LifecycleStatics {
    static inline tolv::Static<javax_microedition_lcdui_Canvas*> canvas;
    static inline tolv::Static<javax_microedition_midlet_MIDlet*> midlet;
    static inline tolv::Static<javax_microedition_lcdui_Display*> display;
    // The canvas being made: it keeps itself, its MIDlet and its display; its thread is not
    // started yet.
    static void keepCanvas(javax_microedition_lcdui_Canvas* newCanvas, javax_microedition_midlet_MIDlet* newMidlet,
        javax_microedition_lcdui_Display* newDisplay);
    // -1: the game thread is not started (constructor, destroyApp); 0: started.
    static inline tolv::Static<int32_t> threadState;
    static void markThreadStarted(bool started) { threadState = started ? 0 : -1; }
    // 1 while the platform has paused the game. Written by the main thread only (pauseApp,
    // hideNotify, startApp, showNotify) and read by the game thread: go through
    // isPaused/setPaused.
    static inline tolv::Static<int8_t> paused;
    // 1 from a resume until the next frame has seen it (game thread).
    static inline tolv::Static<int8_t> resumed;
    static void resumeSeen() { resumed = 0; }
    // The game thread takes a resume at now: the clock and the frame time start again there.
    static void resumeAt(int64_t now);
    // The game thread takes a show at now: the loop paces its next frame from there.
    static void shownAt(int64_t now);
    // 1 once the frame loop has begun; frames do nothing before.
    static inline tolv::Static<int8_t> running;
    // 1 once the platform has destroyed the MIDlet (main thread): the game's own thread then
    // leaves its loop, so the application can close. Go through isDestroyed/setDestroyed.
    static inline tolv::Static<int8_t> destroyed;
    static inline tolv::Static<int32_t> screenWidth;
    static inline tolv::Static<int32_t> screenHeight;
    static void setScreenSize(int32_t width, int32_t height)
    {
        screenWidth = width;
        screenHeight = height;
    }
    static inline tolv::Static<int64_t> startTime;
    static void startClockAt(int64_t now) { startTime = now; }
    static inline tolv::Static<int64_t> frameTime;
    static void frameBeganAt(int64_t now) { frameTime = now; }
    // The time the loop paces the frame's sleep from.
    static inline tolv::Static<int64_t> frameStartTime;
    static void paceFrameFrom(int64_t start) { frameStartTime = start; }
    // Set by the loading-bar painter: the loop does not sleep after that frame.
    static inline tolv::Static<int8_t> skipFrameSleep;
    static void skipNextFrameSleep() { skipFrameSleep = 1; }
    // Each loop pass starts with the sleep after its frame allowed.
    static void allowFrameSleep() { skipFrameSleep = 0; }
    // Working copies of the two gravity values of the rider physics.
    static inline tolv::Static<int32_t> gravityA;
    static inline tolv::Static<int32_t> gravityB;
    // The frame loop begins: it copies the two gravity values, and frames run from now on.
    static void startFrameLoop(int32_t gravityUp, int32_t gravityDown);

    // The tables of initGameData. It also makes the race statistics (Career::raceStats) and
    // resets the start-up choice (SaveRecord::startChoice); start() makes the generator
    // (CoreMaths::random).
    static inline tolv::Static<ObjectArray*> sprites;
    static inline tolv::Static<ObjectArray*> trackSprites;
    static inline tolv::Static<ObjectArray*> fonts;
    // The game data's first tables, made in this order: the sprite, track sprite and font
    // tables, the scratch buffer of scratchPixels entries, the event record.
    static void makeGameTables(int32_t scratchPixels);
    // The shared 65025-entry ARGB scratch buffer (also held by the sprite painter).
    static inline tolv::Static<IntArray*> argbBuffer;
    // The scratch buffer let go when the race is left for the promotion screen.
    static void dropArgbBuffer();
    // A new scratch buffer of pixels entries (the sprite painter is given it apart).
    static void makeArgbBuffer(int32_t pixels) { argbBuffer = IntArray::create(pixels); }
    // The chosen event's record: [1], [2] and [4] are read by the race set-up.
    static inline tolv::Static<ByteArray*> eventRecord;
    static inline tolv::Static<ObjectArray*> raceFlagRows;
    static inline tolv::Static<IntArray*> eventCounters;
    static inline tolv::Static<Long64Array*> raceLongs;
    static inline tolv::Static<IntArray*> raceInts;
    static inline tolv::Static<IntArray*> menuSelections;
    static inline tolv::Static<BoolArray*> menuHighlight;
    // The race's own record of the current race (written by the race), and its flag.
    static inline tolv::Static<IntArray*> raceRecord;
    static inline tolv::Static<int8_t> raceRecordFlag;
    static inline tolv::Static<IntArray*> raceQuad;
    // The game data's race and menu records, made in this order, from raceFlagRows (two rows of
    // six) to raceQuad, with the race record's flag set.
    static void makeRaceRecords();

    static bool isPaused() { return std::atomic_ref<int8_t>(paused.get()).load(std::memory_order_acquire) != 0; }
    static void setPaused(bool on) { std::atomic_ref<int8_t>(paused.get()).store(on ? 1 : 0, std::memory_order_release); }
    static bool isDestroyed() { return std::atomic_ref<int8_t>(destroyed.get()).load(std::memory_order_acquire) != 0; }
    static void setDestroyed() { std::atomic_ref<int8_t>(destroyed.get()).store(1, std::memory_order_release); }
};
