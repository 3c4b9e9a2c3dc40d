#pragma once
// The text the builder writes for an id its table's source has no line for: "TAG#id".

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline bool isPlaceholder(const std::vector<uint8_t>& text, int32_t id)
{
    const std::string s(text.begin(), text.end());
    const std::string suffix = "#" + std::to_string(id);
    if (s.size() <= suffix.size() || s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = 0; i + suffix.size() < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}
