#include "classlib/io/File.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/FileInputStream.h"
#include "classlib/io/FileOutputStream.h"
#include "classlib/io/ProductPaths.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TOLV_REGISTER_CLASS(javax_microedition_io_File, 76);

javax_microedition_io_File* javax_microedition_io_File::create(String* name)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    std::u16string text = ProductPaths::filePath(name->toU16String());
    auto* file = tolv::allocObject<javax_microedition_io_File>();
    if (!file)
        return nullptr;
    String* lowered = String::create(text);
    if (!lowered)
        return nullptr;
    file->path = lowered;
    return file;
}

std::optional<std::string> javax_microedition_io_File::hostPathFor(bool write)
{
    if (!tolv::nullCheck(path))
        return std::nullopt;
    std::u16string text = path->toU16String();
    auto host = ProductPaths::hostPath(text, write ? ProductPaths::Access::Write : ProductPaths::Access::Read);
    if (!host)
        tolv::log("File: %s refused: it is not a name below the %s", path->toUtf8().c_str(), write ? "save folder" : "data or save folder");
    return host;
}

ObjectArray* javax_microedition_io_File::list(String*, String*)
{
    return ObjectArray::create(String::kClassId, 0);
}

java_io_InputStream* javax_microedition_io_File::openInputStream()
{
    auto host = hostPathFor(false);
    if (!host)
        return nullptr;
    return FileInputStream::open(*host);
}

java_io_OutputStream* javax_microedition_io_File::openOutputStream()
{
    auto host = hostPathFor(true);
    if (!host || !ProductPaths::ensureSaveFolder())
        return nullptr;
    return FileOutputStream::open(*host);
}

bool javax_microedition_io_File::exists()
{
    auto host = hostPathFor(false);
    if (!host)
        return false;
    return tolv::blockingIo([&] {
        struct stat info;
        return stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode);
    });
}

bool javax_microedition_io_File::create()
{
    auto host = hostPathFor(true);
    if (!host || !ProductPaths::ensureSaveFolder())
        return false;
    int error = 0;
    bool made = tolv::blockingIo([&] {
        int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return false;
        }
        if (::close(fd) != 0 && errno != EINTR) {
            error = errno;
            return false;
        }
        return true;
    });
    if (!made)
        tolv::log("%s: cannot create (%s)", host->c_str(), std::strerror(error));
    return made;
}

int32_t javax_microedition_io_File::fileSize()
{
    auto host = hostPathFor(false);
    if (!host)
        return -1;
    int64_t size = tolv::blockingIo([&] {
        struct stat info;
        if (stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return int64_t(-1);
        return static_cast<int64_t>(info.st_size);
    });
    return size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

ByteArray* javax_microedition_io_File::readAll(java_io_InputStream* stream)
{
    if (!stream)
        return nullptr;
    java_io_ByteArrayOutputStream* collected = java_io_ByteArrayOutputStream::create();
    ByteArray* chunk = ByteArray::create(kReadChunk);
    if (!collected || !chunk || !chunk->data)
        return nullptr;
    while (true) {
        int32_t left = stream->available();
        if (tolv::exceptionPending())
            return nullptr;
        if (left <= 0)
            break;
        int32_t n = stream->read(chunk);
        if (tolv::exceptionPending())
            return nullptr;
        if (n <= 0) {
            tolv::log("readAll: the stream ended %d bytes early", left);
            tolv::raiseNew(tolv::exc::EOFException);
            return nullptr;
        }
        collected->write(chunk, 0, n);
        if (tolv::exceptionPending())
            return nullptr;
    }
    return collected->toByteArray();
}

ByteArray* javax_microedition_io_File::readAllBytes()
{
    java_io_InputStream* stream = openInputStream();
    if (!stream)
        return nullptr;
    ByteArray* bytes = readAll(stream);
    stream->close();
    return bytes;
}
