#pragma once
// Where a record store's files live: its folder, its index file and one file per record.
//
// File names keep the composition the device used (prefix, store name, extension; a record adds
// the separator, its id in decimal and the extension again). The store name is first folded as
// the device folds its paths: ASCII 'A'..'Z' become lower case and each of '/', ':', '*', '?',
// '<', '>' and '|' becomes '_', so "Save" and "save" are one store and "a?b" and "a_b" share
// their files. The folded name is then encoded so that no name can leave the folder or share a
// file with a name that folds differently: ASCII letters, digits, '_' and '-' stay as they are,
// every other UTF-16 unit becomes '%' and four upper-case hex digits. Encoded names therefore
// never hold '/', '.', NUL or anything outside ASCII.
//
// Stores written before names were folded are named by the encoding alone (case kept, '?' as
// "%003F"). Where a name's folded files differ from those, the location also names the earlier
// files, so an open can take over a store that only exists under them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rms {

// The prefix, extension and separator of the file names, from the program's text constants.
struct StoreFileNames {
    static constexpr const char* kDefaultPrefix = "rms_";
    static constexpr const char* kDefaultExtension = ".rms";
    static constexpr const char* kDefaultSeparator = "_";

    std::string prefix = kDefaultPrefix;
    std::string extension = kDefaultExtension;
    std::string separator = kDefaultSeparator;

    // Each text must be printable ASCII without '/', '\\' or '%'; the extension must also be
    // non-empty and hold a character an encoded name never does (so the end of the name is
    // found), which keeps every file name to one store and one record. A text that breaks this
    // is replaced by its default, with a log line.
    static StoreFileNames fromTexts(std::u16string_view prefix, std::u16string_view extension,
                                    std::u16string_view separator);
};

class StoreLocation {
public:
    // Room kept in every file name for the longest helper-file suffix (".lock", ".tmp", ".bad99").
    static constexpr size_t kSuffixRoom = 8;
    static constexpr size_t kMaxFileName = 255;
    static constexpr const char* kLockSuffix = ".lock";
    static constexpr const char* kSetAsideSuffix = ".bad";
    static constexpr const char* kSuitesFolder = "suites";

    // '/', ':', '*', '?', '<', '>' and '|' to '_', as the device did to the names in its paths.
    static std::u16string replacePathCharacters(std::u16string_view name);
    // replacePathCharacters, and ASCII upper case to lower case.
    static std::u16string foldName(std::u16string_view name);
    static std::string encodeName(std::u16string_view name);

    // The store `name` in `folder` (a host path without a trailing '/'). Nothing when the name
    // is too long to make file names of.
    static std::optional<StoreLocation> make(const std::string& folder, std::u16string_view name,
                                             const StoreFileNames& names);
    // The store `name` of another suite, in <saveFolder>/suites/<vendor>/<suite> with vendor and
    // suite folded and encoded like store names. Nothing when a name is too long or empty.
    static std::optional<StoreLocation> makeInSuite(const std::string& saveFolder, std::u16string_view vendor,
                                                    std::u16string_view suite, std::u16string_view name,
                                                    const StoreFileNames& names);
    // The folder that holds the folders of other suites' stores: <saveFolder>/suites.
    static std::string suitesRoot(const std::string& saveFolder) { return saveFolder + "/" + kSuitesFolder; }
    // The folder of another suite's stores: <saveFolder>/suites/<vendor>/<suite>, both folded
    // and encoded. Nothing when either is too long or empty.
    static std::optional<std::string> suiteFolder(const std::string& saveFolder, std::u16string_view vendor,
                                                  std::u16string_view suite);

    const std::string& folder() const { return m_folder; }
    const std::string& indexName() const { return m_indexName; }
    std::string indexPath() const { return m_folder + "/" + m_indexName; }
    std::string recordPath(int32_t id) const;
    std::string lockPath() const { return indexPath() + kLockSuffix; }

    // Whether a file name (without folder) is this store's index (id 0) or one of its records.
    bool ownsFileName(std::string_view fileName, int32_t& recordId) const;

    // The same store under the names it had before names were folded, when they differ from
    // the folded ones.
    const std::optional<StoreLocation>& earlier() const;

private:
    static std::optional<StoreLocation> build(const std::string& folder, std::string encodedName, const StoreFileNames& names);

    std::string m_folder;
    std::string m_indexName;
    std::string m_separator;
    std::string m_extension;
    std::shared_ptr<const std::optional<StoreLocation>> m_earlier;
};

}
