/*
 * Prints a summary of one sprite entry, and renders a single sprite frame to a PNG file.
 * dumpSpriteEntry reads the payload with sprite::readSprite and prints counts per module kind,
 * totals for frames and animations, the layout when it is not plain, every palette's colours, each
 * frame's rectangle and each animation's tick total. A FormatError there becomes an "ERROR:" line
 * and a false result. writeSpriteFramePng finds the pack by its pool constant and gathers its base
 * and sub-pack files in order before reading the pack. It then checks the entry and frame numbers
 * and writes the rendered frame; each failure throws FormatError.
 */
#include "tools/bardump/SpriteDump.h"

#include "tools/builder/ConstantRoles.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/SpriteReader.h"

#include <iomanip>
#include <sstream>

namespace tools {

namespace {

// Uppercase hex with a 0x prefix, zero-padded to digits: hex(255, 4) gives "0x00FF". Wider values
// are printed in full, not cut.
std::string hex(uint32_t value, int digits)
{
    std::ostringstream s;
    s << "0x" << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
    return s.str();
}

const char* kindName(sprite::ModuleKind kind)
{
    // Indexed by the kind's numeric value masked to its low three bits, so the table order must
    // follow the ModuleKind numbering, and no value reads past the eight names.
    static const char* kNames[] = { "image", "rect", "fill-rect", "arc", "fill-arc", "marker", "triangle", "fill-triangle" };
    return kNames[static_cast<int>(kind) & 7];
}

}

bool dumpSpriteEntry(std::ostream& out, const PackEntryView& entry)
{
    try {
        const sprite::Sprite s = sprite::readSprite(entry.payload);
        // Uses the same mask as kindName, so each count lines up with the name printed beside it.
        int32_t kinds[8] = {};
        for (const auto& m : s.modules)
            ++kinds[static_cast<int>(m.kind) & 7];
        // fmodules totals the parts of every frame, and aframes totals the frames of every
        // animation.
        size_t fmodules = 0, aframes = 0;
        for (const auto& f : s.frames)
            fmodules += f.parts.size();
        for (const auto& a : s.anims)
            aframes += a.frames.size();
        out << "        sprite: flags " << hex(s.flags, 8) << ", " << s.modules.size() << " modules (";
        bool first = true;
        // Only kinds that occur are printed, joined by commas: 3 images and 1 rect give "(3 image,
        // 1 rect)".
        for (int k = 0; k < 8; ++k) {
            if (!kinds[k])
                continue;
            out << (first ? "" : ", ") << kinds[k] << " " << kindName(static_cast<sprite::ModuleKind>(k));
            first = false;
        }
        out << "), " << fmodules << " frame modules, " << s.frames.size() << " frames, " << aframes << " animation frames, "
            << s.anims.size() << " animations\n";
        if (s.layout != sprite::Layout::Plain)
            out << "        layout: " << sprite::layoutName(s.layout) << "\n";
        if (!s.palettes.empty()) {
            // The header takes palette 0's size as the colour count. Each palette then prints
            // eight colours per line, with continuation lines indented under the first colour.
            out << "        palettes: " << s.palettes.size() << " x " << s.palettes[0].size() << " colours, format "
                << hex(s.paletteFormat, 4) << ", pixel encoding " << hex(s.encoding, 4) << "\n";
            for (size_t p = 0; p < s.palettes.size(); ++p) {
                out << "        palette " << p << ":";
                for (size_t c = 0; c < s.palettes[p].size(); ++c)
                    out << (c % 8 == 0 && c ? "\n                  " : " ") << hex(s.palettes[p][c], 8);
                out << "\n";
            }
        }
        for (size_t f = 0; f < s.frames.size(); ++f) {
            const auto& r = s.frames[f].rect;
            // rect holds x, y, width and height, in that order.
            out << "        frame " << f << ": " << s.frames[f].parts.size() << " modules, x " << r[0] << ", y " << r[1] << ", "
                << r[2] << " x " << r[3] << "\n";
        }
        for (size_t a = 0; a < s.anims.size(); ++a) {
            // The sum of the frames' ticks is the animation's total length.
            int32_t ticks = 0;
            for (const auto& af : s.anims[a].frames)
                ticks += af.ticks;
            out << "        animation " << a << ": " << s.anims[a].frames.size() << " frames, " << ticks << " ticks\n";
        }
        return true;
    } catch (const FormatError& error) {
        out << "ERROR: entry " << entry.number << ": " << error.what() << "\n";
        return false;
    }
}

void writeSpriteFramePng(std::span<const uint8_t> archive, const ArchiveIndex& index, const std::vector<std::u16string>& pool,
                         int32_t packConstant, int32_t entry, int32_t frame, const std::string& path)
{
    // A negative or too-large constant is rejected before the pool is indexed. With the empty pool
    // bardump passes when constants.bin is missing, every constant is rejected here.
    if (packConstant < 0 || static_cast<size_t>(packConstant) >= pool.size())
        throw FormatError("no string constant " + std::to_string(packConstant) + " names a pack");
    const std::u16string& name = pool[static_cast<size_t>(packConstant)];
    const ArchiveRecord* record = index.find(std::u16string_view(name));
    auto base = record ? entryData(archive, *record) : std::nullopt;
    if (!base)
        throw FormatError("the pack " + utf16ToUtf8(name) + " is not in the archive");
    std::vector<std::span<const uint8_t>> files { *base };
    const int32_t fileCount = packFileCount(*base);
    for (int32_t i = 1; i < fileCount; ++i) {
        std::u16string subName = subPackName(name, pool[tolv::sc::kSubPackSeparator], i);
        const ArchiveRecord* sub = index.find(std::u16string_view(subName));
        auto data = sub ? entryData(archive, *sub) : std::nullopt;
        if (!data)
            throw FormatError("sub-pack file " + utf16ToUtf8(subName) + " is missing");
        files.push_back(*data);
    }
    PackContents pack = readPack(files);
    // An entry without a format is refused like a number out of range, before readSprite is
    // reached.
    if (entry < 0 || entry >= pack.entryCount || !pack.entries[static_cast<size_t>(entry)].format)
        throw FormatError("the pack has no entry " + std::to_string(entry));
    const sprite::Sprite s = sprite::readSprite(pack.entries[static_cast<size_t>(entry)].payload);
    if (frame < 0 || frame >= static_cast<int32_t>(s.frames.size()))
        throw FormatError("the sprite has " + std::to_string(s.frames.size()) + " frames, no frame " + std::to_string(frame));
    // The last argument to renderFrame selects palette 0.
    writePng(sprite::renderFrame(s, frame, 0), path.c_str());
}

}
