#pragma once
// The common path of the sprite generators: read a source file, describe the sprite with the
// generator's own reader, and write the description as the bytes of a sprite pack entry. A file
// that cannot be read, and a description the sprite format cannot hold, become an issue naming
// the file.

#include "tools/formats/FormatError.h"
#include "tools/formats/Issue.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/SpriteWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tools::sprite {

// describe(text, sourcePath, issues) returns std::optional<Sprite>; `what` names the source
// kind in the issue of an unreadable file ("the slot source").
template<typename Describe>
std::optional<std::vector<uint8_t>> buildSpriteFromSource(const std::filesystem::path& sourcePath, const char* what,
                                                          Issues& issues, Describe describe)
{
    auto text = source::readFile(sourcePath);
    if (!text) {
        issues.push_back({ sourcePath.string(), 0, std::string("cannot read ") + what });
        return std::nullopt;
    }
    auto description = describe(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), sourcePath, issues);
    if (!description)
        return std::nullopt;
    try {
        return writeSprite(*description);
    } catch (const FormatError& error) {
        issues.push_back({ sourcePath.string(), 0, error.what() });
        return std::nullopt;
    }
}

}
