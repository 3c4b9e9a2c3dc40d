/*
 * Turns argv into LaunchOptions in one left-to-right pass, skipping argv[0]. Each option either
 * sets a flag, takes the next argument as a string, or takes it as a bounded whole number. The
 * first problem ends the pass with Error and a message, and --help ends it at once with Help. A
 * repeated option overwrites the earlier value.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <string_view>

namespace {

// The whole text must be digits: from_chars on an unsigned type takes no sign or space, trailing
// characters fail the end test, and a value past uint64_t gives an error code, so '12x', ' 5' and
// '-1' are all refused.
bool parseCount(std::string_view text, uint64_t& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}

const char* CommandLine::usage()
{
    return "usage: quellmark [--data DIR] [--save DIR] [--headless] [--frames N] [--script FILE] [--png FILE]\n"
           "                 [--scale N] [--log] [--keypad] [--objects-heap BYTES] [--movable-heap BYTES] [--help]\n";
}

CommandLine::Outcome CommandLine::parse(int argc, const char* const* argv, LaunchOptions& options, std::string& message)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // Consumes the next argument by advancing i, so the outer loop never reads the value again
        // as an option.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                message = std::string(option) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](uint64_t& out, uint64_t low, uint64_t high) {
            std::string_view text;
            if (!value(text))
                return false;
            // Both bounds are inclusive: '--scale 0' gives "--scale: '0' is no whole number from 1
            // to 16".
            if (!parseCount(text, out) || out < low || out > high) {
                message = std::string(option) + ": '" + std::string(text) + "' is no whole number from " + std::to_string(low)
                    + " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        std::string_view text;
        uint64_t n = 0;
        // Help is returned where it is met: options before it are already applied or have already
        // failed, and options after it are not read.
        if (option == "--help" || option == "-h")
            return Outcome::Help;
        if (option == "--headless") {
            options.headless = true;
        } else if (option == "--log") {
            options.log = true;
        } else if (option == "--keypad") {
            options.keypad = true;
        } else if (option == "--data" || option == "--save" || option == "--script" || option == "--png") {
            if (!value(text))
                return Outcome::Error;
            // An explicit empty value, such as --data "", is refused here rather than left to mean
            // the default.
            if (text.empty()) {
                message = std::string(option) + " needs a non-empty value";
                return Outcome::Error;
            }
            std::string& target = option == "--data" ? options.dataFolder
                : option == "--save"                 ? options.saveFolder
                : option == "--script"               ? options.inputScript
                                                     : options.framePng;
            target = text;
        } else if (option == "--frames") {
            if (!number(n, 1, UINT32_MAX))
                return Outcome::Error;
            options.frameLimit = n;
        } else if (option == "--scale") {
            if (!number(n, 1, 16))
                return Outcome::Error;
            options.windowScale = static_cast<int>(n);
        } else if (option == "--objects-heap" || option == "--movable-heap") {
            // At least 64 KiB; at most 1 GiB, far beyond what the game needs.
            if (!number(n, 64 * 1024, 1u << 30))
                return Outcome::Error;
            (option == "--objects-heap" ? options.objectsHeapSize : options.movableHeapSize) = static_cast<size_t>(n);
        } else {
            message = "unknown option '" + std::string(option) + "'";
            return Outcome::Error;
        }
    }
    return Outcome::Run;
}
