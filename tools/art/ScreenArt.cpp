/*
 * Builds front-end sprites in two passes. splitSource pulls this builder's own lines (markers,
 * palette, fixed, transparent, hide) out of the source and passes every other line on to
 * buildSpriteArt. applyExtras then edits the sprite that buildSpriteArt returns, in a fixed order:
 * the transparent index moves, fixed colours move to their indexes, derived palettes are copied
 * from the resulting palette 0, hidden colours are written into them, and marker parts are
 * appended. Problems go to the Issues list, and any new issue stops the build before writeSprite
 * runs.
 */
#include "tools/art/ScreenArt.h"

#include "tools/formats/FormatError.h"
#include "tools/art/PaletteBuild.h"
#include "tools/formats/SourceText.h"
#include "tools/art/SpriteArt.h"
#include "tools/formats/SpriteWriter.h"

#include <algorithm>
#include <string>

namespace tools {

namespace {

// One markers line: the frame it targets and its points, with the source line kept for later
// reports.
struct Markers {
    int line = 0;
    int32_t frame = 0;
    std::vector<std::pair<int32_t, int32_t>> points;
};

// One palette line; when grey is set each colour is mixed toward its own grey, otherwise toward
// colour.
struct PaletteRule {
    int line = 0;
    int32_t number = 0;
    bool grey = false;
    uint32_t colour = 0;
    int32_t percent = 0;
};

// One fixed line: the palette colour nearest colour is to be moved to index.
struct FixedColour {
    int line = 0;
    int32_t index = 0;
    uint32_t colour = 0;
};

// In palette `number`, the colour nearest `colour` takes the colour that the one nearest `under`
// has there: what is drawn in it vanishes into what lies under it.
struct HiddenColour {
    int line = 0;
    int32_t number = 0;
    uint32_t colour = 0;
    uint32_t under = 0;
};

// All extra lines gathered from the source. transparentLine stays 0 until a transparent line is
// seen, which both records where it was and blocks a second one.
struct Extras {
    int transparentLine = 0;
    int32_t transparent = 0; // the transparent colour's index
    std::vector<Markers> markers;
    std::vector<PaletteRule> palettes;
    std::vector<FixedColour> fixed;
    std::vector<HiddenColour> hidden;
};

// Accepts an optional leading '-' before a number up to 4096, so "-12" gives -12.
bool parseSigned(std::string_view text, int32_t& out)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    if (!source::parseNumber(text, 4096, out))
        return false;
    if (negative)
        out = -out;
    return true;
}

// Parses RRGGBB and forces alpha to 0xFF.
bool parseOpaqueColour(const std::string& hex, uint32_t& out)
{
    if (!palette::parseRgb(hex, out))
        return false;
    out |= 0xFF000000u;
    return true;
}

// Splits the source into the art pipeline's lines and this builder's own.
std::string splitSource(std::string_view text, const std::string& name, Extras& extras, Issues& issues)
{
    // Every line that is not one of this builder's keywords, blank lines included, is copied to
    // the returned text unchanged.
    std::string art;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        auto w = source::words(raw);
        if (w.empty() || (w[0] != "markers" && w[0] != "palette" && w[0] != "fixed" && w[0] != "transparent" && w[0] != "hide")) {
            art.append(raw);
            art.push_back('\n');
            return;
        }
        art.push_back('\n'); // keeps the line numbers of the art pipeline's findings
        if (w[0] == "markers" && w.size() >= 3) {
            Markers m;
            m.line = line;
            // A bad frame number or a bad point rejects the whole markers line.
            if (!source::parseNumber(w[1], 1023, m.frame)) {
                report("expected \"markers FRAME X,Y ...\"");
                return;
            }
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t comma = w[i].find(',');
                int32_t x = 0, y = 0;
                if (comma == std::string::npos || !parseSigned(w[i].substr(0, comma), x) || !parseSigned(w[i].substr(comma + 1), y)) {
                    report("\"" + w[i] + "\": expected X,Y");
                    return;
                }
                m.points.push_back({ x, y });
            }
            extras.markers.push_back(std::move(m));
        } else if (w[0] == "palette" && (w.size() == 4 || w.size() == 5)) {
            PaletteRule rule;
            rule.line = line;
            // Palette numbers run 1..15 and must follow on from the lines before, so the third
            // palette line must say 3.
            bool ok = source::parseNumber(w[1], 15, rule.number) && rule.number >= 1;
            if (w[2] == "grey" && w.size() == 4) {
                rule.grey = true;
                ok = ok && source::parseNumber(w[3], 100, rule.percent);
            } else if (w[2] == "tint" && w.size() == 5) {
                ok = ok && parseOpaqueColour(w[3], rule.colour) && source::parseNumber(w[4], 100, rule.percent);
            } else {
                ok = false;
            }
            if (!ok || rule.number != static_cast<int32_t>(extras.palettes.size()) + 1) {
                report("expected \"palette N grey PERCENT\" or \"palette N tint RRGGBB PERCENT\", palettes numbered from 1 in order");
                return;
            }
            extras.palettes.push_back(rule);
        } else if (w[0] == "fixed" && w.size() == 3) {
            FixedColour fixed;
            fixed.line = line;
            if (!source::parseNumber(w[1], 255, fixed.index) || !parseOpaqueColour(w[2], fixed.colour)) {
                report("expected \"fixed INDEX RRGGBB\"");
                return;
            }
            extras.fixed.push_back(fixed);
        } else if (w[0] == "hide" && w.size() == 5 && w[3] == "under") {
            HiddenColour hidden;
            hidden.line = line;
            // Whether palette N exists is not checked here but in applyExtras, after all palette
            // lines are known.
            if (!source::parseNumber(w[1], 15, hidden.number) || hidden.number < 1 || !parseOpaqueColour(w[2], hidden.colour)
                || !parseOpaqueColour(w[4], hidden.under)) {
                report("expected \"hide N RRGGBB under RRGGBB\"");
                return;
            }
            extras.hidden.push_back(hidden);
        } else if (w[0] == "transparent" && w.size() == 2 && extras.transparentLine == 0) {
            extras.transparentLine = line;
            if (!source::parseNumber(w[1], 255, extras.transparent))
                report("expected \"transparent INDEX\"");
        } else {
            report("unknown or malformed line");
        }
    });
    return art;
}

// Applies the extra lines to a sprite from the art pipeline and returns true only when no issue
// was added; an empty palette list returns false at once.
bool applyExtras(sprite::Sprite& sprite, const Extras& extras, const std::string& name, Issues& issues)
{
    const size_t before = issues.size();
    if (sprite.palettes.empty())
        return false;
    std::vector<uint32_t>& base = sprite.palettes[0];
    // Reports an index past the end of palette 0 and returns true, so the caller skips that line.
    auto pastPalette = [&](int line, int32_t index) {
        if (static_cast<size_t>(index) < base.size())
            return false;
        issues.push_back({ name, line, "index " + std::to_string(index) + " is past the palette of " + std::to_string(base.size()) + " colours" });
        return true;
    };
    // The art pipeline puts the transparent colour at index 0; it moves first, so that the fixed
    // colours may take index 0.
    if (extras.transparent != 0 && !pastPalette(extras.transparentLine, extras.transparent))
        palette::swapIndexes(sprite, 0, extras.transparent);
    // Each fixed colour swaps its nearest visible entry into its index throughout the sprite,
    // acting on the layout the earlier swaps left.
    for (const FixedColour& fixed : extras.fixed) {
        if (pastPalette(fixed.line, fixed.index))
            continue;
        // The target index must hold a visible colour; after the transparent move, index 0 can
        // pass this check.
        if (!palette::isVisible(base[static_cast<size_t>(fixed.index)])) {
            issues.push_back({ name, fixed.line, "index " + std::to_string(fixed.index) + " is the transparent colour" });
            continue;
        }
        const size_t best = palette::nearestVisible(base, fixed.colour);
        // A match must lie within 3 * 24 * 24 = 1728 as palette::distance measures it; best equals
        // base.size() when there is no visible entry.
        if (best == base.size() || palette::distance(base[best], fixed.colour) > 3 * 24 * 24) {
            issues.push_back({ name, fixed.line, "no colour of the picture is near the fixed colour" });
            continue;
        }
        palette::swapIndexes(sprite, static_cast<int32_t>(best), fixed.index);
    }
    // A copy, taken after all index moves so every derived palette shares the final layout. The
    // push_back below may reallocate sprite.palettes, which would leave a reference into it
    // dangling.
    const std::vector<uint32_t> first = sprite.palettes[0];
    for (const PaletteRule& rule : extras.palettes) {
        // Each derived palette maps every colour of the copy through the mix: "palette 1 grey 50"
        // moves each colour halfway toward its own grey.
        sprite.palettes.push_back(palette::variant(first, [&](uint32_t c) {
            return palette::offKey(palette::mix(c, rule.grey ? palette::greyOf(c) : rule.colour, rule.percent));
        }));
    }
    for (const HiddenColour& hidden : extras.hidden) {
        // Palettes count from the base at 0, so N must be below the palette count; with two
        // palette lines, N may be 1 or 2.
        if (static_cast<size_t>(hidden.number) >= sprite.palettes.size()) {
            issues.push_back({ name, hidden.line, "palette " + std::to_string(hidden.number) + " is not defined above" });
            continue;
        }
        // Both colours are looked up in the copied palette 0 with the same 1728 bound, giving
        // indexes that hold in every palette.
        const size_t from = palette::nearestVisible(first, hidden.colour);
        const size_t to = palette::nearestVisible(first, hidden.under);
        if (from == first.size() || to == first.size() || palette::distance(first[from], hidden.colour) > 3 * 24 * 24
            || palette::distance(first[to], hidden.under) > 3 * 24 * 24) {
            issues.push_back({ name, hidden.line, "no colour of the picture is near the hidden colour or the one under it" });
            continue;
        }
        if (from == to) {
            issues.push_back({ name, hidden.line, "the hidden colour and the one under it are the same palette entry" });
            continue;
        }
        std::vector<uint32_t>& variant = sprite.palettes[static_cast<size_t>(hidden.number)];
        // Only palette N changes: the hidden entry takes the colour the under entry has in that
        // palette.
        variant[from] = variant[to];
    }
    if (sprite.palettes.size() > 16)
        issues.push_back({ name, 0, "more than 16 palettes" });
    // All markers share one 1 x 1 marker module, appended after every other module.
    if (!extras.markers.empty()) {
        sprite::Module marker;
        marker.kind = sprite::ModuleKind::Marker;
        marker.width = 1;
        marker.height = 1;
        const int32_t index = static_cast<int32_t>(sprite.modules.size());
        sprite.modules.push_back(marker);
        for (const Markers& m : extras.markers) {
            // A markers line for a missing frame is reported and skipped; other lines still add
            // their points.
            if (static_cast<size_t>(m.frame) >= sprite.frames.size()) {
                issues.push_back({ name, m.line, "frame " + std::to_string(m.frame) + " does not exist" });
                continue;
            }
            for (const auto& [x, y] : m.points)
                sprite.frames[static_cast<size_t>(m.frame)].parts.push_back({ index, x, y, 0 });
        }
    }
    return issues.size() == before;
}

}

// Reads the source and splits it, stopping on any splitting issue before the art pipeline runs.
std::optional<std::vector<uint8_t>> buildScreenArtBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    auto text = source::readFile(sourcePath);
    if (!text) {
        issues.push_back({ name, 0, "cannot read the screen art source" });
        return std::nullopt;
    }
    Extras extras;
    const size_t before = issues.size();
    const std::string art = splitSource(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), name, extras, issues);
    if (issues.size() != before)
        return std::nullopt;
    // buildSpriteArt gets the same path, so the SVG is still found relative to the screen source's
    // folder.
    auto sprite = buildSpriteArt(art, sourcePath, issues);
    if (!sprite || !applyExtras(*sprite, extras, name, issues))
        return std::nullopt;
    // Writing the sprite may throw FormatError, which becomes an issue.
    try {
        return sprite::writeSprite(*sprite);
    } catch (const FormatError& error) {
        issues.push_back({ name, 0, error.what() });
        return std::nullopt;
    }
}

}
