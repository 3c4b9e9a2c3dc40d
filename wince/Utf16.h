#pragma once
// Conversion of the platform's UTF-16 text for the host, which speaks UTF-8.

#include <string>
#include <string_view>

namespace wince {

// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

}
