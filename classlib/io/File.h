#pragma once
// javax.microedition.io.File: names a file by path. The path keeps the data or save folder as it
// is and lower-cases (ASCII only) what lies below it, as the device's case-blind file system
// did. The natives reach only files below the save folder, or below the data folder for
// reading; any other path, or one with an empty, "." or ".." part, opens nothing. Below the
// folder no symbolic link is followed and only regular files count: a link, a FIFO, a folder or
// a device in place of a file is refused with a log line, never opened or waited on.

#include "classlib/io/ProductPaths.h"
#include "runtime/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class ByteArray;
class ObjectArray;
class String;
class java_io_InputStream;
class java_io_OutputStream;
class java_util_Vector;

class javax_microedition_io_File : public Object {
public:
    static constexpr int32_t kClassId = 76;
    // readAll's chunk.
    static constexpr int32_t kReadChunk = 512;

    // File(name). Null name: logs NullPointer and gives null.
    static javax_microedition_io_File* create(String* name);

    // The folder's entries (listEntries) that start with prefix and end with suffix. The
    // platform lists no folder, so the array is always empty.
    ObjectArray* list(String* prefix, String* suffix);
    // The names of the folder's entries as a new Vector: always empty, since the platform lists
    // no folder.
    java_util_Vector* listEntries();

    // Null when the file cannot be opened for reading.
    java_io_InputStream* openInputStream();
    // Creates or truncates the file below the save folder (making the folder when needed); null
    // when that fails.
    java_io_OutputStream* openOutputStream();
    // Whether a regular file exists at the path.
    bool exists();
    // Creates an empty file or truncates an existing one; true on success.
    bool create();
    // The size in bytes; -1 when the file cannot be measured (missing, or 2 GiB and more).
    int32_t fileSize();

    // Everything the stream still holds, in 512-byte reads while available() is above 0. Null
    // for a null stream. A stream that stops giving bytes before available() reaches 0 raises
    // EOFException (with a log line) and gives null: a short read never passes for the whole.
    static ByteArray* readAll(java_io_InputStream* stream);
    // readAll of the file; null when it cannot be opened.
    ByteArray* readAllBytes();

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_io_File>(&javax_microedition_io_File::path); }

    String* path;

private:
    std::optional<ProductPaths::HostLocation> hostPathFor(bool write);
};
