#pragma once
// A headless run with an input script or a frame limit, made reproducible: the program runs on
// a virtual clock that only the game loop's sleeps move, and the game's loop runs on the main
// thread, one pass of the platform and one frame at a time (GameLoopDriver). The same data,
// save folder and script give the same frames, so a scripted run can be replayed exactly.
// At the end it prints the game's state changes and the hash of the last frame.

#include "platform/app/ProcessStart.h"

// Whether these options ask for a reproducible run.
bool wantsScriptedRun(const LaunchOptions& options);
// The run's exit code, as WinMain's.
int runScripted(const LaunchOptions& options);
