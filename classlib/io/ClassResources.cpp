/*
 * Resolves resource names to input streams. A name ending in ".bar" is first tried as a loose file
 * in the data folder, through ProductPaths' name check and then File's own open. When that gives
 * null, the same name is opened as an archive entry. The string_view overload only wraps the text
 * in a String and takes the same path.
 */
#include "classlib/io/ClassResources.h"

#include "classlib/io/File.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/io/ShownText.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "wince/Utf16.h"

#include <string>

namespace {

bool endsWith(std::u16string_view text, std::u16string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The loose file that overrides an archive entry, or null (also for a refused name).
java_io_InputStream* openLooseFile(std::u16string_view name)
{
    std::u16string_view relative = name;
    // Only one leading '/' is dropped: "/x.bar" becomes "x.bar", while "//x.bar" keeps "/x.bar"
    // for the name check to judge.
    if (!relative.empty() && relative.front() == u'/')
        relative.remove_prefix(1);
    if (!ProductPaths::isConfinedName(relative)) {
        tolv::log("getResourceAsStream: %s refused: not a name inside the data folder", tolv::shownText(name).c_str());
        return nullptr;
    }
    std::u16string path = ProductPaths::toText(ProductPaths::dataFolder());
    // A separator is added only when the folder text lacks one, so "data" and "data/" both lead to
    // "data/x.bar".
    if (path.empty() || path.back() != u'/')
        path += u'/';
    path += relative;
    String* pathText = tolv::newString(std::u16string_view(path));
    if (!pathText)
        return nullptr;
    javax_microedition_io_File* file = javax_microedition_io_File::create(pathText);
    if (!file)
        return nullptr;
    // Opened straight away: a missing file is silently absent, anything but a regular file is
    // refused with a log line.
    return file->openInputStream();
}

}

java_io_InputStream* ClassResources::getResourceAsStream(String* name)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    std::u16string text = name->toU16String();
    // The comparison is case-sensitive, so "X.BAR" goes straight to the archive.
    if (endsWith(text, u".bar")) {
        // A null here, whether for a refused name or an absent file, falls through to the archive
        // lookup.
        if (java_io_InputStream* loose = openLooseFile(text))
            return loose;
    }
    return javax_microedition_io_ResourceInputStream::openArchiveEntry(name);
}

java_io_InputStream* ClassResources::getResourceAsStream(std::u16string_view name)
{
    String* text = tolv::newString(name);
    if (!text)
        return nullptr;
    return getResourceAsStream(text);
}
