#pragma once
// Tests that read the demo archive the way the game does: a scratch data folder holding a copy of
// it, and the string constants of its pool. The build passes the archive's path as QM_DEMO_ARCHIVE.

#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"

#include "classlib/io/ProductPaths.h"
#include "game/base/TextPack.h"
#include "runtime/StringConstants.h"
#include "runtime/Arrays.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace game_test {

// Makes a scratch folder named after `prefix` in `folder`, makes it the game's data folder and
// copies the demo archive into it. The archive's bytes, or nothing when it has not been built or
// the folder cannot be made.
inline std::vector<uint8_t> makeDemoDataFolder(const char* prefix, std::filesystem::path& folder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    folder = pattern;
    ProductPaths::setDataFolder(folder.string());
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(folder / ProductPaths::kArchiveName, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    return archive;
}

// Every string constant of the archive's pool into the running game's pool, kept from collection.
inline void loadDemoConstants(const std::vector<uint8_t>& archive)
{
    const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    for (size_t n = 0; n < pool.size() && n < static_cast<size_t>(StaticClass::pool()->count()); ++n) {
        String* text = tolv::newString(std::u16string_view(pool[n]));
        text->collectable = 0;
        StaticClass::pool()->set(static_cast<int32_t>(n), text);
    }
}

// Text table `entry` of the archive's text pack as the only texts loaded (0 boot, 1 front end,
// 2 race), read the way the game reads it.
inline void loadDemoTexts(int32_t entry)
{
    TextPack::textCache = nullptr;
    TextPack::textCount = 0;
    TextPack::textEncoding = StaticClass::stringConstant(tolv::sc::kTextEncoding);
    TextPack::loadTextPackEntry(entry);
}

}
