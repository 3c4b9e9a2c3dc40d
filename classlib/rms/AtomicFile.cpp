/*
 * Implements AtomicFile::replace by writing a temporary file beside the target, renaming it over
 * the target, then flushing the folder.
 */
#include "classlib/rms/AtomicFile.h"

namespace rms {

namespace {

// Writes, flushes and closes the temporary file; on failure it is closed and removed.
int writeTemp(StoreFileSystem& fs, const std::string& temp, const std::vector<uint8_t>& bytes)
{
    int fd = -1;
    if (int error = fs.createFile(temp, fd))
        return error;
    int error = fs.writeFile(fd, bytes.data(), bytes.size());
    if (error == 0)
        error = fs.syncFile(fd);
    // Closes even after a failed write or flush, so the descriptor is always released; the first
    // error is the one returned.
    int closeError = fs.closeFile(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        fs.removeFile(temp);
    return error;
}

}

AtomicFile::Result AtomicFile::replace(StoreFileSystem& fs, const std::string& folder, const std::string& path,
                                       const std::vector<uint8_t>& bytes)
{
    std::string temp = tempPath(path);
    if (int error = writeTemp(fs, temp, bytes))
        return { error, false };
    if (int error = fs.renameFile(temp, path)) {
        fs.removeFile(temp);
        return { error, false };
    }
    // The rename has succeeded, so replaced is true even when the folder flush reports an error.
    return { fs.syncFolder(folder), true };
}

}
