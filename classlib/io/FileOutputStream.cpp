/*
 * Implements host-file output. open gets a descriptor from openFolderFile in Rewrite mode, and
 * adopt wraps it, taking ownership. Every write ends in writeBytes, which loops ::write inside
 * blockingIo until every byte is written, retrying on EINTR, and raises IOException on failure.
 * close clears the stream's state before closing, so a second close does nothing, and it reports
 * close errors. release, which the collector runs, closes the descriptor without raising.
 */
#include "classlib/io/FileOutputStream.h"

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

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

// Shares class id 23 with OutputStream and holds no managed references, like it.

FileOutputStream* FileOutputStream::open(const std::string& folder, const std::string& relative)
{
    wince::FolderFile file = tolv::blockingIo([&] { return wince::openFolderFile(folder, relative, wince::FolderFileMode::Rewrite); });
    std::string path = ProductPaths::HostLocation { folder, relative }.path();
    if (!file.ok()) {
        // Every open failure is logged here, a missing folder or file included.
        tolv::log("%s: cannot open for writing (%s)", tolv::shownText(path).c_str(), file.why().c_str());
        return nullptr;
    }
    return adopt(file.fd, path);
}

FileOutputStream* FileOutputStream::open(const std::string& hostPath)
{
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return open(".", hostPath);
    return open(slash == 0 ? std::string("/") : hostPath.substr(0, slash), hostPath.substr(slash + 1));
}

FileOutputStream* FileOutputStream::adopt(int fd, const std::string& pathForLog)
{
    auto* stream = tolv::allocObject<FileOutputStream>(kClassId);
    // If no object can be made, the adopted descriptor is closed so it is not left open with no
    // owner.
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    stream->m_fd = fd;
    stream->m_open = true;
    stream->m_pathForLog = new std::string(pathForLog);
    return stream;
}

void FileOutputStream::release()
{
    if (m_open)
        ::close(m_fd);
    m_open = false;
    m_fd = -1;
    delete m_pathForLog;
    m_pathForLog = nullptr;
}

void FileOutputStream::close()
{
    if (!m_open)
        return;
    // State is cleared before the host call, so the stream counts as closed even when close fails,
    // and a repeat close returns at once.
    int fd = m_fd;
    m_open = false;
    m_fd = -1;
    int error = 0;
    int result = tolv::blockingIo([&] {
        int closed = ::close(fd);
        error = closed != 0 ? errno : 0;
        return closed;
    });
    // EINTR leaves the descriptor closed on Linux; anything else means lost data.
    if (result != 0 && error != EINTR) {
        tolv::log("%s: close failed (%s)", m_pathForLog ? m_pathForLog->c_str() : "file", std::strerror(error));
        tolv::raiseNew(tolv::exc::IOException);
    }
}

void FileOutputStream::flush()
{
}

void FileOutputStream::writeBytes(const uint8_t* data, size_t size)
{
    // A write after close raises IOException instead of reaching a stale descriptor number.
    if (!m_open) {
        tolv::log("%s: write after close", m_pathForLog ? m_pathForLog->c_str() : "file");
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    int fd = m_fd;
    int error = 0;
    bool written = tolv::blockingIo([&] {
        size_t done = 0;
        // Handles short writes: with 10 bytes, a write of 4 is followed by one of the remaining 6.
        while (done < size) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes counts as a failure, reported as EIO, so the loop cannot spin.
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    });
    if (!written) {
        tolv::log("%s: write failed (%s)", m_pathForLog ? m_pathForLog->c_str() : "file", std::strerror(error));
        tolv::raiseNew(tolv::exc::IOException);
    }
}

void FileOutputStream::write(int32_t b)
{
    // Only the low 8 bits are kept: 0x1FF is written as FF.
    uint8_t byte = static_cast<uint8_t>(b);
    writeBytes(&byte, 1);
}

void FileOutputStream::write(ByteArray* b, int32_t off, int32_t len)
{
    // No bytes is a write of nothing wherever it points; a negative count would read past the
    // array, and is refused with the other ranges outside it.
    if (b && len == 0)
        return;
    if (!tolv::checkStreamRange(b, off, len))
        return;
    // Copied out first: the array body may move while this thread is parked in the host call.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(b->elements()) + off,
        reinterpret_cast<const uint8_t*>(b->elements()) + off + len);
    writeBytes(bytes.data(), bytes.size());
}
