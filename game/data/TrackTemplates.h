#pragma once
// The element templates of a track entry: numbered lists of short records (the track models),
// which route elements name by the low 11 bits of their type word, and the pruning that drops
// the templates the loaded route never names.
//
// Section layout (big-endian): u16 S slots, u16 B templates, then per template u8 slot g, u16
// record count m, and m records. A record is a type byte t and its data; it becomes a short[]
// with [0] = t:
//
//   t       shorts   data   filled
//   0       4        12     four RGB triples, one per lighting variant; the race's is kept in 1..3
//   1, 3    5        8      1..4 = four s16
//   2       11       20     1..10 = ten s16
//   4       6n + 2   12n    1..6n = s16
//   5       3n + 2   3n     1..3n = u8
//   6, 7    7        8      1, 3, 4, 6 = four s16 (2 and 5 belong to the race)
//   8       5        2      1 = u8 (the new n), 4 = u8
//   9, 10   2        1      1 = u8
//   11      5        8      as 1, and the template is flagged
//   12      2        2      1 = s16 (low 8 bits a track-object sprite id)
//   13      6        10     1..5 = five s16
//   14, 15  10       18     1..9 = nine s16
//   16      8n + 2   16n    1..8n = s16
//   other   -        0      no record: the slot stays null
//
// n, the template's frame count, is 0 at the start of every template and set by each type-8
// record. The last short of a type 4, 5 or 16 record is not filled.
//
// Damage the reader refuses (IOException pending, with a log line): a record count above 32767
// or beyond the bytes left. A template whose slot g is not below S is read past with a log line
// and the rest of the entry loads.

#include <cstdint>

struct TrackTemplates {
    // Reads the section at the current pack position into the template tables (TrackTables.h).
    static void readElementTemplates();
    // A route element names template `id`: recorded in usedElementTemplates on first mention.
    // Nothing when the entry has no templates, or for an id beyond the slots (no template can
    // have it).
    static void recordElementTemplate(int32_t id);
    // Drops the templates the route does not name; marks the sprites of the ones it does.
    static void pruneElementTemplates();
};
