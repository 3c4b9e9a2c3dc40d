#pragma once
// The string table: the media-type names the sound queue hands to the media Manager, chosen by a
// sound's format byte. A resource of its own (named by the string constant sc::kMediaTypeTable, format in
// tools/formats/TextPack.h), read once at start-up with the pack reader's byte functions and kept for
// the whole run.
//
// A missing or damaged table leaves an empty one (N = 0) with a log line, so every lookup falls
// back to the empty text and the sound plays silently instead of the start-up failing.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

struct StringTable {
    // byte[N][]; null until read.
    static inline tolv::Static<ObjectArray*> packStrings;
    static void dropPackStrings() { packStrings = nullptr; }

    // Reads the table once; does nothing once it is read, whatever the name. Borrows the pack
    // reader's stream and gives it back, with its position, when done.
    static void loadStringTable(String* name);
    // String i of the table in the text encoding (string constant 72); the empty text (string
    // constant 26) for an index outside the table or before it is read.
    static String* getResourceString(int32_t i);
};
