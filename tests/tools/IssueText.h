#pragma once
// The builder's findings as text, for tests that look for a message among them.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tools::test {

// The readable sources of the demo archive.
inline const std::filesystem::path kContent = QM_CONTENT_DIR;

// The demo archive the build made from kContent with bargen (the demo_archive target, which the
// builder's tests depend on). Tests that only look at what the builder writes read it instead of
// building the whole content again; the tests of the builder's reproducibility compare fresh
// builds with it. Empty when it is missing.
inline std::vector<uint8_t> builtDemoArchive()
{
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
