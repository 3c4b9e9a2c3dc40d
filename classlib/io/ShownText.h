#pragma once
// Text that came from outside (names from the archive or app.jad, paths) as a log line or a
// message on the terminal may show it: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become visible escapes ("\x1b"), so no escape sequence reaches the terminal, and a text
// longer than the limit keeps its start and its end around "...", so the message it sits in
// stays short enough to be shown whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolv {

inline constexpr size_t kShownTextLimit = 240;

// UTF-8 in, printable UTF-8 out; at most `limit` bytes (an escape is never cut).
std::string shownText(std::string_view utf8, size_t limit = kShownTextLimit);
std::string shownText(std::u16string_view text, size_t limit = kShownTextLimit);

}
