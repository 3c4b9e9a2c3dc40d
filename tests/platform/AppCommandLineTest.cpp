// The command line and the input script of the headless host.

#include "platform/app/CommandLine.h"
#include "platform/app/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wince::HostEvent;
using wince::PcKey;

namespace {

// Puts a program name in front, as argv carries one, so each case lists only its options; args is
// taken by value, so the insert never touches the caller's list, and args.data() stays valid for
// the whole call.
CommandLine::Outcome parse(std::vector<const char*> args, LaunchOptions& options, std::string& message)
{
    args.insert(args.begin(), "quellmark");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), options, message);
}

// Two events count as equal when type, key, x and y agree; any other field of HostEvent is not
// compared.
bool sameEvent(const HostEvent& a, const HostEvent& b)
{
    return a.type == b.type && a.key == b.key && a.x == b.x && a.y == b.y;
}

}

TEST(AppCommandLine, EveryOptionLandsInTheLaunchOptions)
{
    LaunchOptions options;
    std::string message;
    // Every option goes into one call; ASSERT stops the test on a refusal, so the checks below
    // never read half-filled options, and the streamed message names what was refused.
    ASSERT_EQ(parse({ "--data", "/d", "--save", "/s", "--headless", "--frames", "12", "--script", "in.txt", "--png", "out.png",
                      "--scale", "3", "--log", "--keypad", "--objects-heap", "1048576", "--movable-heap", "2097152" },
                    options, message),
              CommandLine::Outcome::Run)
        << message;
    EXPECT_EQ(options.dataFolder, "/d");
    EXPECT_EQ(options.saveFolder, "/s");
    EXPECT_TRUE(options.headless);
    // The value arrives as the text "12" and must land as the unsigned number 12; the two heap
    // sizes below are converted the same way.
    EXPECT_EQ(options.frameLimit, 12u);
    EXPECT_EQ(options.inputScript, "in.txt");
    EXPECT_EQ(options.framePng, "out.png");
    EXPECT_EQ(options.windowScale, 3);
    EXPECT_TRUE(options.log);
    EXPECT_TRUE(options.keypad);
    EXPECT_EQ(options.objectsHeapSize, 1048576u);
    EXPECT_EQ(options.movableHeapSize, 2097152u);
}

TEST(AppCommandLine, MistakesAreNamedAndNothingRuns)
{
    // Each case pairs the arguments with a piece of the expected message; the match is by
    // substring, so "is no whole number" holds for "-1" whatever comes before it. Zero and a
    // trailing letter are refused for --frames, and an empty --data counts as missing.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases {
        { { "--frames" }, "--frames needs a value" },
        { { "--frames", "0" }, "--frames: '0' is no whole number" },
        { { "--frames", "12x" }, "--frames: '12x' is no whole number" },
        { { "--frames", "-1" }, "is no whole number" },
        { { "--scale", "17" }, "--scale: '17'" },
        { { "--objects-heap", "100" }, "--objects-heap: '100'" },
        { { "--data", "" }, "--data needs a non-empty value" },
        { { "--fullscreen" }, "unknown option '--fullscreen'" },
    };
    for (const auto& [args, expected] : cases) {
        // Fresh options and message each round, so one case's message can never satisfy the next
        // case's check.
        LaunchOptions options;
        std::string message;
        EXPECT_EQ(parse(args, options, message), CommandLine::Outcome::Error) << expected;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    LaunchOptions options;
    std::string message;
    // --help after a valid option still gives Help rather than Run.
    EXPECT_EQ(parse({ "--headless", "--help" }, options, message), CommandLine::Outcome::Help);
}

TEST(AppInputScript, LinesBecomeHostEventsAtTheirTimes)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    // The script mixes a comment line, a blank line, a CRLF ending, leading spaces and a negative
    // coordinate; blank and comment lines yield no event, and the key "7" becomes Digit7.
    ASSERT_TRUE(parseInputScript("# a comment\n"
                                 "\n"
                                 "0 key-down Return\r\n"
                                 "10 key-up 7\n"
                                 "  20 down 120 -5\n"
                                 "25 move 130 40\n"
                                 "30 up 130 40\n"
                                 "40 key-down F12\n"
                                 "50 focus-lost\n"
                                 "60 focus-gained\n"
                                 "70 minimize\n"
                                 "80 restore\n"
                                 "90 key-up Q\n"
                                 "100 close\n",
                                 events, error))
        << error;
    // Times are the first word of each line, in milliseconds, and the events keep the script's
    // order.
    const std::vector<ScriptedEvent> expected {
        { 0, HostEvent::keyDown(PcKey::Return) },
        { 10, HostEvent::keyUp(PcKey::Digit7) },
        { 20, HostEvent::buttonDown(120, -5) },
        { 25, HostEvent::pointerMove(130, 40) },
        { 30, HostEvent::buttonUp(130, 40) },
        { 40, HostEvent::keyDown(PcKey::F12) },
        { 50, HostEvent::of(HostEvent::Type::FocusLost) },
        { 60, HostEvent::of(HostEvent::Type::FocusGained) },
        { 70, HostEvent::of(HostEvent::Type::Minimized) },
        { 80, HostEvent::of(HostEvent::Type::Restored) },
        { 90, HostEvent::keyUp(PcKey::Q) },
        { 100, HostEvent::of(HostEvent::Type::Close) },
    };
    // The sizes are checked first, so the indexing below stays in range.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].atMs, expected[i].atMs) << i;
        EXPECT_TRUE(sameEvent(events[i].event, expected[i].event)) << i;
    }
}

TEST(AppInputScript, ABadLineIsRefusedWithItsNumber)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "0 close\nsoon close\n", "line 2: 'soon' is no time" },
        { "-5 close\n", "line 1: '-5' is no time" },
        { "0 key-down Shift\n", "line 1: an unknown key 'Shift'" },
        { "0 key-down F13\n", "an unknown key 'F13'" },
        { "0 down 10\n", "'down' needs two whole-number coordinates" },
        { "0 down 10 40000\n", "'down' needs two whole-number coordinates" },
        { "0 jump\n", "an unknown event 'jump'" },
        { "0 close now\n", "unexpected 'now'" },
    };
    for (const auto& [text, expected] : cases) {
        std::vector<ScriptedEvent> events;
        std::string error;
        // The error is matched by substring, so each case need hold only the telling part.
        EXPECT_FALSE(parseInputScript(text, events, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}
