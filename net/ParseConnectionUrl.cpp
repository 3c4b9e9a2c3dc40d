/*
 * Turns a managed URL String into managed Strings for its parts. The wince splitter does the
 * parsing on UTF-16 text. This function only resets the outputs, reports a URL without a separator
 * and copies each part it finds into a new String.
 */
#include "net/ParseConnectionUrl.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "wince/ConnectionUrl.h"

void ParseConnectionURL(String* url, String*& scheme, String*& host, int32_t& port, String*& path, String*& query,
                        String*& ref)
{
    scheme = host = path = query = ref = nullptr;
    port = 0;
    wince::ConnectionUrl parts;
    if (url)
        parts = wince::splitConnectionUrl(url->toU16String());
    if (!parts.hasSeparator) {
        tolv::log("ParseConnectionURL");
        tolv::printStackTrace();
        return;
    }
    // Each part lands in its field before the next allocation, so a collection keeps it.
    scheme = tolv::newString(std::u16string_view(parts.scheme));
    host = tolv::newString(std::u16string_view(parts.host));
    port = parts.port;
    path = tolv::newString(std::u16string_view(parts.path));
    // With no query part the query stays null; a query part that is present but empty still gets a
    // String.
    if (parts.query)
        query = tolv::newString(std::u16string_view(*parts.query));
}
