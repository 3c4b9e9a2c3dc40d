#pragma once
// Start-up failures the user must see: written to the log and, as "quellmark: ...", to the
// standard error stream, since the log may be a file nobody looks at.

void reportStartupFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
