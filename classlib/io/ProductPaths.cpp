/*
 * Resolves the host folders for read-only data and writable saves, maps managed-side UTF-16 file
 * paths onto host paths below them, and converts host UTF-8 into UTF-16. The two folder paths live
 * in one process-wide Folders record guarded by its mutex. dataFolder and saveFolder fill an empty
 * entry from the defaults on first read, and the setters overwrite it, so an empty setting falls
 * back to the default on the next read. filePath, hostLocation and archivePath read the folders
 * through those getters; hostLocation picks the longest matching folder prefix and accepts the
 * remainder only when isConfinedName approves it.
 */
#include "classlib/io/ProductPaths.h"

#include "runtime/Log.h"
#include "runtime/String.h"
#include "wince/Utf16.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Cached folder paths without trailing slashes; an empty string means not yet resolved.
struct Folders {
    std::mutex mutex;
    std::string data;
    std::string save;
};

Folders& folders()
{
    // A function-local static is built on first use, and its construction is thread-safe in C++11
    // and later.
    static Folders instance;
    return instance;
}

std::string withoutTrailingSlashes(std::string_view folder)
{
    std::string text(folder);
    // The size > 1 guard keeps the root: "/" stays "/", "/a//" becomes "/a", and an empty string
    // stays empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

#ifndef QM_DEFAULT_DATA_DIR
// The data folder of a build made without a fixed one lies beside the program.
std::string executableFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating NUL, so n bounds the string; on failure the current folder
    // "." is used.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (n <= 0)
        return ".";
    std::string path(buffer.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // "/opt/x/bin/run" gives "/opt/x/bin"; a program at the root, or a path with no slash, gives
    // "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}
#endif

std::string homeFolder()
{
    // An empty HOME counts as unset; then the password entry of the real user is tried, and "." is
    // the last fallback.
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    struct passwd entry;
    struct passwd* result = nullptr;
    // Scratch space for the strings getpwuid_r stores for entry.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return ".";
}

// "folder/" as text, the form a path below the folder starts with.
std::u16string folderPrefix(const std::string& folder)
{
    std::u16string prefix = ProductPaths::toText(folder);
    // The slash is added only when missing, so the root "/" stays "/" instead of becoming "//".
    if (prefix.empty() || prefix.back() != u'/')
        prefix += u'/';
    return prefix;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}

std::string ProductPaths::defaultDataFolder()
{
#ifdef QM_DEFAULT_DATA_DIR
    return QM_DEFAULT_DATA_DIR;
#else
    std::string folder = executableFolder();
    // Avoids "//data" when the program sits at the root.
    return folder == "/" ? "/data" : folder + "/data";
#endif
}

std::string ProductPaths::defaultSaveFolder()
{
    // XDG: a relative $XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return withoutTrailingSlashes(xdg) + "/quellmark";
    std::string home = withoutTrailingSlashes(homeFolder());
    // A root home gives "/.local/share/…" rather than a doubled slash; a "." fallback gives a
    // relative "./.local/share/…".
    return (home == "/" ? std::string() : home) + "/.local/share/quellmark";
}

std::string ProductPaths::dataFolder()
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    // Since empty means unset, a setter given an empty folder makes this read fall back to the
    // default.
    if (f.data.empty())
        f.data = withoutTrailingSlashes(defaultDataFolder());
    return f.data;
}

std::string ProductPaths::saveFolder()
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    if (f.save.empty())
        f.save = withoutTrailingSlashes(defaultSaveFolder());
    return f.save;
}

void ProductPaths::setDataFolder(std::string_view folder)
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    // The folder is not checked for existence here, and a relative one is kept as given.
    f.data = withoutTrailingSlashes(folder);
}

void ProductPaths::setSaveFolder(std::string_view folder)
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    f.save = withoutTrailingSlashes(folder);
}

std::string ProductPaths::archivePath()
{
    std::string folder = dataFolder();
    // A root data folder gives "/data.bar" rather than "//data.bar".
    return (folder == "/" ? std::string() : folder) + "/" + kArchiveName;
}

bool ProductPaths::ensureSaveFolder()
{
    std::string folder = saveFolder();
    // Each missing level is made in turn, so a fresh home folder works too.
    for (size_t end = 1; end <= folder.size(); ++end) {
        // Stops at each '/' and at the full length: "/a/b" tries "/a" then "/a/b", and "a/b" tries
        // "a" then "a/b"; only a folder of exactly "/" tries "/".
        if (end < folder.size() && folder[end] != '/')
            continue;
        std::string level = folder.substr(0, end);
        // An existing entry counts as success here; whether the last level is really a folder is
        // left to the stat below.
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            tolv::log("save folder %s: cannot create %s (%s)", folder.c_str(), level.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat info;
    // stat follows symbolic links, so a link pointing at a folder passes.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        tolv::log("save folder %s is not a folder", folder.c_str());
        return false;
    }
    return true;
}

std::u16string ProductPaths::toText(std::string_view hostPath)
{
    std::u16string text;
    size_t i = 0;
    // True when the byte at `at` exists and has the 10xxxxxx form of a continuation byte.
    auto continuation = [&](size_t at) { return at < hostPath.size() && (static_cast<uint8_t>(hostPath[at]) & 0xC0) == 0x80; };
    while (i < hostPath.size()) {
        uint8_t b = static_cast<uint8_t>(hostPath[i]);
        // Starts as U+FFFD with a one-byte step, so a stray or invalid lead byte is replaced and
        // decoding resumes at the next byte.
        char32_t c = 0xFFFD;
        size_t length = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
            // Lead bytes C2–DF exclude the overlong C0/C1; "é" as C3 A9 gives (0x03 << 6) | 0x29 =
            // 0xE9.
            c = ((b & 0x1F) << 6) | (hostPath[i + 1] & 0x3F);
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            c = ((b & 0x0F) << 12) | ((hostPath[i + 1] & 0x3F) << 6) | (hostPath[i + 2] & 0x3F);
            length = 3;
            // Overlong three-byte forms and surrogate values are replaced, though all three bytes
            // are still consumed.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                c = 0xFFFD;
        } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            c = ((b & 0x07) << 18) | ((hostPath[i + 1] & 0x3F) << 12) | ((hostPath[i + 2] & 0x3F) << 6) | (hostPath[i + 3] & 0x3F);
            length = 4;
            // Overlong four-byte forms and values above U+10FFFF (from F4 90 80 80 on) are
            // replaced.
            if (c < 0x10000 || c > 0x10FFFF)
                c = 0xFFFD;
        }
        // A supplementary character becomes a surrogate pair: U+1F600 − 0x10000 = 0xF600, giving
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
        i += length;
    }
    return text;
}

std::u16string ProductPaths::filePath(std::u16string_view name)
{
    // Length of the longest folder prefix that name starts with; nothing before that point is
    // lower-cased.
    size_t keep = 0;
    // The longer match wins, so a save folder nested in the data folder, or the reverse, keeps its
    // own case.
    for (const std::string& folder : { dataFolder(), saveFolder() }) {
        std::u16string prefix = folderPrefix(folder);
        if (startsWith(name, prefix) && prefix.size() > keep)
            keep = prefix.size();
    }
    std::u16string path(name);
    // With no match keep stays 0 and the whole name is lower-cased: "/Data/Img.PNG" below neither
    // folder becomes "/data/img.png".
    for (size_t i = keep; i < path.size(); ++i)
        path[i] = tolv::asciiLower(path[i]);
    return path;
}

bool ProductPaths::isConfinedName(std::u16string_view relative)
{
    if (relative.empty())
        return false;
    size_t start = 0;
    // start <= size, not <, so a trailing '/' yields a last empty part and is refused: "a/" fails,
    // "a/b" passes, and a leading '/' fails on its first, empty part.
    while (start <= relative.size()) {
        size_t end = relative.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = relative.size();
        std::u16string_view part = relative.substr(start, end - start);
        if (part.empty() || part == u"." || part == u"..")
            return false;
        // A NUL would also cut the UTF-8 path short when it is passed on as a C string.
        if (part.find(u'\\') != std::u16string_view::npos || part.find(u'\0') != std::u16string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<ProductPaths::HostLocation> ProductPaths::hostLocation(std::u16string_view filePath, Access access)
{
    struct Candidate {
        std::string folder;
        bool writable;
    };
    // The save folder comes first, so when both folders are the same, the strict > below keeps the
    // writable one.
    const Candidate candidates[] = { { saveFolder(), true }, { dataFolder(), false } };
    const Candidate* best = nullptr;
    size_t bestLength = 0;
    for (const Candidate& candidate : candidates) {
        // Writes land only below the save folder; a Write request for a data-folder path yields
        // nothing.
        if (access == Access::Write && !candidate.writable)
            continue;
        std::u16string prefix = folderPrefix(candidate.folder);
        if (startsWith(filePath, prefix) && prefix.size() > bestLength) {
            best = &candidate;
            bestLength = prefix.size();
        }
    }
    if (!best)
        return std::nullopt;
    // The remainder after "folder/": with save folder "/s", "/s/rec/a" gives "rec/a"; "/s" itself
    // lacks the slash and matched no prefix.
    std::u16string_view relative = filePath.substr(bestLength);
    if (!isConfinedName(relative))
        return std::nullopt;
    // The folder is kept as stored; only the relative part is converted from UTF-16 to UTF-8.
    return HostLocation { best->folder, wince::toUtf8(relative) };
}

std::optional<std::string> ProductPaths::hostPath(std::u16string_view filePath, Access access)
{
    std::optional<HostLocation> location = hostLocation(filePath, access);
    if (!location)
        return std::nullopt;
    return location->path();
}
