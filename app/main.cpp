// The program's entry: reads the command line and starts the platform.

#include "app/ScriptedRun.h"
#include "platform/app/CommandLine.h"
#include "platform/app/ProcessStart.h"

#include <cstdio>

int main(int argc, char** argv)
{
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
    if (wantsScriptedRun(options))
        return runScripted(options, captures);
    return WinMain(options);
}
