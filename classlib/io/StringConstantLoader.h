#pragma once
// Loads the string-constant pool from the resource "/constants.bin": a big-endian s32 count,
// then count strings as DataInputStream.readUTF reads them. Constant i is string i; every pooled
// String is marked uncollectable, so it lives until the final collection.
//
// A pool the game cannot run on is refused before its strings are read: one with fewer strings
// than the game indexes (tolv::sc::kMinimumPoolSize), since the game would later meet null texts,
// and one whose count the bytes after it cannot hold (each string takes at least its two length
// bytes), before a pool of that size is allocated. The resource's size bounds everything else, so
// a pool of any size that holds its count loads; strings the movable heap cannot take go to the C
// library's memory, as every String body does.

#include <cstdint>
#include <string>

class StringConstantLoader {
public:
    // Installs load() as the statics block's pool loader.
    static void install();
    // Fills the pool. False, with a log line ("constants.bin: missing", "constants.bin holds n
    // strings; ..." or "constants.bin: read n of m strings"), when the resource is absent,
    // refused or shorter than its count: start-up stops then. The stream is closed either way.
    static bool load();
    // Why the last load() failed, as its log line said; empty after a load that succeeded.
    static std::string failure();
};
