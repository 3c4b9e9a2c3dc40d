#pragma once
// The text pack: every text the game shows, as numbered byte strings in one entry of the pack
// named by the string constant sc::kTextPack (format in tools/formats/TextPack.h). One entry is loaded at a time, all of
// its texts are decoded into Strings at once, and the raw bytes dropped, so `getString` during
// play is an array access without allocation.
//
// Nothing checks the numbers of an entry against each other. Only what would reach outside the
// data is set aside: a count whose offsets the entry cannot hold (or a stream that fails) refuses
// the table with one log line naming the entry, and it stays empty; text bytes are taken only as
// far as the entry holds them, and a text whose range does not lie in them (offsets out of order,
// or past the bytes) reads as the empty text, with one log line for the table. Bytes after the
// last text are not read. A table of the text pack with fewer texts than the game shows from it
// (TextsShown.h) is kept with one log line. `getString` never gives null: an absent text, an id
// outside the table and every text of a refused table read as the empty text (sc::kEmptyText).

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
    // String[C], the decoded texts (the empty text for absent ones); null until cached.
    static inline tolv::Static<ObjectArray*> textCache;
    // The encoding of the texts (the string constant sc::kTextEncoding); the game's static initialiser sets it.
    static inline tolv::Static<String*> textEncoding;
    // Takes the encoding from the string constants.
    static void initTextEncoding();
    // The empty text, made once, for a pool that lacks the constant sc::kEmptyText.
    static inline tolv::Static<String*> fallbackEmptyText;

    // Reads one text table from the stream into the raw tables; returns the bytes consumed,
    // 4 x (C + 1) + e[C] (e[C] as far as the data holds it), or 0 when the table was refused.
    static int32_t loadTextPack(java_io_InputStream* in);
    // Whether text `id` of the raw tables lies in the text bytes (start <= end, both inside).
    static bool textLiesInData(int32_t id);
    // Decodes every text into textCache and drops the raw tables; asks for a collection.
    static void cacheAllStrings();
    // The text with that number; the empty text when it is absent or outside the table.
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
