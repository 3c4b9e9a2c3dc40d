#pragma once
// The one error type of the file-format library: a writer that is handed something the format
// cannot hold, or a reader that meets damaged data, throws it with a message that says where.

#include <stdexcept>
#include <string>

namespace tools {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

}
