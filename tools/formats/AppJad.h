#pragma once
// The application descriptor "app.jad": the entry's bytes widened one to
// one (ISO-8859-1); lines end in LF, optionally after CR; each line is name ':' value, both
// trimmed of every character up to U+0020; further colons belong to the value; a later
// duplicate wins. No comments, continuations or escapes.
//
// The runtime's parser searches the colon without stopping at the line end, so an empty line or a
// line without a colon would swallow the next line: the demo descriptor never has them, and the
// writer below cannot produce them. The demo rules on top: ASCII only, CR LF after every line
// (the last one too), no byte-order mark, no duplicate names.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

using AppProperties = std::vector<std::pair<std::string, std::string>>;

// "name: value\r\n" per property, in the order given. Throws FormatError for a name that is
// empty, holds ':' or blanks at its ends, for non-printable or non-ASCII characters, for a value
// with blanks at its ends (the parser would trim them) and for a repeated name.
std::vector<uint8_t> writeAppJad(const AppProperties& properties);

struct AppJadLine {
    int line = 0;
    std::string name;  // ISO-8859-1 characters, one per byte
    std::string value;
};

struct AppJad {
    std::vector<AppJadLine> lines;                 // in file order, duplicates included
    std::map<std::string, std::string> properties; // what getAppProperty answers (the last duplicate)
    Issues skipped;                                // lines the parser skipped (no colon, empty)

    // The value, or nullptr when the name is missing (the runtime answers "PROPERTY VALUE EMPTY").
    const std::string* get(const std::string& name) const;
};

// The descriptor parser the runtime uses, except that a line without a colon on it is skipped and reported instead of
// joining the next line.
AppJad parseAppJad(std::span<const uint8_t> bytes);

// The demo's format rules (see above). source names the file in the issues.
Issues checkAppJadFormat(std::span<const uint8_t> bytes, const std::string& source);

// Empty when text is a link the demo may hand to the browser: http or https, at most 2,048
// characters, printable ASCII without blanks, no user name, and a host under one of the
// reserved example domains (example.org, example.com, example.net, or a name ending in
// .example, .test or .invalid). Else the reason.
std::string checkDemoLink(std::string_view text);

}
