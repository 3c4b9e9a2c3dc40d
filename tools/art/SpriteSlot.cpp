/*
 * Reads a slot source line by line, builds the drawn sprite named by its art line through
 * buildSpriteArt, and collects palette, frame-count, animation-count and marker requests. Only
 * when every line was read without a new issue is the sprite extended: palettes derived from
 * palette 0, copies of the last frame, marker parts sharing one added marker module, and one-frame
 * animations. buildSpriteSlotBytes hands this reader to buildSpriteFromSource, which reads the
 * file and writes the finished sprite as pack bytes. Any issue appended during the build makes the
 * result empty.
 */
#include "tools/art/SpriteSlot.h"
#include "tools/art/SpriteSourceBuild.h"

#include "tools/formats/FormatError.h"
#include "tools/art/PaletteBuild.h"
#include "tools/formats/SourceText.h"
#include "tools/art/SpriteArt.h"
#include "tools/formats/SpriteWriter.h"

#include <string>

namespace tools {

namespace {

// Splits at the first comma; each half may start with a minus and its magnitude is limited to
// 32767, so "-5,12" gives x = -5, y = 12, and text without a comma fails.
bool parsePoint(const std::string& text, int32_t& x, int32_t& y)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    auto signedPart = [](std::string part, int32_t& out) {
        const bool negative = !part.empty() && part[0] == '-';
        if (negative)
            part.erase(0, 1);
        if (!source::parseNumber(part, 32767, out))
            return false;
        if (negative)
            out = -out;
        return true;
    };
    return signedPart(text.substr(0, comma), x) && signedPart(text.substr(comma + 1), y);
}

}

std::optional<sprite::Sprite> buildSpriteSlot(std::string_view text, const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    // Only issues appended after this count decide failure, so issues already in the list from
    // other sources do not stop this build.
    const size_t before = issues.size();
    std::optional<sprite::Sprite> out;
    int32_t frameTarget = 0, animTarget = 0;
    struct Palette {
        int line;
        bool grey;
        uint32_t colour;
        int32_t amount;
    };
    std::vector<Palette> palettes;
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> markers;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        auto w = source::words(raw);
        if (w.empty())
            return;
        // An art line with an unsafe path, or one after a sprite was already built, matches no
        // branch and is reported by the final else.
        if (w[0] == "art" && w.size() == 2 && source::safeRelativePath(w[1]) && !out) {
            const std::filesystem::path art = sourcePath.parent_path() / w[1];
            auto bytes = source::readFile(art);
            if (!bytes) {
                report("cannot read " + art.string());
                return;
            }
            // The art file's own path is passed so its svg line resolves against the art file's
            // folder and its issues name that file.
            out = buildSpriteArt(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), art, issues);
        } else if (w[0] == "palette" && (w.size() == 5 || w.size() == 4)) {
            int32_t p = 0;
            Palette palette { line, w[2] == "grey", 0, 0 };
            // Palette 0 comes from the art, so numbers run from 1 and must follow on: a "palette
            // 2" line before "palette 1" is reported. The grey form has four words with V up to
            // 255, the tint form five with a percentage up to 100.
            const bool ok = source::parseNumber(w[1], sprite::kMaxPalettes - 1, p)
                && p == static_cast<int32_t>(palettes.size()) + 1
                && (palette.grey ? w.size() == 4 && source::parseNumber(w[3], 255, palette.amount)
                                 : w[2] == "tint" && w.size() == 5 && palette::parseRgb(w[3], palette.colour)
                                       && source::parseNumber(w[4], 100, palette.amount));
            if (!ok)
                report("expected \"palette P tint RRGGBB PERCENT\" or \"palette P grey V\", palettes numbered 1, 2, ... in order");
            else
                palettes.push_back(palette);
        } else if (w[0] == "frames" && w.size() == 2) {
            if (!source::parseNumber(w[1], sprite::kMaxIndex + 1, frameTarget))
                report("frames is a number up to " + std::to_string(sprite::kMaxIndex + 1));
        } else if (w[0] == "anims" && w.size() == 2) {
            if (!source::parseNumber(w[1], 255, animTarget))
                report("anims is a number up to 255");
        } else if (w[0] == "markers" && w.size() >= 3) {
            int32_t frame = 0;
            // The frame number is only bounded here; whether the frame exists is checked after the
            // frame copies are made.
            if (!source::parseNumber(w[1], sprite::kMaxIndex, frame)) {
                report("expected \"markers FRAME X,Y ...\"");
                return;
            }
            for (size_t i = 2; i < w.size(); ++i) {
                int32_t x = 0, y = 0;
                if (!parsePoint(w[i], x, y))
                    report("\"" + w[i] + "\": expected X,Y");
                else
                    markers.push_back({ frame, { x, y } });
            }
        } else {
            report("expected art, palette, frames, anims or markers with their values, got \"" + std::string(raw) + "\"");
        }
    });
    // An issue is added only when nothing was reported, so an unreadable or failed art file is not
    // reported twice.
    if (!out) {
        if (issues.size() == before)
            issues.push_back({ name, 0, "no \"art\" line" });
        return std::nullopt;
    }
    if (issues.size() != before)
        return std::nullopt;
    sprite::Sprite& s = *out;
    if (s.frames.empty() || s.palettes.empty()) {
        issues.push_back({ name, 0, "the drawn sprite has no frames or no palette" });
        return std::nullopt;
    }
    // Copied, not referenced: pushing new palettes onto s.palettes may reallocate and leave a
    // reference to palette 0 dangling.
    const std::vector<uint32_t> base = s.palettes[0];
    for (const Palette& p : palettes) {
        // A grey palette is flat: its red channel is the alpha the alpha-palette load reads.
        s.palettes.push_back(palette::variant(base, [&](uint32_t c) {
            // Multiplying by 0x010101 puts V in red, green and blue alike, so V = 128 gives
            // 0xFF808080.
            return p.grey ? 0xFF000000u | static_cast<uint32_t>(p.amount) * 0x010101u : palette::mix(c, p.colour, p.amount);
        }));
    }
    // back() is valid because empty frames were rejected above; a target below the current count
    // removes nothing.
    while (static_cast<int32_t>(s.frames.size()) < frameTarget)
        s.frames.push_back(s.frames.back());
    // The marker module is added on the first valid marker and shared by all of them; without
    // valid markers none is added.
    int32_t markerModule = -1;
    for (const auto& [frame, point] : markers) {
        if (frame >= static_cast<int32_t>(s.frames.size())) {
            issues.push_back({ name, 0, "markers: frame " + std::to_string(frame) + " does not exist" });
            continue;
        }
        if (markerModule < 0) {
            sprite::Module marker;
            marker.kind = sprite::ModuleKind::Marker;
            markerModule = static_cast<int32_t>(s.modules.size());
            s.modules.push_back(marker);
        }
        s.frames[static_cast<size_t>(frame)].parts.push_back({ markerModule, point.first, point.second, 0 });
    }
    const int32_t frameCount = static_cast<int32_t>(s.frames.size());
    while (static_cast<int32_t>(s.anims.size()) < animTarget) {
        sprite::Anim anim;
        // frameCount is at least 1 here, so the modulo is defined. With 3 frames, 1 animation and
        // a target of 5, animations 1 to 4 show frames 1, 2, 0, 1.
        anim.frames.push_back({ static_cast<int32_t>(s.anims.size()) % frameCount, 1, 0, 0, 0 });
        s.anims.push_back(anim);
    }
    // Markers naming a missing frame were reported above and end the build here.
    if (issues.size() != before)
        return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> buildSpriteSlotBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    return sprite::buildSpriteFromSource(sourcePath, "the slot source", issues, [](std::string_view text, const std::filesystem::path& path, Issues& found) {
        return buildSpriteSlot(text, path, found);
    });
}

}
