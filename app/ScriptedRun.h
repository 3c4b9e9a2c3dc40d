#pragma once
// A headless run with an input script or a frame limit, made reproducible: the program runs on
// a virtual clock that only the game loop's sleeps move, and the game's loop runs on the main
// thread, one pass of the platform and one frame at a time (GameLoopDriver). The same data,
// save folder and script give the same frames, so a scripted run can be replayed exactly.
// At the end it prints the game's state changes and the hash of the last frame.

#include "platform/app/ProcessStart.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture to keep from a scripted run: the screen as presented once the game's frame counter
// (the F of the state log's "frame F" lines) has reached `frame`, written to `file` as a PNG.
struct FrameCapture {
    int64_t frame = 0;
    std::string file;
};

// Takes every "--png-at FRAME:FILE" pair out of the arguments (argv keeps the others, in order,
// and argc is lowered to match). False, with `message`, for a pair that is not FRAME:FILE.
bool takeFrameCaptures(int& argc, char** argv, std::vector<FrameCapture>& captures, std::string& message);

// Whether these options ask for a reproducible run.
bool wantsScriptedRun(const LaunchOptions& options);
// The run's exit code, as WinMain's.
int runScripted(const LaunchOptions& options, const std::vector<FrameCapture>& captures = {});
