#pragma once
// Start-up messages the user must see: written to the log and, as "quellmark: ...", to the
// standard error stream, since the log may be a file nobody looks at. Control characters in a
// message (data from the archive or a path can hold escape sequences) are shown escaped, and a
// message is cut at 1,023 characters, so each message puts its reason before the data it quotes
// and quotes data through tolv::shownText, which keeps it short.

// A start that cannot go on.
void reportStartupFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A start that ends as it should but not as the user may expect (another instance runs).
void reportStartupNote(const char* format, ...) __attribute__((format(printf, 1, 2)));
