#pragma once
// The builder's findings as text, for tests that look for a message among them.

#include "tools/formats/Issue.h"

#include <filesystem>
#include <string>

namespace tools::test {

// The readable sources of the demo archive.
inline const std::filesystem::path kContent = QM_CONTENT_DIR;

// Every finding formatted, one a line.
inline std::string joined(const Issues& issues)
{
    std::string out;
    for (const auto& issue : issues)
        out += issue.format() + "\n";
    return out;
}

// Whether a formatted finding holds the text.
inline bool mentions(const Issues& issues, const std::string& text) { return joined(issues).find(text) != std::string::npos; }

// Whether a finding's message (not its place) holds the text.
inline bool messageMentions(const Issues& issues, const std::string& text)
{
    for (const Issue& issue : issues)
        if (issue.message.find(text) != std::string::npos)
            return true;
    return false;
}

}
