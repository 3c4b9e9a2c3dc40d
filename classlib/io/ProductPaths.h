#pragma once
// Where the product's files live on the host. The device kept everything in one product folder;
// here it splits in two:
//   - the data folder, read-only: "data.bar" and loose ".bar" resource files. Set from the
//     command line; by default the folder of the demo archive the build made.
//   - the save folder, writable: record stores and "log.txt". $XDG_DATA_HOME/quellmark, else
//     ~/.local/share/quellmark.
// Both can be set (tests point them at temporary folders). Folder paths are kept verbatim: only
// names below them are lower-cased, and no name below them may climb out of them.

#include <optional>
#include <string>
#include <string_view>

class ProductPaths {
public:
    static constexpr const char* kArchiveName = "data.bar";

    // Host paths (UTF-8), without a trailing '/'.
    static std::string dataFolder();
    static std::string saveFolder();
    // An empty folder restores the default.
    static void setDataFolder(std::string_view folder);
    static void setSaveFolder(std::string_view folder);
    static std::string defaultDataFolder();
    static std::string defaultSaveFolder();

    // dataFolder() + "/data.bar".
    static std::string archivePath();

    // Creates the save folder (and missing parents, mode 0700) when it does not exist. False,
    // with a log line, when it cannot be made.
    static bool ensureSaveFolder();

    // A host path as the managed side's text (UTF-16; malformed UTF-8 becomes U+FFFD).
    static std::u16string toText(std::string_view hostPath);

    // The path a File keeps for a name: ASCII letters lower-cased in the part below the data or
    // save folder, the folder itself kept as it is. Names below neither folder are lower-cased
    // whole (no native will open them).
    static std::u16string filePath(std::u16string_view name);

    enum class Access { Read, Write };
    // A file below one of the folders: the folder as a host path, and the name below it
    // (UTF-8, '/'-separated), which the opening code walks without following links.
    struct HostLocation {
        std::string folder;
        std::string relative;
        std::string path() const { return (folder == "/" ? std::string() : folder) + "/" + relative; }
    };
    // Where a File path lies: below the save folder, or (for reading) below the data folder.
    // Nothing when the path lies outside them, or when a part below the folder is empty, "." or
    // "..", or holds '\\' or U+0000.
    static std::optional<HostLocation> hostLocation(std::u16string_view filePath, Access access);
    // hostLocation(...).path().
    static std::optional<std::string> hostPath(std::u16string_view filePath, Access access);

    // Whether relative is a usable name below a folder: '/'-separated parts, none of them empty,
    // "." or "..", and no '\\' or U+0000 anywhere.
    static bool isConfinedName(std::u16string_view relative);
};
