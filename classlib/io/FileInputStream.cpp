/*
 * Implements the host-file input stream. open takes a descriptor from wince::openFolderFile inside
 * blockingIo and records the file size once. Reads go through a malloc'd 8 KiB window described by
 * m_bufferStart and m_bufferLength. fill loads that window with pread at m_position, so the
 * descriptor's own offset is never used and skip, mark and reset only move m_position. buffered()
 * tells whether the window covers the position; after a position moves outside it, the next read
 * refills. close frees the buffer and the descriptor, and release also frees the path copy.
 */
#include "classlib/io/FileInputStream.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"
#include "wince/FolderFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Shares class id 21 with InputStream and, like it, holds no managed references, so the class
// record's (empty) reference map fits both; it is not bound to the id.

FileInputStream* FileInputStream::open(const std::string& folder, const std::string& relative)
{
    wince::FolderFile file = tolv::blockingIo([&] { return wince::openFolderFile(folder, relative, wince::FolderFileMode::Read); });
    std::string path = ProductPaths::HostLocation { folder, relative }.path();
    if (!file.ok()) {
        // A missing file is an ordinary answer (resource lookups probe for loose files).
        if (file.error != ENOENT)
            tolv::log("%s: cannot open for reading (%s)", tolv::shownText(path).c_str(), file.why().c_str());
        return nullptr;
    }
    // If no object can be made, the descriptor is closed so it is not left open with no owner.
    auto* stream = tolv::allocObject<FileInputStream>(kClassId);
    if (!stream) {
        ::close(file.fd);
        return nullptr;
    }
    stream->m_fd = file.fd;
    stream->m_open = true;
    stream->m_size = file.info.st_size;
    // A heap copy of the path for log lines, deleted in release.
    stream->m_pathForLog = new std::string(path);
    return stream;
}

FileInputStream* FileInputStream::open(const std::string& hostPath)
{
    // "/a/b" splits into "/a" and "b", "/x" into "/" and "x", and "x" into "." and "x".
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return open(".", hostPath);
    return open(slash == 0 ? std::string("/") : hostPath.substr(0, slash), hostPath.substr(slash + 1));
}

void FileInputStream::release()
{
    close();
    delete m_pathForLog;
    m_pathForLog = nullptr;
}

FileInputStream::Fill FileInputStream::fill()
{
    // The buffer is allocated on the first fill, not at open.
    if (!m_buffer) {
        m_buffer = static_cast<uint8_t*>(std::malloc(kBufferSize));
        if (!m_buffer) {
            tolv::log("%s: no memory for a read buffer", m_pathForLog ? m_pathForLog->c_str() : "file");
            tolv::raiseNew(tolv::exc::IOException);
            return Fill::Error;
        }
    }
    int fd = m_fd;
    uint8_t* buffer = m_buffer;
    int64_t at = m_position;
    int error = 0;
    ssize_t n = tolv::blockingIo([&] {
        ssize_t got;
        do {
            // pread is retried on EINTR and reads at the stream's own position, whatever the
            // descriptor's offset is.
            got = pread(fd, buffer, kBufferSize, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        error = got < 0 ? errno : 0;
        return got;
    });
    if (n < 0) {
        tolv::log("%s: read error at byte %lld (%s)", m_pathForLog ? m_pathForLog->c_str() : "file", static_cast<long long>(at),
            std::strerror(error));
        tolv::raiseNew(tolv::exc::IOException);
        return Fill::Error;
    }
    // The window now starts at the position. A read of 0 bytes leaves it empty and reports End.
    m_bufferStart = at;
    m_bufferLength = static_cast<int32_t>(n);
    return n > 0 ? Fill::Data : Fill::End;
}

int32_t FileInputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    // Asked for nothing, whatever the array and the offset: nothing is touched.
    if (len < 1)
        return 0;
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    if (!tolv::checkStreamRange(b, off, len))
        return -1;
    if (!m_open)
        return -1;
    // Copies from the window and refills when it runs out. For example, with len 10000 at position
    // 0 of a 9000-byte file: fill loads 8192 bytes, which are copied; fill at 8192 loads 808,
    // which are copied; the next fill gets 0 and reports End, and 9000 is returned.
    int32_t total = 0;
    while (total < len) {
        if (!buffered()) {
            Fill filled = fill();
            if (filled == Fill::Error)
                return -1;
            if (filled == Fill::End)
                break;
        }
        // This is positive here: either buffered() held, or fill just gave Data with the window
        // starting at the position.
        int64_t inBuffer = m_bufferStart + m_bufferLength - m_position;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(inBuffer, len - total));
        // The array body is looked up after the fill: it may have moved while this thread was
        // parked in the host call.
        std::memcpy(b->elements() + off + total, m_buffer + (m_position - m_bufferStart), static_cast<size_t>(n));
        total += n;
        m_position += n;
    }
    // A fill error returns -1 with IOException pending, even when earlier passes copied bytes.
    return total > 0 ? total : -1;
}

int32_t FileInputStream::read()
{
    if (!m_open)
        return -1;
    // At or past the end of the file, fill gives End and the result is -1.
    if (!buffered() && fill() != Fill::Data)
        return -1;
    uint8_t value = m_buffer[m_position - m_bufferStart];
    ++m_position;
    return value;
}

int64_t FileInputStream::skip(int64_t n)
{
    // Nothing to skip: the count comes back as it was given and the position stays.
    if (n <= 0)
        return n;
    int64_t target;
    // Overflow stops at INT64_MAX. For example, at position 10 with n = INT64_MAX, the target is
    // INT64_MAX and INT64_MAX - 10 is returned.
    if (__builtin_add_overflow(m_position, n, &target))
        target = INT64_MAX;
    int64_t moved = target - m_position;
    m_position = target;
    return moved;
}

int32_t FileInputStream::available()
{
    // A position past the size after skip gives 0, and files above 2 GiB report INT32_MAX.
    int64_t left = m_size - m_position;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

void FileInputStream::close()
{
    if (m_open) {
        ::close(m_fd);
        m_open = false;
        m_fd = -1;
    }
    // The buffer is freed even on a second close, and the window is emptied so buffered() is
    // false.
    std::free(m_buffer);
    m_buffer = nullptr;
    m_bufferLength = 0;
}

void FileInputStream::mark(int32_t)
{
    // readlimit plays no part: since pread rereads the file, reset can return to the mark from any
    // distance.
    m_saved = m_position;
}

void FileInputStream::reset()
{
    m_position = m_saved;
}

bool FileInputStream::markSupported()
{
    return true;
}
