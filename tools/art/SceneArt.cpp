/*
 * Builds a one-frame sprite from a scene source. parseScene reads the source lines into a
 * SceneSource; buildSceneArt then renders the SVG once as written, and once more for each variant
 * that swaps colours. It quantises every visible pixel's colours across all drawings together into
 * one shared index layout. Each drawing then gets its own palette of the groups' mean colours,
 * tinted for variants, and the chosen area is cut into modules that frame 0 places relative to the
 * origin. Visibility is judged on the base drawing alone, and every problem goes to the Issues
 * list and ends the build with no sprite.
 */
#include "tools/art/SceneArt.h"
#include "tools/art/SpriteSourceBuild.h"

#include "tools/formats/FormatError.h"
#include "tools/art/PaletteBuild.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/art/SvgRender.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>

namespace tools {

namespace {

// Upper bound for the module width and height accepted by the "module" line; the default 200 x 200
// stays under it.
constexpr int32_t kMaxModuleSide = 255;

// One palette variant's recolouring: swaps are applied to the SVG text before a new drawing is
// rendered, tints to the resulting palette colours afterwards, each list kept in source order.
struct Variant {
    std::vector<std::pair<std::string, std::string>> swaps; // "#aaaaaa" -> "#bbbbbb", lower case
    std::vector<std::pair<uint32_t, int32_t>> tints;        // colour, percent
};

// Everything a scene source line can set. moduleWidth and moduleHeight default to 200, and colours
// stays 0 until a "colours" line sets it, which is how a missing line is detected.
struct SceneSource {
    std::string svg;
    std::string piece;
    bool hasArea = false;
    std::array<int32_t, 4> area {};
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t moduleWidth = 200;
    int32_t moduleHeight = 200;
    int32_t colours = 0;
    std::vector<Variant> variants; // palettes 1, 2, ...
};

// Returns a lower-cased copy; the cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads the source one line at a time, reporting each malformed line against its line number and
// carrying on, so one run lists every problem; the caller treats any new issue as failure.
SceneSource parseScene(std::string_view text, const std::string& name, Issues& issues)
{
    SceneSource s;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        const auto w = source::words(raw);
        if (w.empty())
            return;
        if (w[0] == "svg" && w.size() == 2 && source::safeRelativePath(w[1])) {
            s.svg = w[1];
        } else if (w[0] == "piece" && w.size() == 2) {
            s.piece = w[1];
        } else if (w[0] == "area" && w.size() == 5) {
            // hasArea is set even when a number fails to parse, but the reported issue stops the
            // build before the area is used.
            s.hasArea = true;
            for (size_t i = 0; i < 4; ++i)
                if (!source::parseNumber(w[i + 1], 4096, s.area[i]))
                    report("area: X Y W H are numbers 0..4096");
            if (s.area[2] < 1 || s.area[3] < 1)
                report("area: the width and height must be at least 1");
        } else if (w[0] == "origin" && w.size() == 3) {
            if (!source::parseNumber(w[1], 4096, s.originX) || !source::parseNumber(w[2], 4096, s.originY))
                report("origin: X Y are numbers 0..4096");
        } else if (w[0] == "module" && w.size() == 3) {
            // Both sides are bounded by kMaxModuleSide; a side of 0 parses but is rejected by the
            // extra checks.
            if (!source::parseNumber(w[1], kMaxModuleSide, s.moduleWidth) || !source::parseNumber(w[2], kMaxModuleSide, s.moduleHeight)
                || s.moduleWidth < 1 || s.moduleHeight < 1)
                report("module: W H are numbers 1.." + std::to_string(kMaxModuleSide) + " (the game decodes a module in a 255 x 255 buffer)");
        } else if (w[0] == "colours" && w.size() == 2) {
            if (!source::parseNumber(w[1], 256, s.colours) || s.colours < 2)
                report("colours is a number 2..256");
        } else if (w[0] == "variant" && w.size() >= 4) {
            int32_t v = 0;
            // A variant line may name any variant already started or the next new one. With
            // variants 1 and 2 started, "variant 3" opens a new one, "variant 1" adds to the
            // first, and "variant 4" is rejected.
            const int32_t next = static_cast<int32_t>(s.variants.size()) + 1;
            // The upper bound keeps one palette slot for the base drawing, which takes palette 0.
            if (!source::parseNumber(w[1], sprite::kMaxPalettes - 1, v) || v < 1 || v > next) {
                report("variant: palettes are numbered 1, 2, ... in order");
                // Returning here skips the rest of the line, so no variant is started for a bad
                // number.
                return;
            }
            if (v == next)
                s.variants.emplace_back();
            Variant& variant = s.variants[static_cast<size_t>(v - 1)];
            if (w[2] == "tint" && w.size() == 5) {
                uint32_t colour = 0;
                int32_t percent = 0;
                if (!palette::parseRgb(w[3], colour) || !source::parseNumber(w[4], 100, percent))
                    report("expected \"variant V tint RRGGBB PERCENT\"");
                else
                    variant.tints.push_back({ colour, percent });
            } else if (w[2] == "swap") {
                // Each remaining word is one swap; a bad word is reported and skipped while the
                // others on the line are still kept.
                for (size_t i = 3; i < w.size(); ++i) {
                    uint32_t a = 0, b = 0;
                    const size_t eq = w[i].find('=');
                    // Both sides must parse as RGB; they are stored as lower-case "#rrggbb" text
                    // so swapColours can compare them with the lower-cased SVG text.
                    if (eq == std::string::npos || !palette::parseRgb(w[i].substr(0, eq), a) || !palette::parseRgb(w[i].substr(eq + 1), b))
                        report("\"" + w[i] + "\": expected AAAAAA=BBBBBB");
                    else
                        variant.swaps.push_back({ "#" + lower(w[i].substr(0, eq)), "#" + lower(w[i].substr(eq + 1)) });
                }
            } else {
                report("expected \"variant V swap AAAAAA=BBBBBB ...\" or \"variant V tint RRGGBB PERCENT\"");
            }
        } else {
            report("expected svg, piece, area, origin, module, colours or variant with their values, got \"" + std::string(raw) + "\"");
        }
    });
    if (s.svg.empty())
        issues.push_back({ name, 0, "no \"svg\" line" });
    if (s.colours == 0)
        issues.push_back({ name, 0, "no \"colours\" line" });
    return s;
}

// The SVG text with every written colour of the swaps replaced (case ignored), all at once so
// that one swap's result is never swapped again.
std::string swapColours(const std::string& svg, const std::vector<std::pair<std::string, std::string>>& swaps)
{
    if (swaps.empty())
        return svg;
    std::string out;
    out.reserve(svg.size());
    // At each '#' with at least seven characters left, those seven are lower-cased and compared
    // with each swap in list order; the first match wins. "#AABBCC" thus matches a swap from
    // "#aabbcc" and is written as that swap's lower-case target.
    for (size_t i = 0; i < svg.size();) {
        bool replaced = false;
        if (svg[i] == '#' && i + 7 <= svg.size()) {
            const std::string written = lower(svg.substr(i, 7));
            for (const auto& [from, to] : swaps) {
                if (written == from) {
                    out += to;
                    i += 7;
                    replaced = true;
                    break;
                }
            }
        }
        // Any other character, including a '#' with no matching swap, is copied one at a time.
        if (!replaced)
            out += svg[i++];
    }
    return out;
}

// Renders SVG text held in memory: its bytes are copied into a vector for SvgDocument, and a
// non-empty piece limits the drawing to that element.
RasterImage draw(const std::string& svgText, const std::string& svgName, const std::string& piece)
{
    const std::vector<uint8_t> bytes(svgText.begin(), svgText.end());
    SvgDocument doc(bytes, svgName);
    return piece.empty() ? doc.render() : doc.renderElement(piece);
}

}

// Returns nullopt whenever an issue was added; parse problems stop the build before the SVG file
// is read.
std::optional<sprite::Sprite> buildSceneArt(std::string_view text, const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    const size_t before = issues.size();
    const SceneSource scene = parseScene(text, name, issues);
    if (issues.size() != before)
        return std::nullopt;
    // The SVG path is resolved against the scene source's own folder.
    const std::filesystem::path svgPath = sourcePath.parent_path() / scene.svg;
    auto svgBytes = source::readFile(svgPath);
    if (!svgBytes) {
        issues.push_back({ name, 0, "cannot read " + svgPath.string() });
        return std::nullopt;
    }
    const std::string svgText(svgBytes->begin(), svgBytes->end());
    try {
        // Parsing and rendering the SVG may throw FormatError; the catch at the end turns it into
        // an issue.
        const RasterImage base = draw(svgText, svgPath.string(), scene.piece);
        auto opaqueAt = [](const RasterImage& image, int32_t x, int32_t y) {
            return palette::isDrawn(image.argb[static_cast<size_t>(y) * image.width + x]);
        };
        // The rectangle of the picture that becomes frame 0.
        int32_t left = 0, top = 0, width = 0, height = 0;
        // An explicit area must fit inside the rendered picture: a 100-wide area at X 450 on a
        // 500-wide picture fails, because 450 + 100 > 500.
        if (scene.hasArea) {
            left = scene.area[0], top = scene.area[1], width = scene.area[2], height = scene.area[3];
            if (left + width > base.width || top + height > base.height) {
                issues.push_back({ name, 0, "the area reaches outside the " + std::to_string(base.width) + " x " + std::to_string(base.height) + " picture" });
                return std::nullopt;
            }
        } else {
            // Without an area, frame 0 is the bounding box of the base drawing's visible pixels; r
            // stays -1 when nothing is visible.
            int32_t l = base.width, t = base.height, r = -1, b = -1;
            for (int32_t y = 0; y < base.height; ++y)
                for (int32_t x = 0; x < base.width; ++x)
                    if (opaqueAt(base, x, y))
                        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            if (r < 0) {
                issues.push_back({ name, 0, "the picture draws nothing" });
                return std::nullopt;
            }
            // The box is inclusive, so visible pixels at x 10 and x 19 give left 10 and width 19 +
            // 1 - 10 = 10.
            left = l, top = t, width = r + 1 - l, height = b + 1 - t;
        }
        // Reads a pixel in area coordinates by adding the chosen left and top.
        auto pixel = [&](const RasterImage& image, int32_t x, int32_t y) {
            return image.argb[static_cast<size_t>(top + y) * image.width + left + x];
        };

        // Every drawing: the picture as written, then each variant's swapped drawing (the picture
        // itself for a variant without swaps).
        std::vector<RasterImage> drawings { base };
        // A variant without swaps reuses the base drawing, so its key entries equal the base ones
        // and its palette differs only by its tints.
        for (const Variant& variant : scene.variants) {
            if (variant.swaps.empty()) {
                drawings.push_back(base);
                continue;
            }
            drawings.push_back(draw(swapColours(svgText, variant.swaps), svgPath.string(), scene.piece));
            // Every drawing must match the base's size, since pixel and keyAt index all drawings
            // with the same area coordinates.
            if (drawings.back().width != base.width || drawings.back().height != base.height) {
                issues.push_back({ name, 0, "a swapped drawing changed the picture's size" });
                return std::nullopt;
            }
        }
        // Each visible pixel's colours in all drawings, quantised together: two parts of the
        // picture that share a colour in one variant but not in another keep separate indexes.
        std::map<std::vector<uint32_t>, uint64_t> counts;
        // For each area pixel in row-major order, keyAt holds a pointer to that pixel's key inside
        // counts, or null for a transparent pixel. std::map never moves its nodes on insert, so
        // the pointers stay valid.
        std::vector<const std::vector<uint32_t>*> keyAt(static_cast<size_t>(width) * height, nullptr);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // Visibility comes from the base drawing alone, so every visible pixel's key has
                // one entry per drawing.
                if (!opaqueAt(base, left + x, top + y))
                    continue;
                std::vector<uint32_t> key;
                for (const RasterImage& d : drawings)
                    key.push_back(pixel(d, x, y) & 0xFFFFFF);
                auto it = counts.emplace(std::move(key), 0).first;
                ++it->second;
                keyAt[static_cast<size_t>(y) * width + x] = &it->first;
            }
        }
        // Only reachable with an explicit area, since a computed bounding box holds at least one
        // visible pixel.
        if (counts.empty()) {
            issues.push_back({ name, 0, "the area holds no visible pixel" });
            return std::nullopt;
        }
        // Index 0 is kept for transparency, so quantiseAcross is given colours - 1 as its limit
        // and group b takes index b + 1.
        const std::vector<palette::KeyGroup> boxes = palette::quantiseAcross(counts, scene.colours - 1);
        // Keys are looked up by address, which works because keyAt stores the very pointers taken
        // from counts.
        std::map<const std::vector<uint32_t>*, uint8_t> indexOf;
        for (size_t b = 0; b < boxes.size(); ++b)
            for (const auto* key : boxes[b].keys)
                indexOf[key] = static_cast<uint8_t>(b + 1);
        // The origin may lie on the area's right or bottom edge, but not beyond it.
        if (scene.originX > width || scene.originY > height) {
            issues.push_back({ name, 0, "the origin lies outside the " + std::to_string(width) + " x " + std::to_string(height) + " area" });
            return std::nullopt;
        }
        // The index of every pixel of the area (0 transparent).
        std::vector<uint8_t> indexes(static_cast<size_t>(width) * height, 0);
        for (size_t i = 0; i < keyAt.size(); ++i)
            if (keyAt[i])
                indexes[i] = indexOf[keyAt[i]];

        sprite::Sprite out;
        // The encoding is chosen from the number of indexes in use, transparency included.
        out.encoding = static_cast<uint16_t>(palette::encodingFor(boxes.size() + 1));
        // One palette per drawing, in drawing order: palette 0 for the base and palette v for
        // variant v, all sharing one index layout.
        for (size_t v = 0; v < drawings.size(); ++v) {
            std::vector<uint32_t> colours { sprite::kTransparent };
            for (const palette::KeyGroup& box : boxes) {
                // box.mean(v) gives the group's colour in drawing v. The tints then mix it toward
                // each tint colour in source order, so a second tint acts on the first one's
                // result.
                uint32_t c = 0xFF000000u | box.mean(v);
                if (v > 0)
                    for (const auto& [toward, percent] : scene.variants[v - 1].tints)
                        c = palette::mix(c, toward, percent);
                colours.push_back(palette::offKey(c));
            }
            out.palettes.push_back(std::move(colours));
        }

        // Frame 0: the area cut into modules, row by row, each placed at its offset.
        sprite::Frame frame;
        // Cuts the area into modules left to right, top to bottom, with a narrower last column and
        // row: a 450-wide area with 200-wide modules gives columns at 0, 200 and 400 that are 200,
        // 200 and 50 wide.
        for (int32_t ty = 0; ty < height; ty += scene.moduleHeight) {
            for (int32_t tx = 0; tx < width; tx += scene.moduleWidth) {
                sprite::Module module;
                module.width = std::min(scene.moduleWidth, width - tx);
                module.height = std::min(scene.moduleHeight, height - ty);
                bool any = false;
                for (int32_t y = 0; y < module.height; ++y) {
                    for (int32_t x = 0; x < module.width; ++x) {
                        const uint8_t i = indexes[static_cast<size_t>(ty + y) * width + tx + x];
                        module.pixels.push_back(i);
                        any = any || i != 0;
                    }
                }
                // A module with only transparent pixels is dropped and takes no module index.
                if (!any)
                    continue;
                // Each part names the index its module is about to receive (the current module
                // count) and places it at its area position less the origin.
                frame.parts.push_back({ static_cast<int32_t>(out.modules.size()), tx - scene.originX, ty - scene.originY, 0 });
                out.modules.push_back(std::move(module));
            }
        }
        out.frames.push_back(std::move(frame));
        return out;
    } catch (const FormatError& error) {
        issues.push_back({ name, 0, error.what() });
        return std::nullopt;
    }
}

// Passes buildSceneArt, as a lambda, to sprite::buildSpriteFromSource together with the source
// path and the issue list.
std::optional<std::vector<uint8_t>> buildSceneArtBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    return sprite::buildSpriteFromSource(sourcePath, "the scene source", issues, [](std::string_view text, const std::filesystem::path& path, Issues& found) {
        return buildSceneArt(text, path, found);
    });
}

}
