#pragma once
// The text pack: every text the game shows, as numbered byte strings in one entry of the pack
// named by the string constant sc::kTextPack (format in tools/formats/TextPack.h). One entry is loaded at a time, all of
// its texts are decoded into Strings at once, and the raw bytes dropped, so `getString` during
// play is an array access without allocation.
//
// A damaged entry (a negative or oversized count, end offsets out of order, or text bytes that
// do not match the entry) is refused with a log line: the table stays empty and every text
// reads as null, which callers expect of an absent text. An id outside the table reads as null.

#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

struct TextPack {
    // C of the loaded table; 0 when none is loaded.
    static inline tolv::Static<int32_t> textCount;
    // e[0..C]; null once the texts are cached or freed.
    static inline tolv::Static<IntArray*> textOffsets;
    // The text bytes; null once cached or freed.
    static inline tolv::Static<ByteArray*> textData;
    // String[C], the decoded texts (null for absent ones); null until cached.
    static inline tolv::Static<ObjectArray*> textCache;
    // The encoding of the texts (the string constant sc::kTextEncoding); the game's static initialiser sets it.
    static inline tolv::Static<String*> textEncoding;

    // Reads one text table from the stream into the raw tables; returns the bytes consumed,
    // 4 x (C + 1) + e[C], or 0 when the table was refused.
    static int32_t loadTextPack(java_io_InputStream* in);
    // Decodes every text into textCache and drops the raw tables; asks for a collection.
    static void cacheAllStrings();
    // The text with that number, or null when it is absent or outside the table.
    static String* getString(int32_t id);
    // Forgets the loaded table.
    static void freeTextPack();
    // Frees the table, then loads entry `entry` of the text pack (sc::kTextPack), closes the
    // pack and caches every text.
    static void loadTextPackEntry(int32_t entry);
    static void loadTextPackEntry(int32_t entry, int32_t ignored);
    // The same for any pack.
    static void loadTextPackFrom(String* pack, int32_t entry);
    // UTF-8 of one to three bytes per character; anything else makes the whole result the
    // empty text (sc::kEmptyText). A range outside b raises ArrayIndexOutOfBoundsException.
    static String* utf8ToString(ByteArray* b, int32_t off, int32_t len);
};
