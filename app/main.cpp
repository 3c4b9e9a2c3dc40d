// The program's entry: reads the command line and starts the platform.
//
// Exit statuses: 0 after a quit (and for --help), 2 for a wrong command line, 255 when the
// platform cannot start (a missing or unusable data folder among others), 3 when the game
// stopped because a loader refused its data, 4 when a fault of the game ended it. For 3 and 4
// the reason is printed to the standard error stream as well as logged.

#include "app/ScriptedRun.h"
#include "game/machine/FrameDriver.h"
#include "game/machine/StartUp.h"
#include "platform/app/CommandLine.h"
#include "platform/app/ProcessStart.h"

#include <cstdio>

int main(int argc, char** argv)
{
    StartUp::registerGame();
    LaunchOptions options;
    std::string message;
    std::vector<FrameCapture> captures;
    if (!takeFrameCaptures(argc, argv, captures, message)) {
        std::fprintf(stderr, "quellmark: %s\n%s", message.c_str(), CommandLine::usage());
        return 2;
    }
    switch (CommandLine::parse(argc, argv, options, message)) {
    case CommandLine::Outcome::Help:
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    case CommandLine::Outcome::Error:
        std::fprintf(stderr, "quellmark: %s\n%s", message.c_str(), CommandLine::usage());
        return 2;
    case CommandLine::Outcome::Run:
        break;
    }
    const int code = wantsScriptedRun(options) ? runScripted(options, captures) : WinMain(options);
    if (FrameDriver::exitStatus() != 0) {
        std::fprintf(stderr, "quellmark: %s\n", FrameDriver::endReason().c_str());
        return FrameDriver::exitStatus();
    }
    return code;
}
