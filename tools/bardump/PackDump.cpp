/*
 * Lists the game resources an archive holds: the media-type string table, and the resource pack
 * named by each pack constant, with each entry decoded where the constant says what the entries
 * are. dumpGameResources first checks that the pool is large enough. It then calls
 * dumpStringTable, and dumpPack for each constant in roles::kPackNames, folding the results into
 * one flag so a later failure never hides an earlier one. dumpPack gathers the base pack file and
 * its numbered sub-pack files, reads them as one pack, prints the entry table and hands each entry
 * that has a format to the array, text or sprite decoder. A FormatError becomes an "ERROR:" line
 * and a false result; a resource the archive lacks is only noted.
 */
#include "tools/bardump/PackDump.h"

#include "runtime/StringConstants.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/ConstantRoles.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/builder/PackLint.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/bardump/SpriteDump.h"
#include "tools/formats/TextPack.h"

#include <iomanip>
#include <optional>

namespace tools {

namespace sc = tolv::sc;

namespace {

// Opaque packs get only their entry table; the other kinds also get a decoded listing of each
// entry.
enum class EntryKind { Opaque, Arrays, Texts, Sprites };

// A pool constant in escaped form between double quotes, the way pack and table names appear in
// the listing.
std::string shown(std::u16string_view text) { return "\"" + escapeConstant(text) + "\""; }

// A nested array prints one summary line per child and recurses with two more spaces of indent. A
// flat array prints sixteen values per line, each line led by the index of its first value: 40
// values give lines at 0, 16 and 32, and the last line holds 8 values.
void printValues(std::ostream& out, const SerialisedArray& array, const std::string& indent)
{
    if (array.kind == SerialisedArray::Kind::Nested) {
        for (size_t i = 0; i < array.children.size(); ++i) {
            out << indent << "[" << i << "] " << describeArray(array.children[i], 0) << "\n";
            printValues(out, array.children[i], indent + "  ");
        }
        return;
    }
    for (size_t i = 0; i < array.values.size(); i += 16) {
        out << indent << std::setw(5) << i << ":";
        for (size_t k = i; k < std::min(array.values.size(), i + 16); ++k)
            out << " " << array.values[k];
        out << "\n";
    }
}

bool dumpArrayEntry(std::ostream& out, const PackEntryView& entry)
{
    try {
        size_t at = 0;
        SerialisedArray array = decodeArray(entry.payload, at);
        out << "        " << describeArray(array, 0) << "\n";
        printValues(out, array, "        ");
        // decodeArray advances at to the end of the array. Bytes left after it are noted but not
        // counted as damage, so the result stays true.
        if (at != entry.payload.size())
            out << "        note: " << entry.payload.size() - at << " bytes follow the array\n";
        return true;
    } catch (const FormatError& error) {
        out << "ERROR: entry " << entry.number << ": " << error.what() << "\n";
        return false;
    }
}

// Prints each text id with its decoded text, or "(absent)" when the pack holds nothing under that
// id. encoding is the pool's text-encoding constant.
bool dumpTextEntry(std::ostream& out, const PackEntryView& entry, std::u16string_view encoding)
{
    try {
        auto texts = readTextPack(entry.payload);
        out << "        " << texts.size() << " texts\n";
        for (size_t id = 0; id < texts.size(); ++id) {
            out << "        " << id << "\t";
            if (texts[id])
                out << escapeConstant(decodeGameText(*texts[id], encoding)) << "\n";
            else
                out << "(absent)\n";
        }
        return true;
    } catch (const FormatError& error) {
        out << "ERROR: entry " << entry.number << ": " << error.what() << "\n";
        return false;
    }
}

bool dumpPack(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index, int32_t constant,
              const std::vector<std::u16string>& pool, EntryKind kind)
{
    const std::u16string& name = pool[static_cast<size_t>(constant)];
    out << "\npack " << shown(name) << " (constant " << constant << ")";
    const ArchiveRecord* record = index.find(std::u16string_view(name));
    if (!record) {
        out << ": not in the archive\n";
        // A pack the archive lacks is only noted and keeps the overall result true.
        return true;
    }
    auto base = entryData(archive, *record);
    if (!base) {
        out << "\nERROR: the pack lies outside the archive\n";
        return false;
    }
    // files[0] is the base pack, whose header gives the file count. File i, counting from 1, is
    // looked up under subPackName of the pack name, the pool's separator and i. A count of 1 or
    // less leaves only the base. A missing sub-file throws, and the catch below prints it as an
    // ERROR line.
    std::vector<std::span<const uint8_t>> files { *base };
    try {
        const int32_t fileCount = packFileCount(*base);
        const std::u16string& separator = pool[sc::kSubPackSeparator];
        for (int32_t i = 1; i < fileCount; ++i) {
            std::u16string subName = subPackName(name, separator, i);
            const ArchiveRecord* sub = index.find(std::u16string_view(subName));
            auto data = sub ? entryData(archive, *sub) : std::nullopt;
            if (!data)
                throw FormatError("sub-pack file " + std::to_string(i) + " " + utf16ToUtf8(subName) + " is missing");
            files.push_back(*data);
        }
        // readPack receives the files in order 0 to count-1, which is why they are pushed in that
        // order.
        PackContents pack = readPack(files);
        out << ": " << pack.entryCount << " entries in " << pack.fileCount << " file" << (pack.fileCount == 1 ? "" : "s");
        // For a pack of several files, firstEntries gives the number of the first entry in each
        // file.
        if (pack.fileCount > 1) {
            out << " (first entries";
            for (int32_t f : pack.firstEntries)
                out << " " << f;
            out << ")";
        }
        out << "\n" << std::setw(6) << "#" << std::setw(6) << "file" << std::setw(11) << "offset" << std::setw(11) << "size"
            << std::setw(8) << "format" << "\n";
        // good accumulates instead of returning early, so every entry is still listed after one
        // fails.
        bool good = true;
        for (const PackEntryView& entry : pack.entries) {
            out << std::setw(6) << entry.number << std::setw(6) << entry.file << std::setw(11) << entry.offset << std::setw(11)
                << entry.size << std::setw(8) << (entry.format ? std::to_string(*entry.format) : std::string("-")) << "\n";
            // An entry carrying a refusal is reported and not decoded.
            if (!entry.refusal.empty()) {
                out << "ERROR: " << entry.refusal << "\n";
                good = false;
                continue;
            }
            // An entry that runs past its file is an error but is still decoded below.
            if (entry.pastFile > 0) {
                out << "ERROR: entry " << entry.number << " runs " << entry.pastFile << " bytes past the end of its file (the game reads them as 0)\n";
                good = false;
            }
            // Entries without a format have nothing to decode, so they get only their table row.
            if (!entry.format)
                continue;
            // The decoder is called before "&& good", so it still runs after an earlier entry has
            // failed.
            if (kind == EntryKind::Arrays)
                good = dumpArrayEntry(out, entry) && good;
            else if (kind == EntryKind::Texts)
                good = dumpTextEntry(out, entry, pool[sc::kTextEncoding]) && good;
            else if (kind == EntryKind::Sprites)
                good = dumpSpriteEntry(out, entry) && good;
        }
        return good;
    } catch (const FormatError& error) {
        out << "\nERROR: " << error.what() << "\n";
        return false;
    }
}

bool dumpStringTable(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index,
                     const std::vector<std::u16string>& pool)
{
    const std::u16string& name = pool[static_cast<size_t>(sc::kMediaTypeTable)];
    out << "\nstring table " << shown(name) << " (constant " << sc::kMediaTypeTable << ")";
    const ArchiveRecord* record = index.find(std::u16string_view(name));
    if (!record) {
        out << ": not in the archive\n";
        return true;
    }
    auto data = entryData(archive, *record);
    // A table outside the archive is thrown inside the try, so it is reported like a decoding
    // failure.
    try {
        if (!data)
            throw FormatError("the table lies outside the archive");
        auto strings = readStringTable(*data);
        out << ": " << strings.size() << " strings\n";
        for (size_t i = 0; i < strings.size(); ++i)
            out << std::setw(6) << i << "  " << shown(decodeGameText(strings[i], pool[sc::kTextEncoding])) << "\n";
        return true;
    } catch (const FormatError& error) {
        out << "\nERROR: " << error.what() << "\n";
        return false;
    }
}

}

bool dumpGameResources(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index,
                       const std::vector<std::u16string>& pool)
{
    // A pool too small to hold the resource constants lists nothing and counts as success. An
    // example is the empty pool bardump passes when constants.bin is absent.
    if (pool.size() < static_cast<size_t>(sc::kMinimumPoolSize)) {
        out << "\nnote: the pool holds " << pool.size() << " constants, too few to name the game's resources\n";
        return true;
    }
    bool good = dumpStringTable(out, archive, index, pool);
    for (int32_t constant : roles::kPackNames) {
        // The constant alone decides the decoding: the start-up pack is decoded as arrays, the
        // text pack as texts and the sprite pack as sprites. Every other pack is opaque.
        const EntryKind kind = constant == sc::kStartupPack ? EntryKind::Arrays
            : constant == sc::kTextPack                     ? EntryKind::Texts
            : constant == sc::kSpritePack                   ? EntryKind::Sprites
                                                               : EntryKind::Opaque;
        good = dumpPack(out, archive, index, constant, pool, kind) && good;
    }
    return good;
}

}
