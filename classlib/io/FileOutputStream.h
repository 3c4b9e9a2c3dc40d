#pragma once
// The output stream over a host file (class id 23 with a method table of its own). Writes go
// straight to the file, unbuffered; every failed write or close raises IOException, so a full
// disk is never reported as success.

#include "classlib/io/OutputStream.h"

#include <string>

class FileOutputStream final : public java_io_OutputStream {
public:
    // Creates or empties the regular file `relative` below `folder` (wince::openFolderFile: no
    // link followed, nothing but a regular file with no other name); null, with a log line,
    // when that fails.
    static FileOutputStream* open(const std::string& folder, const std::string& relative);
    // The same for a full path: the folder is everything before its last '/'.
    static FileOutputStream* open(const std::string& hostPath);
    // A stream that writes to an open descriptor and owns it from now on; pathForLog names it
    // in log lines. Null (the descriptor closed) when no object can be made.
    static FileOutputStream* adopt(int fd, const std::string& pathForLog);

    // Closes the descriptor without raising (the collector runs it).
    void release() override;

    void close() override;
    // Nothing is buffered here, so there is nothing to flush.
    void flush() override;
    using java_io_OutputStream::write;
    // The low 8 bits of b, as one byte.
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;

private:
    void writeBytes(const uint8_t* data, size_t size);

    bool m_open = false;
    int m_fd = -1;
    std::string* m_pathForLog = nullptr;
};
