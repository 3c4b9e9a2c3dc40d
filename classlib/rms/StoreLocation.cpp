/*
 * Turns store names into file names and back: names are folded, encoded into ASCII and framed by
 * the prefix, extension and separator that StoreFileNames holds. make and makeInSuite build the
 * folded location through build, which refuses names too long for the file system or naming a
 * folder, and attach the location under unfolded names when it differs, so an open can find stores
 * written before folding. ownsFileName reverses the composition recordPath produces, so a folder
 * listing maps back to record ids.
 */
#include "classlib/rms/StoreLocation.h"

#include "runtime/Log.h"

#include <cstdint>
#include <cstdio>

namespace rms {

namespace {

// The units encodeName copies unchanged; every other unit becomes an escape, so an encoded name
// never holds '.' or any other unit outside this set.
bool keptAsIs(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
        || unit == u'_' || unit == u'-';
}

// Printable ASCII that names no folder and cannot be mistaken for an encoded unit.
bool usableInFileName(std::u16string_view text)
{
    // An empty text passes, so an empty prefix or separator is accepted; the extension is held to
    // more by endsEncodedName.
    for (char16_t unit : text) {
        if (unit < 0x20 || unit > 0x7E || unit == u'/' || unit == u'\\' || unit == u'%')
            return false;
    }
    return true;
}

// True when the extension holds a unit an encoded name cannot, so the end of a name can be found:
// ".rms" passes through its '.', while "rms" or an empty extension fails and the default is used.
bool endsEncodedName(std::u16string_view extension)
{
    for (char16_t unit : extension) {
        if (!keptAsIs(unit))
            return true;
    }
    return false;
}

std::string narrow(std::u16string_view text)
{
    // Each UTF-16 unit is cut to one char; checked calls this only for text usableInFileName
    // accepted, all printable ASCII.
    return std::string(text.begin(), text.end());
}

std::string checked(std::u16string_view text, bool usable, const char* fallback, int constant)
{
    // The constant's number goes only into the log line, naming which text was refused.
    if (usable)
        return narrow(text);
    tolv::log("record stores: text constant %d cannot be part of a file name; \"%s\" is used instead", constant, fallback);
    return fallback;
}

bool isDecimalId(std::string_view digits)
{
    // No leading zero, so "0" and "007" are refused and each id has exactly one file name; ten
    // digits fit int64_t before the range check, so "2147483648" is read in full and then refused.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0')
        return false;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= INT32_MAX;
}

}

StoreFileNames StoreFileNames::fromTexts(std::u16string_view prefix, std::u16string_view extension,
                                         std::u16string_view separator)
{
    StoreFileNames names;
    // Each text is judged alone: a refused extension falls back to its default while an accepted
    // prefix and separator are kept.
    names.prefix = checked(prefix, usableInFileName(prefix), kDefaultPrefix, 271);
    names.extension = checked(extension, usableInFileName(extension) && endsEncodedName(extension), kDefaultExtension, 272);
    names.separator = checked(separator, usableInFileName(separator), kDefaultSeparator, 274);
    return names;
}

std::u16string StoreLocation::replacePathCharacters(std::u16string_view name)
{
    std::u16string replaced(name);
    for (char16_t& unit : replaced) {
        if (unit == u'/' || unit == u':' || unit == u'*' || unit == u'?' || unit == u'<' || unit == u'>' || unit == u'|')
            unit = u'_';
    }
    return replaced;
}

std::u16string StoreLocation::foldName(std::u16string_view name)
{
    std::u16string folded = replacePathCharacters(name);
    for (char16_t& unit : folded) {
        // Only ASCII letters change, 'A' plus 32 being 'a'; other cased units stay as they are and
        // encodeName escapes them.
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + 32);
    }
    return folded;
}

std::string StoreLocation::encodeName(std::u16string_view name)
{
    std::string encoded;
    for (char16_t unit : name) {
        if (keptAsIs(unit)) {
            encoded += static_cast<char>(unit);
            continue;
        }
        char escape[6];
        // '%' and four upper-case hex digits fill five chars plus the terminator; every char16_t
        // fits four digits, so '.' becomes "%002E" and a surrogate half is escaped on its own.
        std::snprintf(escape, sizeof escape, "%%%04X", static_cast<unsigned>(unit));
        encoded += escape;
    }
    return encoded;
}

std::optional<StoreLocation> StoreLocation::build(const std::string& folder, std::string encodedName,
                                                  const StoreFileNames& names)
{
    StoreLocation location;
    location.m_folder = folder;
    location.m_indexName = names.prefix + encodedName + names.extension;
    location.m_separator = names.separator;
    location.m_extension = names.extension;
    // The longest record file name: the index name, the separator, ten digits, the extension.
    size_t longest = location.m_indexName.size() + names.separator.size() + 10 + names.extension.size() + kSuffixRoom;
    // kSuffixRoom keeps room for ".lock", ".tmp" or ".bad99" after the longest record file. An
    // index name of "." or ".." arises from an empty prefix, an empty name and an extension of "."
    // or "..", and would name a folder.
    if (longest > kMaxFileName || location.m_indexName == "." || location.m_indexName == "..")
        return std::nullopt;
    return location;
}

std::optional<StoreLocation> StoreLocation::make(const std::string& folder, std::u16string_view name,
                                                 const StoreFileNames& names)
{
    // Folded first: when even that is too long, no location is made. The unfolded encoding can be
    // longer (a '/' is "%002F" unfolded but '_' folded), so its build may fail alone and the store
    // then has no earlier names.
    std::optional<StoreLocation> location = build(folder, encodeName(foldName(name)), names);
    if (!location)
        return location;
    std::optional<StoreLocation> earlier = build(folder, encodeName(name), names);
    // A name already lower case with no path characters, such as "save", encodes the same both
    // ways and gets no earlier location.
    if (earlier && earlier->m_indexName == location->m_indexName)
        earlier.reset();
    // The earlier location's own m_earlier stays null. The shared pointer lets a StoreLocation
    // refer to another one, which an optional member of its own class could not, and copies share
    // it.
    location->m_earlier = std::make_shared<const std::optional<StoreLocation>>(std::move(earlier));
    return location;
}

std::optional<StoreLocation> StoreLocation::makeInSuite(const std::string& saveFolder, std::u16string_view vendor,
                                                        std::u16string_view suite, std::u16string_view name,
                                                        const StoreFileNames& names)
{
    std::optional<std::string> folder = suiteFolder(saveFolder, vendor, suite);
    if (!folder)
        return std::nullopt;
    std::optional<StoreLocation> location = build(*folder, encodeName(foldName(name)), names);
    if (!location)
        return location;
    // Before names were folded, vendor, suite and store name each kept their case.
    std::string vendorName = encodeName(vendor);
    std::string suiteName = encodeName(suite);
    std::optional<StoreLocation> earlier;
    // suiteFolder checked only the folded vendor and suite, so the unfolded encodings are checked
    // here; an over-long one leaves the store without earlier names.
    if (vendorName.size() <= kMaxFileName && suiteName.size() <= kMaxFileName)
        earlier = build(suitesRoot(saveFolder) + "/" + vendorName + "/" + suiteName, encodeName(name), names);
    // Whole paths are compared, since the folders differ when vendor or suite fold differently
    // even where the index names match.
    if (earlier && earlier->indexPath() == location->indexPath())
        earlier.reset();
    location->m_earlier = std::make_shared<const std::optional<StoreLocation>>(std::move(earlier));
    return location;
}

std::optional<std::string> StoreLocation::suiteFolder(const std::string& saveFolder, std::u16string_view vendor,
                                                      std::u16string_view suite)
{
    std::string vendorName = encodeName(foldName(vendor));
    std::string suiteName = encodeName(foldName(suite));
    // Empty names are refused, so every suite folder sits two levels below the suites folder.
    if (vendorName.empty() || suiteName.empty() || vendorName.size() > kMaxFileName || suiteName.size() > kMaxFileName)
        return std::nullopt;
    return suitesRoot(saveFolder) + "/" + vendorName + "/" + suiteName;
}

const std::optional<StoreLocation>& StoreLocation::earlier() const
{
    static const std::optional<StoreLocation> none;
    // A location made by build alone, such as an earlier location itself, has no pointer and
    // reports none.
    return m_earlier ? *m_earlier : none;
}

std::string StoreLocation::recordPath(int32_t id) const
{
    // With folder "/s", prefix "rms_", name "save", separator "_" and extension ".rms", the index
    // is "/s/rms_save.rms" and record 7 is "/s/rms_save.rms_7.rms".
    return indexPath() + m_separator + std::to_string(id) + m_extension;
}

bool StoreLocation::ownsFileName(std::string_view fileName, int32_t& recordId) const
{
    recordId = 0;
    // The index reports id 0, which no record has, since isDecimalId refuses "0".
    if (fileName == m_indexName)
        return true;
    std::string head = m_indexName + m_separator;
    // For "rms_save.rms_7.rms" the head is "rms_save.rms_", the tail ".rms" and the digits "7";
    // the length test needs at least one unit between them, and "rms_save.rms_7.rms.bad" fails on
    // its tail.
    if (fileName.size() <= head.size() + m_extension.size() || fileName.substr(0, head.size()) != head)
        return false;
    if (fileName.substr(fileName.size() - m_extension.size()) != m_extension)
        return false;
    std::string_view digits = fileName.substr(head.size(), fileName.size() - head.size() - m_extension.size());
    if (!isDecimalId(digits))
        return false;
    // isDecimalId has bounded the digits to INT32_MAX, so the cast keeps the value.
    recordId = static_cast<int32_t>(std::stol(std::string(digits)));
    return true;
}

}
