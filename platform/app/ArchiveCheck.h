#pragma once
// Before anything starts: the data folder must exist and hold a resource archive whose index
// names at least one entry. Without that nothing of the program could
// load, so the start stops with a message that says what is missing.

#include <string>

// True when the data folder can serve the program; otherwise reports why (reportStartupFailure)
// and gives false.
bool checkDataFolder();

// The number of index records of the archive at `path` that can be read whole; -1 when the
// file cannot be read.
int countUsableArchiveEntries(const std::string& path);
