/*
 * Implements File. create stores the path as ProductPaths::filePath rewrites it. Every native gets
 * a host folder and relative name again through hostPathFor, which logs and gives nothing for a
 * path ProductPaths will not place; write access narrows that to the save folder. Size, existence
 * and creation use wince folder-file calls run inside tolv::blockingIo, and opening hands off to
 * FileInputStream or FileOutputStream. readAll collects a stream into a ByteArray, driven by
 * available(), and readAllBytes opens the file, reads it and closes it.
 */
#include "classlib/io/File.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/FileInputStream.h"
#include "classlib/io/FileOutputStream.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "classlib/util/Vector.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "wince/FolderFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

TOLV_REGISTER_CLASS(javax_microedition_io_File, 76);

namespace {

// The file's status without opening it or following a link: a regular file, or nothing. A
// file that is there but refused for what it is gets a log line.
std::optional<int64_t> regularFileSize(const ProductPaths::HostLocation& host)
{
    // The measurement runs inside blockingIo. A missing file gives nullopt without a log line;
    // only a refused one is logged.
    wince::FolderFile file = tolv::blockingIo([&] { return wince::measureFolderFile(host.folder, host.relative); });
    if (file.ok())
        return static_cast<int64_t>(file.info.st_size);
    if (file.refused())
        tolv::log("%s: refused (%s)", tolv::shownText(host.path()).c_str(), file.why().c_str());
    return std::nullopt;
}

}

javax_microedition_io_File* javax_microedition_io_File::create(String* name)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    // The path text is rewritten before the object is allocated. Any allocation failure below
    // gives null.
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

std::optional<ProductPaths::HostLocation> javax_microedition_io_File::hostPathFor(bool write)
{
    if (!tolv::nullCheck(path))
        return std::nullopt;
    std::u16string text = path->toU16String();
    // Write access asks ProductPaths for a place below the save folder only. Read access also
    // allows the data folder.
    auto host = ProductPaths::hostLocation(text, write ? ProductPaths::Access::Write : ProductPaths::Access::Read);
    if (!host)
        tolv::log("File: %s refused: it is not a name below the %s", tolv::shownText(text).c_str(), write ? "save folder" : "data or save folder");
    return host;
}

java_util_Vector* javax_microedition_io_File::listEntries()
{
    return java_util_Vector::create();
}

ObjectArray* javax_microedition_io_File::list(String* prefix, String* suffix)
{
    java_util_Vector* entries = listEntries();
    if (!entries)
        return nullptr;
    // Walks from the last entry to the first so that removeElementAt does not shift entries still
    // to be checked. Null entries are dropped too.
    for (int32_t i = entries->size() - 1; i >= 0; --i) {
        auto* name = static_cast<String*>(entries->elementAt(i));
        if (!name || !name->startsWith(prefix) || !name->endsWith(suffix))
            entries->removeElementAt(i);
    }
    // The array is sized after filtering, so copyInto fills it exactly.
    ObjectArray* names = ObjectArray::create(String::kClassId, entries->size());
    if (names)
        entries->copyInto(names);
    return names;
}

java_io_InputStream* javax_microedition_io_File::openInputStream()
{
    auto host = hostPathFor(false);
    if (!host)
        return nullptr;
    return FileInputStream::open(host->folder, host->relative);
}

java_io_OutputStream* javax_microedition_io_File::openOutputStream()
{
    auto host = hostPathFor(true);
    // hostPathFor runs first, so a refused path never creates the save folder.
    if (!host || !ProductPaths::ensureSaveFolder())
        return nullptr;
    return FileOutputStream::open(host->folder, host->relative);
}

bool javax_microedition_io_File::exists()
{
    auto host = hostPathFor(false);
    // True only for a regular file; a refused link or folder gives false.
    return host && regularFileSize(*host).has_value();
}

bool javax_microedition_io_File::create()
{
    auto host = hostPathFor(true);
    if (!host || !ProductPaths::ensureSaveFolder())
        return false;
    wince::FolderFile file = tolv::blockingIo([&] {
        // Rewrite mode creates or truncates the file. The descriptor is closed at once in the same
        // host call, and a close error other than EINTR is stored in the result's error.
        wince::FolderFile made = wince::openFolderFile(host->folder, host->relative, wince::FolderFileMode::Rewrite);
        if (made.ok() && ::close(made.fd) != 0 && errno != EINTR)
            made.error = errno;
        return made;
    });
    if (!file.ok())
        tolv::log("%s: cannot create (%s)", tolv::shownText(host->path()).c_str(), file.why().c_str());
    return file.ok();
}

int32_t javax_microedition_io_File::fileSize()
{
    auto host = hostPathFor(false);
    if (!host)
        return -1;
    std::optional<int64_t> size = regularFileSize(*host);
    // -1 for a file that is missing, refused or larger than INT32_MAX. For example, 2,147,483,647
    // bytes comes back as itself, while 2,147,483,648 gives -1.
    return !size || *size > INT32_MAX ? -1 : static_cast<int32_t>(*size);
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
        // available() is asked before each read of up to 512 bytes, and the loop ends when it
        // reaches 0.
        int32_t left = stream->available();
        if (tolv::exceptionPending())
            return nullptr;
        if (left <= 0)
            break;
        int32_t n = stream->read(chunk);
        if (tolv::exceptionPending())
            return nullptr;
        // A read that gives nothing while available() is above 0 means the stream ended early. For
        // example, available() says 1000, a read gives 512, and the next gives -1 with 488 left:
        // 488 is logged and EOFException is raised.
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
    // The stream is closed whether readAll succeeded or not. bytes is null when it failed.
    stream->close();
    return bytes;
}
