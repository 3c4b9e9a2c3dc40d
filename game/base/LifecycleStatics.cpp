/*
 * Setters for the lifecycle statics and the makers of the game data's first tables and records;
 * each stores new objects or values into LifecycleStatics' fields, replacing what they held.
 */
#include "game/base/LifecycleStatics.h"

void LifecycleStatics::dropArgbBuffer()
{
    argbBuffer = nullptr;
}

void LifecycleStatics::keepCanvas(javax_microedition_lcdui_Canvas* newCanvas, javax_microedition_midlet_MIDlet* newMidlet,
    javax_microedition_lcdui_Display* newDisplay)
{
    canvas = newCanvas;
    // The new canvas's game thread counts as not started (threadState -1) until it is marked
    // started.
    markThreadStarted(false);
    midlet = newMidlet;
    display = newDisplay;
}

void LifecycleStatics::resumeAt(int64_t now)
{
    // A resume restarts both the frame time and the clock at the same now, whereas shownAt leaves
    // both and only moves the pacing start.
    frameBeganAt(now);
    startClockAt(now);
    resumed = 1;
}

void LifecycleStatics::shownAt(int64_t now)
{
    resumed = 1;
    paceFrameFrom(now);
}

void LifecycleStatics::startFrameLoop(int32_t gravityUp, int32_t gravityDown)
{
    gravityA = gravityUp;
    gravityB = gravityDown;
    running = 1;
}

void LifecycleStatics::makeGameTables(int32_t scratchPixels)
{
    sprites = ObjectArray::create(37);
    trackSprites = ObjectArray::create(148);
    fonts = ObjectArray::create(7);
    makeArgbBuffer(scratchPixels);
    eventRecord = ByteArray::create(5);
}

void LifecycleStatics::makeRaceRecords()
{
    ObjectArray* rows = ObjectArray::create(2);
    raceFlagRows = rows;
    // The rows are filled only when the outer array was made, each with a new six-byte array.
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
}
