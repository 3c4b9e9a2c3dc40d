#pragma once
// One finding of a lint or a parser over the readable sources: where, and what is wrong.

#include <string>
#include <vector>

namespace tools {

struct Issue {
    std::string file; // source file, as the user named it; may be empty
    int line = 0;     // 1-based; 0 when the finding is about the whole file
    std::string message;

    // "file:line: message", the form compilers use, so editors can jump to it.
    std::string format() const
    {
        std::string out = file;
        if (line > 0)
            out += ":" + std::to_string(line);
        if (!out.empty())
            out += ": ";
        return out + message;
    }
};

using Issues = std::vector<Issue>;

}
