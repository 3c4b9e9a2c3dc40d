#pragma once
// A script of timed input events for the host (headless, or the desktop window beside its own
// input), one event per line:
//
//     <ms> <event> [arguments]
//
// where <ms> counts from the host's creation and <event> is one of
//     key-down <key>    key-up <key>      (keys: Return Up Down Left Right Escape Home LeftGui
//                                          RightGui, 0-9, A-Z, F1-F12)
//     down <x> <y>      move <x> <y>      up <x> <y>   (the left button, window pixels)
//     focus-lost  focus-gained  minimize  restore  close
// A key-down of a key that is down already is the host's auto-repeat of it.
// Blank lines and lines starting with '#' are skipped.

#include "wince/HostEvent.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScriptedEvent {
    uint32_t atMs;
    wince::HostEvent event;
};

// False, with the line and what is wrong in `error`, for a line that is not an event.
bool parseInputScript(std::string_view text, std::vector<ScriptedEvent>& events, std::string& error);
bool loadInputScript(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error);
