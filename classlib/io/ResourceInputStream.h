#pragma once
// javax.microedition.io.ResourceInputStream: the resource archive "data.bar" and the stream over
// one of its entries.
//
// The archive starts with a big-endian index: s16 count, then count records of (u16 L, L bytes
// of modified UTF-8 name, s32 offset, s32 size); each entry's bytes lie at its offset. The index
// is read once, at the first lookup, into the four statics below. Every record is kept as read:
// an entry's bytes are read where its offset says, so one that starts inside the index reads
// the index's bytes, one that runs past the end of the file ends where the file does (below),
// one with a negative offset reads from the start of the file (a file stream's skip does not
// move backwards) and one with a negative size is empty. The tables are as long as the count; a
// damaged index keeps the records read before the damage, and the rest of the tables stays null
// and 0. An index that cannot be read whole leaves its file open until the collector releases it.
//
// Each stream opens the archive afresh, so two entries never share a position. An archive cut
// short under an entry ends the entry with a log line and EOFException.

#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"


class String;
class javax_microedition_io_File;

class javax_microedition_io_ResourceInputStream : public java_io_InputStream {
public:
    static constexpr int32_t kClassId = 80;

    // The archive file; set before the index is read, so a failed load is never retried.
    static tolv::Static<javax_microedition_io_File*> archiveFile;
    static tolv::Static<ObjectArray*> entryNames;
    static tolv::Static<IntArray*> entryOffsets;
    static tolv::Static<IntArray*> entrySizes;

    // A new String of the archive's path: the data folder + "/data.bar".
    static String* archivePath();
    static void loadArchiveIndex();
    // A new stream over the named entry, or null. One leading '/' is dropped; names match with
    // equal length, ASCII letters without regard to case; the first match wins.
    static javax_microedition_io_ResourceInputStream* openArchiveEntry(String* name);

    static javax_microedition_io_ResourceInputStream* create(java_io_InputStream* in, int32_t size);

    using java_io_InputStream::read;
    // At the end of the entry: EOFException, never -1.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    // -1 at the end of the entry.
    int32_t read() override;
    // Clipped to the entry; n <= 0 skips nothing.
    int64_t skip(int64_t n) override;
    int32_t available() override;
    void close() override;
    // Passed to the archive stream; the entry position is saved and restored with it.
    void mark(int32_t readlimit) override;
    void reset() override;
    bool markSupported() override;

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_io_ResourceInputStream>(&javax_microedition_io_ResourceInputStream::in); }

    java_io_InputStream* in;
    int32_t size;
    int32_t pos;
    int32_t markedPos;

private:
    // The archive ended inside the entry: log it, and leave the entry used up.
    void endTruncated();
};
