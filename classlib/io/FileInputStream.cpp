#include "classlib/io/FileInputStream.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Shares class id 21 with InputStream and, like it, holds no managed references, so the class
// record's (empty) reference map fits both; it is not bound to the id.

namespace {

struct Opened {
    int fd = -1;
    int64_t size = 0;
    int error = 0;
};

Opened openRegularFile(const std::string& path)
{
    Opened result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = errno ? errno : EISDIR;
        ::close(fd);
        return result;
    }
    result.fd = fd;
    result.size = info.st_size;
    return result;
}

}

FileInputStream* FileInputStream::open(const std::string& hostPath)
{
    Opened opened = tolv::blockingIo([&] { return openRegularFile(hostPath); });
    if (opened.fd < 0)
        return nullptr;
    auto* stream = tolv::allocObject<FileInputStream>(kClassId);
    if (!stream) {
        ::close(opened.fd);
        return nullptr;
    }
    stream->m_fd = opened.fd;
    stream->m_open = true;
    stream->m_size = opened.size;
    stream->m_pathForLog = new std::string(hostPath);
    return stream;
}

void FileInputStream::release()
{
    close();
    delete m_pathForLog;
    m_pathForLog = nullptr;
}

FileInputStream::Fill FileInputStream::fill()
{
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
    m_bufferStart = at;
    m_bufferLength = static_cast<int32_t>(n);
    return n > 0 ? Fill::Data : Fill::End;
}

int32_t FileInputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    if (!tolv::checkStreamRange(b, off, len))
        return -1;
    if (len < 1)
        return 0;
    if (!m_open)
        return -1;
    int32_t total = 0;
    while (total < len) {
        if (!buffered()) {
            Fill filled = fill();
            if (filled == Fill::Error)
                return -1;
            if (filled == Fill::End)
                break;
        }
        int64_t inBuffer = m_bufferStart + m_bufferLength - m_position;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(inBuffer, len - total));
        // The array body is looked up after the fill: it may have moved while this thread was
        // parked in the host call.
        std::memcpy(b->elements() + off + total, m_buffer + (m_position - m_bufferStart), static_cast<size_t>(n));
        total += n;
        m_position += n;
    }
    return total > 0 ? total : -1;
}

int32_t FileInputStream::read()
{
    if (!m_open)
        return -1;
    if (!buffered() && fill() != Fill::Data)
        return -1;
    uint8_t value = m_buffer[m_position - m_bufferStart];
    ++m_position;
    return value;
}

int64_t FileInputStream::skip(int64_t n)
{
    if (n <= 0)
        return 0;
    int64_t target;
    if (__builtin_add_overflow(m_position, n, &target))
        target = INT64_MAX;
    int64_t moved = target - m_position;
    m_position = target;
    return moved;
}

int32_t FileInputStream::available()
{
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
    std::free(m_buffer);
    m_buffer = nullptr;
    m_bufferLength = 0;
}

void FileInputStream::mark(int32_t)
{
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
