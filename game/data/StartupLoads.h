#pragma once
// What the game loads once at boot (the start-up tables, the random generator, the texts of the
// loading hints) and the single-sound loader of the front-end and race load sequences.
//
// The start-up pack's entry 0 is the quarter-wave cosine table and entry 1 the square-root
// table, each a serialised int[]. A table that is missing or not an int[] of the length the
// fixed-point maths indexes is refused with IOException and one line (PackReader::logRefusal)
// naming the pack, the entry and the length found, so the boot stops visibly instead of
// computing with a wrong table. There is no stand-in: a computed table would be neutral only if
// it matched the archive's bit for bit, and every position, turn and projection of the game is
// computed from these tables.
//
// A sound pack, or a sound entry, that cannot be read leaves its exception (with the pack
// reader's refusal line) pending for the load step that asked, as a damaged table does: the
// frame driver stops the game on it with that line. An entry that is read goes to its sound slot
// as stored; its player judges the bytes when it is made.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <string>

class String;

struct StartupLoads {
    // Entries of the cosine and square-root tables, and the least lengths the maths reads.
    static constexpr int32_t kCosEntry = 0;
    static constexpr int32_t kSqrtEntry = 1;
    static constexpr int32_t kMinCosLength = 513;
    static constexpr int32_t kSqrtLength = 256;

    // Reads both tables from the start-up pack (then closes it); unless an exception is pending,
    // seeds Util::random from the clock and builds the arctangent table. The arguments are not used.
    static void loadStartup(int32_t, int32_t, int32_t);
    static void loadStartup() { loadStartup(0, -1, -1); }
    // The tables from the named pack; an entry below 0 leaves its table null.
    static void loadMathTables(String* packName, int32_t cosEntry, int32_t sqrtEntry);
    // With sound enabled and soundId >= 0: opens the sound pack (nothing when it is the open
    // one) and hands entry soundId with its format byte to the sound slots. Leaves the pack open.
    static void loadSound(int32_t soundId);
    // The same from the named pack (the flag is not read): with sound enabled and soundId >= 0,
    // entry soundId of pack goes to sound slot soundId. Leaves the pack open.
    static void loadSoundEntry(String* pack, int32_t soundId, bool);
    // The front-end text table (entry 1 of the text pack) and the texts of the loading hints.
    // Exceptions are caught, their stack trace printed; the hints not yet looked up stay null.
    static void loadTextTable();
};
