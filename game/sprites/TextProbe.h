#pragma once
// A probe for tests and diagnostics: sees every line of text a sprite font draws, as the units it
// was given (markup and frame codes included), before it is painted. Not a Java value; set it
// only on the game's thread while nothing draws. Only scripted runs and tests set it; the game
// never does.

#include <functional>
#include <string_view>

namespace text_probe {

using Observer = std::function<void(std::u16string_view line)>;
void setObserver(Observer observer);
bool active();
void report(std::u16string_view line);

}
