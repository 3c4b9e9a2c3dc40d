#pragma once
// The resource pack reader. All game data comes in resource packs: archive resources that hold a
// numbered list of entries, a large pack split over a base file and sub-pack files (format in
// tools/formats/PackWriter.h). One pack is current at a time, held in the statics below, and its file is
// only ever read forward: moving back reopens the file and reads forward from its start. A
// loader opens a pack by name, seeks an entry, reads it and closes the pack. Game thread only.
//
// Reads never leave the data:
//   - packOpen refuses, with IOException and a log line and leaving no pack current, only a
//     header that has no offset table to read: no file, a file count below 1, a header or offset
//     table that runs past the file, or a base file whose entries end before they start by more
//     than one (a table of fewer than 0 offsets). First entries may repeat, descend or be
//     negative, and the last file may start past the entry count: the seek takes the last file
//     that starts at or below the entry, so it never picks a file with no entries, and every
//     file it picks has the entry in its table. The offsets are kept as read; an entry is checked
//     when it is sought: one whose offsets are 2 GiB or more is refused with IOException, one
//     whose format byte lies at or past the end of the file with EOFException, one that ends
//     before it starts reads as an entry whose end is met at once (packReadEntry refuses it: its
//     size is below 0). An entry may start inside the header. packReadEntry reads an entry that
//     runs past the end of the file's size as far as the file goes and leaves the rest of its
//     buffer 0, as a whole read of it gives (a stream that ends before the size it told, an
//     archive cut short, still raises EOFException);
//   - a missing pack or sub-pack file, and an entry number the pack does not have, raise
//     IOException with a log line;
//   - once an entry is sought, reads stop at its end: reading past it raises EOFException, so an
//     entry that is shorter than its loader expects is noticed instead of running into the next
//     entry's bytes. Reading past the end of the file through packReadByte and packRead
//     raises EOFException too; packReadEntryByte, for the loaders that read an entry byte by byte
//     as far as it says it goes, gives -1 for each byte of the entry behind the end of its file;
//   - `packPos` counts the bytes really taken from the file, so it stays the file's position.
// Exceptions stay pending for the caller, as every pack read leaves them.

#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

class Object;

struct PackReader {
    // Resource name of the current pack; stays set after packClose.
    static inline tolv::Static<String*> packName;
    // Stream of the current file of the pack; null when closed.
    static inline tolv::Static<java_io_InputStream*> packStream;
    // Bytes taken from the current file through the reader; 0 when closed.
    static inline tolv::Static<int32_t> packPos;
    // E, the entries of all files of the pack.
    static inline tolv::Static<int32_t> packEntryCount;
    // S, the number of files.
    static inline tolv::Static<int16_t> packSubPackCount;
    // F, the first entry of each file.
    static inline tolv::Static<ShortArray*> packFirstEntry;
    // Index of the current file, 0 = the base file.
    static inline tolv::Static<int32_t> packSubPack;
    // The current file's n + 1 offsets.
    static inline tolv::Static<IntArray*> packOffsets;
    // Format byte (0..255) of the entry last sought.
    static inline tolv::Static<int32_t> packEntryFormat;
    // The latest line that refused data of a pack (a damaged header or offset table, a missing
    // file, an entry that is not there or is damaged), as logged; null until one is refused. A
    // stop of the game for damaged data shows it on screen; whoever stops clears it first.
    static inline tolv::Static<String*> lastRefusal;
    static void forgetRefusal() { lastRefusal = nullptr; }
    // Scratch for skipping forward, made on first use and kept.
    static inline tolv::Static<ByteArray*> packSkipBuffer;
    // Where the entry last sought ends in the current file; -1 while reads are bounded only by
    // the end of the file (the header, the offsets, a raw packSeek).
    static inline tolv::Static<int32_t> packEntryEnd;
    // The entry last sought, for log lines.
    static inline tolv::Static<int32_t> packEntryNumber;
    // Size of the current file; -1 when the stream cannot tell.
    static inline tolv::Static<int32_t> packFileSize;
    // Bytes of the entry last sought that packReadEntryByte gave from behind the end of its file;
    // they count toward the entry's end but are not in the file, so packPos does not count them.
    static inline tolv::Static<int32_t> packPastFile;
    // Where reads of the entry last sought stop: its end, or the file's end when that comes
    // first; -1 while no entry bounds the reads.
    static int32_t entryReadEnd()
    {
        const int32_t end = packEntryEnd;
        const int32_t file = packFileSize;
        return end >= 0 && file >= 0 && file < end ? file : end;
    }

    // What a borrower of the reader puts back afterwards: the current pack's name and stream,
    // the position, the entry's end, the file's size and the entry's bytes read behind it.
    struct Place {
        String* name;
        java_io_InputStream* stream;
        int32_t pos, entryEnd, fileSize, pastFile;
    };
    static Place currentPlace();
    static void returnToPlace(const Place& place);
    // Makes `in` (the resource `name`) the current file at its start, read to its end: no entry,
    // no known size.
    static void readWholeStream(String* name, java_io_InputStream* in);

    // An entry read whole is at most this large when the file's size is unknown.
    static constexpr int32_t kMaxEntryBytes = 16 << 20;

    // Class.getResourceAsStream(name), or null.
    static java_io_InputStream* openResource(String* name);
    // The same; the first argument is not read.
    static java_io_InputStream* openResource(Object*, String* name);

    // Makes the named pack current: nothing when it already is (even if closed since: the next
    // seek reopens it); otherwise closes the current one, opens the base file and reads its
    // header and offsets.
    static void packOpen(String* name);
    // packOpen of the pack whose name is string constant `nameConstant` (tolv::sc::k...Pack).
    static void packOpenNamed(int32_t nameConstant);
    // Closes the current file and asks for a collection. Name, header and offsets stay.
    static void packClose();
    // Reads the offset table of the current file at the current position.
    static void packReadOffsets();
    // Positions the reader on an entry, switching or reopening files as needed. Returns the
    // payload size (size - 1) with `packEntryFormat` set, or 0 for an empty entry (the format
    // byte keeps its value). 0 with an exception pending when the entry cannot be reached.
    static int32_t packSeekEntry(int32_t entry);
    // Second names of packOpen and packSeekEntry.
    static void openPack(String* name);
    static int32_t seekEntry(int32_t entry);
    // A new byte[] with the entry's payload; null with an exception pending on failure.
    static ByteArray* packReadEntry(int32_t entry);
    // The serialised array that fills the entry's payload (SerialisedArrays.h); null on failure.
    static Object* packReadArrayEntry(int32_t entry);
    // Positions the current file at an absolute offset: forward by skipping, backward by
    // reopening the file and skipping from its start.
    static void packSeek(int32_t offset);
    // Takes n bytes and drops them, through the 256-byte scratch buffer; nothing for n <= 0.
    static void packSkip(int32_t n);
    // The next byte, 0..255. At the end of the entry or the file: -1 with EOFException pending;
    // an exception of the stream: 0 with it pending.
    static int32_t packReadByte();
    // Fills buf[off .. off + len) from the current file; returns the bytes stored. Stops at the
    // end of the entry or the file with EOFException pending.
    static int32_t packRead(ByteArray* buf, int32_t off, int32_t len);
    // The next byte of the entry last sought, as packReadByte gives it, except where the entry
    // runs past the end of its file: each of its bytes behind that end gives -1 with nothing
    // pending, as a byte read of an ended stream does (0xFF once masked), and the first of them
    // logs one line. Past the entry's own end: -1 with EOFException pending, as packReadByte.
    static int32_t packReadEntryByte();
    // Two and four packReadByte bytes, the first lowest; 0 with an exception pending.
    static int32_t packReadU16LE();
    static int32_t packReadS32LE();

    // Logs one line that refuses data and keeps it as `lastRefusal`. Loaders that find an entry
    // damaged say so through this, naming the pack, the entry and what is wrong.
    static void logRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Closes a stream, dropping an exception from close; an exception pending before stays.
    static void closeQuietly(java_io_InputStream* in);

private:
    // Forgets the pack entirely: no pack is current afterwards.
    static void resetPack();
    static bool openSubPackFile(int32_t index);
    static void reopenCurrentFile();
};
