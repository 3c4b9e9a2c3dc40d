/*
 * Splits a descriptor text at LF into lines and cuts each line at its first colon. Both sides are
 * trimmed and handed to the caller's Put as new Strings, in text order. A failed String allocation
 * ends the parse, and properties already put stay put.
 */
#include "classlib/io/AppDescriptor.h"

#include "runtime/Log.h"
#include "runtime/String.h"

#include <string>
#include <string_view>

namespace {

// Drops characters up to U+0020 at both ends, so "  Name \t" gives "Name" and an all-blank part
// gives an empty view.
std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

}

void AppDescriptor::parse(String* text, const Put& put)
{
    if (!text)
        return;
    // A copy: the Strings made below may move the text's body.
    std::u16string descriptor = text->toU16String();
    std::u16string_view all(descriptor);
    size_t pos = 0;
    int32_t lineNumber = 0;
    while (pos < all.size()) {
        ++lineNumber;
        size_t eol = all.find(u'\n', pos);
        if (eol == std::u16string_view::npos)
            eol = all.size();
        std::u16string_view line = all.substr(pos, eol - pos);
        // After the last line pos can pass the end by one, which ends the loop, so a text ending
        // in LF yields no extra empty line; "a:b\n\n" still logs its empty second line.
        pos = eol + 1;
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        size_t colon = line.find(u':');
        if (colon == std::u16string_view::npos) {
            tolv::log("app.jad: line %d has no ':'; skipped", lineNumber);
            continue;
        }
        // The name is made before the value, so a null value returns with the name already
        // allocated and nothing put for this line.
        String* name = tolv::newString(trimmed(line.substr(0, colon)));
        if (!name)
            return;
        String* value = tolv::newString(trimmed(line.substr(colon + 1)));
        if (!value)
            return;
        put(name, value);
    }
}
