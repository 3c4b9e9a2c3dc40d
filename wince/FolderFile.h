#pragma once
// Opens a file that lies in one of the program's folders (the data folder, the save folder) the
// one safe way: no symbolic link below the folder is followed, nothing blocks (a FIFO or a
// device is never waited on), and only a regular file is handed out. The folder itself is
// taken as the user named it, links and all; every part below it must be a real folder and the
// last part a real regular file. Anything else is refused with a reason a log line can show.
//
// A file is checked before it is opened (so a device is never even opened), opened without
// following a link and without blocking, and checked again through the descriptor (so a file
// swapped in between is still caught). A file about to be emptied for writing must have no
// other name (a hard link), or emptying it would change a file elsewhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace wince {

enum class FolderFileMode {
    Read,    // read-only; the file must exist
    Rewrite, // write-only; made when missing, emptied when present
    Lock,    // read-write; made when missing, its contents kept (a lock file)
};

struct FolderFile {
    int fd = -1;
    // 0, or an errno value. A refused file gives ELOOP (a symbolic link), EISDIR (a folder),
    // EMLINK (other names) or EINVAL (any other kind of file).
    int error = 0;
    // The file's status when it was opened (or measured).
    struct stat info {};
    // Set when the file is refused for what it is: "it is a FIFO", "its folder x is a symbolic link".
    std::string reason;

    bool ok() const { return error == 0; }
    // Whether the file exists but is refused for what it is.
    bool refused() const;
    // Why it failed, for a log line: the reason, or the error's text.
    std::string why() const;
};

// Opens `relative` ('/'-separated, already checked to hold no empty, "." or ".." part) below
// `folder`. The caller closes fd.
FolderFile openFolderFile(const std::string& folder, std::string_view relative, FolderFileMode mode);
// The same for a full path: the folder is everything before its last '/'.
FolderFile openFolderFile(const std::string& path, FolderFileMode mode);

// The status of `relative` below `folder`, without opening it and without following a link:
// error is 0 only for a regular file, whose size and times are in info.
FolderFile measureFolderFile(const std::string& folder, std::string_view relative);
FolderFile measureFolderFile(const std::string& path);

// The kind of a file that is not regular, for a log line: "a symbolic link", "a FIFO", ...
const char* fileKind(mode_t mode);

}
