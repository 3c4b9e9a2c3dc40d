#pragma once
// Loads the string-constant pool from the resource "/constants.bin": a big-endian s32 count,
// then count strings as DataInputStream.readUTF reads them. Constant i is string i; every pooled
// String is marked uncollectable, so it lives until the final collection.

class StringConstantLoader {
public:
    // Installs load() as the statics block's pool loader.
    static void install();
    // Fills the pool. False, with a log line ("constants.bin: missing", or "constants.bin: read n
    // of m strings"), when the resource is absent or shorter than its count: start-up stops
    // then. The stream is closed either way.
    static bool load();
};
