#pragma once
// The input stream over a host file (class id 21 with a method table of its own). Each stream
// owns its descriptor and its position, so two streams over one file never disturb each other.
// Bytes come through a native buffer, so the byte-by-byte readers above it stay cheap.

#include "classlib/io/InputStream.h"

#include <string>

class FileInputStream final : public java_io_InputStream {
public:
    static constexpr int32_t kBufferSize = 8192;

    // The regular file `relative` below `folder` (wince::openFolderFile: no link followed, no
    // wait on a FIFO). Null when it is missing, and, with a log line, when it is refused or
    // cannot be opened. The size is measured once, here.
    static FileInputStream* open(const std::string& folder, const std::string& relative);
    // The same for a full path: the folder is everything before its last '/'.
    static FileInputStream* open(const std::string& hostPath);

    void release() override;

    using java_io_InputStream::read;
    // 0 when len < 1; else up to len bytes, or -1 when none could be read. A read error raises
    // IOException.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read() override;
    // n <= 0: n comes back as it was given and nothing moves. Else the position moves n bytes
    // forward (not clipped at the end of the file; a move past the largest position stops there)
    // and the distance moved, n, is returned.
    int64_t skip(int64_t n) override;
    // Bytes between the position and the size measured at open, never negative.
    int32_t available() override;
    void close() override;
    void mark(int32_t readlimit) override;
    void reset() override;
    bool markSupported() override;

    int64_t position() const { return m_position; }
    int64_t fileSize() const { return m_size; }

private:
    bool buffered() const { return m_position >= m_bufferStart && m_position < m_bufferStart + m_bufferLength; }
    enum class Fill { Data, End, Error };
    // Loads the buffer at the position. An error raises IOException.
    Fill fill();

    bool m_open = false;
    int m_fd = -1;
    int64_t m_position = 0;
    int64_t m_saved = 0;
    int64_t m_size = 0;
    uint8_t* m_buffer = nullptr;
    int64_t m_bufferStart = 0;
    int32_t m_bufferLength = 0;
    std::string* m_pathForLog = nullptr;
};
