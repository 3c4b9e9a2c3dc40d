#pragma once
// The program's command line:
//   --data DIR          the data folder (data.bar); default: "data" beside the executable
//   --save DIR          the save folder (record stores, log.txt); default: the user's
//   --headless          no window: the headless host
//   --frames N          close the window after N presented frames
//   --script FILE       timed input events (see InputScript.h); in a window, on the real clock
//   --png FILE          write the last presented frame to FILE as a PNG
//   --scale N           whole-number scale of the desktop window (default: the largest that fits)
//   --log               write the log to log.txt in the save folder
//   --keypad            the digit keys, arrows and Return reach the game as keypad digits
//   --objects-heap N    bytes of the objects heap
//   --movable-heap N    bytes of the movable heap
//   --help

#include "platform/app/ProcessStart.h"

#include <string>

class CommandLine {
public:
    enum class Outcome {
        Run,
        Help,
        Error,
    };

    // Fills `options`; on Error, `message` says what is wrong.
    static Outcome parse(int argc, const char* const* argv, LaunchOptions& options, std::string& message);
    static const char* usage();
};
