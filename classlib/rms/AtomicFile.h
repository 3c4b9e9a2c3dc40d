#pragma once
// Replaces a file's contents so that a crash at any moment leaves either the old file or the
// new one, whole: the bytes go to "<path>.tmp", which is flushed, closed and renamed over the
// path; then the folder is flushed so the rename itself survives a power loss.

#include "classlib/rms/StoreFileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rms {

class AtomicFile {
public:
    static constexpr const char* kTempSuffix = ".tmp";

    struct Result {
        int error = 0;
        // Whether the new contents are in place. A failure with this set came from flushing the
        // folder: the new file is what a reader sees, but it may not survive a power loss.
        bool replaced = false;
        bool ok() const { return error == 0; }
    };

    static Result replace(StoreFileSystem& fs, const std::string& folder, const std::string& path,
                          const std::vector<uint8_t>& bytes);
    static std::string tempPath(const std::string& path) { return path + kTempSuffix; }
};

}
