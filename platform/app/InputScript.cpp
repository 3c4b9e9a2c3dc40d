/*
 * Parses an input script, one event per line, into ScriptedEvent values in file order; each line
 * holds a time in milliseconds, then an event name and its arguments. parseInputScript strips each
 * line and reads the time, parseEvent reads the rest (using parseKey for key names), and any
 * leftover word is an error. The first bad line stops the parse with a message naming its 1-based
 * line number, and the events of earlier lines stay appended to the caller's vector.
 */
#include "platform/app/InputScript.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

using wince::HostEvent;
using wince::PcKey;

namespace {

// The parse is signed, so a leading '-' is accepted and range checks are left to callers; any
// other trailing character fails.
bool parseInt(const std::string& word, int64_t& value)
{
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

bool parseKey(const std::string& name, PcKey& key)
{
    static constexpr std::array<std::pair<const char*, PcKey>, 9> named { {
        { "Return", PcKey::Return },
        { "Up", PcKey::Up },
        { "Down", PcKey::Down },
        { "Left", PcKey::Left },
        { "Right", PcKey::Right },
        { "Escape", PcKey::Escape },
        { "Home", PcKey::Home },
        { "LeftGui", PcKey::LeftGui },
        { "RightGui", PcKey::RightGui },
    } };
    for (const auto& [text, k] : named) {
        if (name == text) {
            key = k;
            return true;
        }
    }
    // Digit, letter and F-key names rely on PcKey::Digit0..Digit9, A..Z and F1..F12 being
    // consecutive enumerators.
    auto offset = [](PcKey first, int n) { return static_cast<PcKey>(static_cast<int>(first) + n); };
    // Only single digits and single upper-case letters are names, so 'a' and '10' fail, as do 'F',
    // 'F0' and 'F13'.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        key = offset(PcKey::Digit0, name[0] - '0');
        return true;
    }
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        key = offset(PcKey::A, name[0] - 'A');
        return true;
    }
    int64_t number = 0;
    if (name.size() >= 2 && name[0] == 'F' && parseInt(name.substr(1), number) && number >= 1 && number <= 12) {
        key = offset(PcKey::F1, static_cast<int>(number - 1));
        return true;
    }
    return false;
}

// The event of one line's words after the time; an empty string when it is fine.
std::string parseEvent(std::istringstream& words, HostEvent& event)
{
    using Type = HostEvent::Type;
    std::string name;
    words >> name;
    if (name == "key-down" || name == "key-up") {
        std::string keyName;
        PcKey key = PcKey::None;
        // A missing key name leaves keyName empty, so the message reads "an unknown key ''".
        if (!(words >> keyName) || !parseKey(keyName, key))
            return "an unknown key '" + keyName + "'";
        event = name == "key-down" ? HostEvent::keyDown(key) : HostEvent::keyUp(key);
        return {};
    }
    if (name == "down" || name == "move" || name == "up") {
        std::string xs, ys;
        int64_t x = 0, y = 0;
        // Coordinates must fit the signed 16-bit range, -32768 to 32767.
        if (!(words >> xs >> ys) || !parseInt(xs, x) || !parseInt(ys, y) || x < -32768 || x > 32767 || y < -32768 || y > 32767)
            return "'" + name + "' needs two whole-number coordinates";
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        event = name == "down" ? HostEvent::buttonDown(ix, iy) : name == "move" ? HostEvent::pointerMove(ix, iy) : HostEvent::buttonUp(ix, iy);
        return {};
    }
    static constexpr std::array<std::pair<const char*, Type>, 5> plain { {
        { "focus-lost", Type::FocusLost },
        { "focus-gained", Type::FocusGained },
        { "minimize", Type::Minimized },
        { "restore", Type::Restored },
        { "close", Type::Close },
    } };
    for (const auto& [text, type] : plain) {
        if (name == text) {
            event = HostEvent::of(type);
            return {};
        }
    }
    return "an unknown event '" + name + "'";
}

}

bool parseInputScript(std::string_view text, std::vector<ScriptedEvent>& events, std::string& error)
{
    std::istringstream lines { std::string(text) };
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Stripping a trailing CR lets files with CRLF endings parse like LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // A line is a comment only when its first non-blank character is '#'; a '#' after an event
        // is an extra word and fails, so '100 down 10 20 # x' gives "unexpected '#'".
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream words(line);
        std::string time;
        int64_t ms = 0;
        words >> time;
        if (!parseInt(time, ms) || ms < 0 || ms > INT32_MAX) {
            error = "line " + std::to_string(number) + ": '" + time + "' is no time in milliseconds";
            return false;
        }
        // The Close event only fills the slot until parseEvent overwrites it on success; when
        // parsing fails the line is rejected, so this placeholder is never pushed.
        ScriptedEvent scripted { static_cast<uint32_t>(ms), HostEvent::of(HostEvent::Type::Close) };
        std::string problem = parseEvent(words, scripted.event);
        std::string extra;
        if (problem.empty() && words >> extra)
            problem = "unexpected '" + extra + "'";
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        events.push_back(scripted);
    }
    return true;
}

bool loadInputScript(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error)
{
    // Binary mode keeps CR bytes, which parseInputScript removes itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str(), events, error);
}
