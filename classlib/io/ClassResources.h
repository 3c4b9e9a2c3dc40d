#pragma once
// Class.getResourceAsStream: every resource the program reads comes through here.

#include <string_view>

class String;
class java_io_InputStream;

class ClassResources {
public:
    // A name ending in ".bar" that names a regular file in the data folder is read from that
    // file (one leading '/' dropped, lower-cased as File does); such a name must stay inside the
    // folder: "..", "." and empty parts, '\\' and absolute names are refused with a log line.
    // A link, a FIFO, a folder or a device of that name is refused with a log line, never
    // followed or opened. Every other name, and a ".bar" name without a regular file, is the
    // archive entry of that name.
    // Null when neither exists.
    static java_io_InputStream* getResourceAsStream(String* name);
    static java_io_InputStream* getResourceAsStream(std::u16string_view name);
};
