/*
 * Builds a sprite from an art source. parseArt reads the svg, origin, colours, matte, piece,
 * shape, frame and anim lines. buildSpriteArt renders each piece's SVG element, cuts its visible
 * extent into tiles of at most 64 x 64, and quantises all pieces' visible colours into one palette
 * with index 0 transparent. Identical tiles share a module, and shape lines add modules after the
 * picture modules. Frames place each named piece's tiles or a shape at offsets relative to the
 * origin, anims list frame numbers with a tick count, and any new issue yields no sprite.
 */
#include "tools/art/SpriteArt.h"
#include "tools/art/SpriteSourceBuild.h"

#include "tools/formats/FormatError.h"
#include "tools/art/PaletteBuild.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/SpriteWriter.h"
#include "tools/art/SvgRender.h"

#include <algorithm>
#include <array>
#include <map>

namespace tools {

namespace {

// Side of the square tiles a piece's extent is cut into; tiles at the right and bottom edges may
// be smaller.
constexpr int32_t kTile = 64;

// Reads an optional '-' and then a number up to limit, so "-7" gives -7.
bool parseSigned(std::string_view text, int32_t limit, int32_t& out)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    if (!source::parseNumber(text, limit, out))
        return false;
    if (negative)
        out = -out;
    return true;
}

// A piece line: a name that frames use and the SVG element id it renders.
struct PieceSource {
    int line = 0;
    std::string name;
    std::string element;
};

// A module drawn by the game itself: a rectangle, an arc or a triangle in one colour. (x, y) is
// the picture point the game paints it from (an arc's or a rectangle's top left corner, a
// triangle's first corner), relative to the origin once built.
struct ShapeSource {
    int line = 0;
    std::string name;
    sprite::ModuleKind kind = sprite::ModuleKind::Rect;
    uint32_t colour = 0;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    std::array<int16_t, 4> values {};
};

// One frame item: a piece or shape name and the offset added to its position, 0,0 when there is no
// @ part.
struct Placement {
    std::string piece;
    int32_t dx = 0;
    int32_t dy = 0;
};

// The parsed art source. colours stays 0 until set, so a missing line is caught, and each frame
// keeps its line for later reports.
struct ArtSource {
    std::string svg;
    int32_t originX = 0, originY = 0;
    int32_t colours = 0;
    int64_t matte = -1; // RGB, or -1 for none
    std::vector<PieceSource> pieces;
    std::vector<ShapeSource> shapes;
    std::vector<std::pair<int, std::vector<Placement>>> frames;
    // ticks applies to every frame of the animation; frames is the expanded list of frame numbers.
    struct Anim {
        int line = 0;
        int32_t ticks = 1;
        std::vector<int32_t> frames;
    };
    std::vector<Anim> anims;
};

// "shape NAME KIND RRGGBB X Y ..." (see SpriteArt.h); false with a message when malformed.
bool parseShape(const std::vector<std::string>& w, ShapeSource& shape, std::string& message)
{
    // Each kind with the count of numbers it takes after the colour: four for rectangles, six for
    // arcs and triangles.
    static const std::map<std::string, std::pair<sprite::ModuleKind, size_t>> kinds = {
        { "rect", { sprite::ModuleKind::Rect, 4 } },         { "fillrect", { sprite::ModuleKind::FillRect, 4 } },
        { "arc", { sprite::ModuleKind::Arc, 6 } },           { "fillarc", { sprite::ModuleKind::FillArc, 6 } },
        { "triangle", { sprite::ModuleKind::Triangle, 6 } }, { "filltriangle", { sprite::ModuleKind::FillTriangle, 6 } },
    };
    // The general message is set first; the checks below overwrite it only where they have a more
    // precise one.
    message = "expected \"shape NAME rect|fillrect RRGGBB X Y W H\", \"shape NAME fillrect RRGGBB X Y W H alpha A\", "
              "\"shape NAME arc|fillarc RRGGBB X Y W H START ANGLE\" or \"shape NAME triangle|filltriangle RRGGBB X Y DX1 DY1 DX2 DY2\"";
    if (w.size() < 5)
        return false;
    auto kind = kinds.find(w[2]);
    if (kind == kinds.end())
        return false;
    // A filled rectangle may end in "alpha A": the game blends it over what lies beneath.
    size_t count = w.size();
    // Shapes default to full alpha. "shape bar fillrect 102030 0 0 10 4 alpha 128" has 10 words, 6
    // + 4, so alpha 128 is read and count drops to 8, 4 + 4.
    uint32_t alpha = 0xFF;
    if (count == 6 + kind->second.second && w[count - 2] == "alpha") {
        int32_t a = 0;
        if (kind->second.first != sprite::ModuleKind::FillRect) {
            message = "only a filled rectangle takes an alpha: the game draws the other shapes opaque";
            return false;
        }
        // The game fills a rectangle of alpha 0 opaque, like one of alpha 255.
        if (!source::parseNumber(w[count - 1], 255, a) || a < 1) {
            message = "a filled rectangle's alpha is 1..255 (0 would be drawn opaque)";
            return false;
        }
        alpha = static_cast<uint32_t>(a);
        count -= 2;
    }
    // The word count is shape, name, kind and colour, followed by the kind's numbers.
    if (count != 4 + kind->second.second)
        return false;
    shape.name = w[1];
    shape.kind = kind->second.first;
    uint32_t rgb = 0;
    if (!palette::parseRgb(w[3], rgb))
        return false;
    // The alpha goes into the top byte of the module colour, above the RGB.
    shape.colour = alpha << 24 | rgb;
    std::vector<int32_t> v;
    // Position and size numbers may be negative and reach 4096 either way.
    for (size_t i = 4; i < count; ++i) {
        int32_t n = 0;
        if (!parseSigned(w[i], 4096, n))
            return false;
        v.push_back(n);
    }
    shape.x = v[0];
    shape.y = v[1];
    const bool triangle = shape.kind == sprite::ModuleKind::Triangle || shape.kind == sprite::ModuleKind::FillTriangle;
    // A triangle stores its other two corners, as offsets from the first, in values and leaves
    // width and height at 0.
    if (triangle) {
        for (size_t k = 0; k < 4; ++k)
            shape.values[k] = static_cast<int16_t>(v[2 + k]);
        return true;
    }
    // The module's size is a byte in the sprite's narrow layout.
    shape.width = v[2];
    shape.height = v[3];
    if (shape.width < 1 || shape.height < 1 || shape.width > 255 || shape.height > 255) {
        message = "a shape's width and height are 1..255";
        return false;
    }
    // Only arcs have six numbers here: values[0] takes the start and values[1] the sweep.
    if (v.size() == 6) {
        if (v[5] < -360 || v[5] > 360 || v[5] == 0) {
            message = "an arc's angle is -360..360 degrees and not 0";
            return false;
        }
        shape.values[0] = static_cast<int16_t>(v[4]);
        shape.values[1] = static_cast<int16_t>(v[5]);
    }
    return true;
}

// Parses the source line by line; malformed lines are reported with their number and parsing goes
// on, so all problems show in one run.
ArtSource parseArt(std::string_view text, const std::string& name, Issues& issues)
{
    ArtSource art;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        auto w = source::words(raw);
        if (w.empty())
            return;
        const std::string& key = w[0];
        if (key == "svg" && w.size() == 2 && source::safeRelativePath(w[1])) {
            art.svg = w[1];
        } else if (key == "origin" && w.size() == 3) {
            if (!parseSigned(w[1], 4096, art.originX) || !parseSigned(w[2], 4096, art.originY))
                report("expected \"origin X Y\" in pixels");
        } else if (key == "colours" && w.size() == 2) {
            if (!source::parseNumber(w[1], 256, art.colours) || art.colours < 2)
                report("colours is a number 2..256 (the transparent colour included)");
        } else if (key == "matte" && w.size() == 2) {
            uint32_t rgb = 0;
            if (!palette::parseRgb(w[1], rgb))
                report("expected \"matte RRGGBB\"");
            else
                art.matte = rgb;
        } else if (key == "piece" && w.size() == 3) {
            // A duplicate name is reported but the line is still stored; the issue count stops the
            // build.
            for (const auto& p : art.pieces)
                if (p.name == w[1])
                    report("piece \"" + w[1] + "\" is named twice");
            for (const auto& s : art.shapes)
                if (s.name == w[1])
                    report("\"" + w[1] + "\" names a shape and a piece");
            art.pieces.push_back({ line, w[1], w[2] });
        } else if (key == "shape") {
            ShapeSource shape;
            std::string message;
            if (!parseShape(w, shape, message)) {
                report(message);
                return;
            }
            for (const auto& p : art.pieces)
                if (p.name == shape.name)
                    report("\"" + shape.name + "\" names a piece and a shape");
            for (const auto& s : art.shapes)
                if (s.name == shape.name)
                    report("shape \"" + shape.name + "\" is named twice");
            shape.line = line;
            art.shapes.push_back(shape);
        } else if (key == "frame" && w.size() >= 2) {
            int32_t n = 0;
            // Frame numbers must count up from 0 with no gaps, so the fourth frame line must be
            // numbered 3.
            if (!source::parseNumber(w[1], sprite::kMaxIndex, n) || n != static_cast<int32_t>(art.frames.size())) {
                report("frames are numbered from 0 in order (expected " + std::to_string(art.frames.size()) + ")");
                return;
            }
            std::vector<Placement> placements;
            // Each item is PIECE or PIECE@DX,DY; an item with a bad offset is reported and left
            // out, while the frame is still kept.
            for (size_t i = 2; i < w.size(); ++i) {
                Placement p;
                const size_t at = w[i].find('@');
                p.piece = w[i].substr(0, at);
                if (at != std::string::npos) {
                    const std::string offset = w[i].substr(at + 1);
                    const size_t comma = offset.find(',');
                    if (comma == std::string::npos || !parseSigned(offset.substr(0, comma), 4096, p.dx)
                        || !parseSigned(offset.substr(comma + 1), 4096, p.dy)) {
                        report("\"" + w[i] + "\": expected PIECE@DX,DY");
                        continue;
                    }
                }
                placements.push_back(p);
            }
            art.frames.push_back({ line, placements });
        } else if (key == "anim" && w.size() >= 4) {
            int32_t n = 0;
            ArtSource::Anim anim;
            anim.line = line;
            // Animation numbers count from 0 in order, like frames.
            if (!source::parseNumber(w[1], 32767, n) || n != static_cast<int32_t>(art.anims.size())) {
                report("animations are numbered from 0 in order (expected " + std::to_string(art.anims.size()) + ")");
                return;
            }
            if (!source::parseNumber(w[2], 255, anim.ticks) || anim.ticks < 1) {
                report("ticks is a number 1..255");
                return;
            }
            // Items are ranges, repeats or single numbers: "3..5" adds 3, 4 and 5, "2*3" adds 2
            // three times, and "2*0" adds nothing.
            for (size_t i = 3; i < w.size(); ++i) {
                const std::string& item = w[i];
                int32_t a = 0, b = 0;
                // The range form is tried first, so an item containing ".." is never read as a
                // repeat.
                if (size_t dots = item.find(".."); dots != std::string::npos) {
                    if (!source::parseNumber(item.substr(0, dots), sprite::kMaxIndex, a)
                        || !source::parseNumber(item.substr(dots + 2), sprite::kMaxIndex, b) || b < a) {
                        report("\"" + item + "\": expected a range A..B");
                        continue;
                    }
                    for (int32_t f = a; f <= b; ++f)
                        anim.frames.push_back(f);
                } else if (size_t star = item.find('*'); star != std::string::npos) {
                    if (!source::parseNumber(item.substr(0, star), sprite::kMaxIndex, a)
                        || !source::parseNumber(item.substr(star + 1), 255, b)) {
                        report("\"" + item + "\": expected a repeat F*K");
                        continue;
                    }
                    anim.frames.insert(anim.frames.end(), static_cast<size_t>(b), a);
                } else if (source::parseNumber(item, sprite::kMaxIndex, a)) {
                    anim.frames.push_back(a);
                } else {
                    report("\"" + item + "\" is not a frame number");
                }
            }
            art.anims.push_back(anim);
        } else {
            report("expected svg, origin, colours, piece, shape, frame or anim with their values, got \"" + std::string(raw) + "\"");
        }
    });
    if (art.svg.empty())
        issues.push_back({ name, 0, "no \"svg\" line" });
    if (art.colours == 0)
        issues.push_back({ name, 0, "no \"colours\" line" });
    return art;
}

}

// Returns nullopt as soon as parsing reported anything, before the SVG file is opened.
std::optional<sprite::Sprite> buildSpriteArt(std::string_view text, const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    const size_t before = issues.size();
    ArtSource art = parseArt(text, name, issues);
    if (issues.size() != before)
        return std::nullopt;
    // The SVG path is resolved against the art source's folder.
    const std::filesystem::path svgPath = sourcePath.parent_path() / art.svg;
    auto svgBytes = source::readFile(svgPath);
    if (!svgBytes) {
        issues.push_back({ name, 0, "cannot read " + svgPath.string() });
        return std::nullopt;
    }
    try {
        SvgDocument svg(*svgBytes, svgPath.string());
        // Each piece: its tiles (left, top relative to the origin, and straight ARGB pixels).
        struct Tile {
            int32_t x = 0, y = 0, w = 0, h = 0;
            std::vector<uint32_t> argb;
        };
        std::map<std::string, std::vector<Tile>> pieces;
        // opaque collects every visible pixel of every piece, repeats included, as input to the
        // palette quantiser.
        std::vector<uint32_t> opaque;
        for (const PieceSource& piece : art.pieces) {
            RasterImage image = svg.renderElement(piece.element);
            // Bounding box of the visible pixels; right stays -1 when the piece draws nothing.
            int32_t left = image.width, top = image.height, right = -1, bottom = -1;
            for (int32_t y = 0; y < image.height; ++y) {
                for (int32_t x = 0; x < image.width; ++x) {
                    uint32_t& p = image.argb[static_cast<size_t>(y) * image.width + x];
                    const uint32_t a = p >> 24;
                    // With a matte, any pixel with some alpha is blended over the matte colour
                    // channel by channel and becomes opaque: channel 200 at alpha 128 over a matte
                    // channel of 0 gives (200 * 128 + 127) / 255 = 100.
                    if (art.matte >= 0 && a > 0) {
                        // Edges blend into the background the picture will be shown on.
                        uint32_t out = 0xFF000000u;
                        for (int shift = 0; shift <= 16; shift += 8) {
                            const uint32_t c = (p >> shift) & 0xFF, m = (static_cast<uint32_t>(art.matte) >> shift) & 0xFF;
                            out |= ((c * a + m * (255 - a) + 127) / 255) << shift;
                        }
                        p = out;
                    } else if (!palette::isDrawn(p)) {
                        p = 0;
                        continue;
                    }
                    // Both branches end here with alpha forced to 0xFF.
                    p |= 0xFF000000u;
                    opaque.push_back(p);
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
            // A piece that draws nothing is reported, and the loop goes on so the other pieces are
            // checked too.
            if (right < 0) {
                issues.push_back({ name, piece.line, "piece \"" + piece.name + "\" draws nothing" });
                continue;
            }
            std::vector<Tile>& tiles = pieces[piece.name];
            // Tiles start at the box's top-left: a box from x 10 to 139 gives columns at 10, 74
            // and 138 that are 64, 64 and 2 wide. Tiles with no visible pixel are dropped.
            for (int32_t ty = top; ty <= bottom; ty += kTile) {
                for (int32_t tx = left; tx <= right; tx += kTile) {
                    Tile tile;
                    tile.w = std::min(kTile, right + 1 - tx);
                    tile.h = std::min(kTile, bottom + 1 - ty);
                    // Tile positions are stored relative to the origin, so frames need only add
                    // the placement offset.
                    tile.x = tx - art.originX;
                    tile.y = ty - art.originY;
                    bool any = false;
                    for (int32_t y = 0; y < tile.h; ++y) {
                        for (int32_t x = 0; x < tile.w; ++x) {
                            const uint32_t p = image.argb[static_cast<size_t>(ty + y) * image.width + tx + x];
                            tile.argb.push_back(p);
                            any = any || p != 0;
                        }
                    }
                    if (any)
                        tiles.push_back(std::move(tile));
                }
            }
        }
        if (issues.size() != before)
            return std::nullopt;

        std::sort(opaque.begin(), opaque.end());
        // Index 0 is the transparent colour, so the quantiser is asked for colours - 1 further
        // colours.
        std::vector<uint32_t> colours { sprite::kTransparent };
        for (uint32_t c : palette::quantise(opaque, art.colours - 1))
            colours.push_back(palette::offKey(c));
        auto indexer = palette::PaletteIndexer::forPalette(colours, 0);

        sprite::Sprite out;
        out.encoding = static_cast<uint16_t>(palette::encodingFor(colours.size()));
        out.palettes = { std::move(colours) };
        // Modules: one per distinct tile, in the order pieces are declared.
        std::map<std::string, std::vector<std::pair<int32_t, Tile*>>> placed;
        // seen keys each module by its pixel indexes followed by its width and height, so a 2 x 3
        // tile and a 3 x 2 tile with the same six indexes stay separate modules.
        std::map<std::vector<uint8_t>, int32_t> seen;
        for (const PieceSource& piece : art.pieces) {
            for (Tile& tile : pieces[piece.name]) {
                sprite::Module module;
                module.width = tile.w;
                module.height = tile.h;
                for (uint32_t p : tile.argb)
                    module.pixels.push_back(indexer.indexOf(p));
                std::vector<uint8_t> key = module.pixels;
                key.push_back(static_cast<uint8_t>(tile.w));
                key.push_back(static_cast<uint8_t>(tile.h));
                // A tile equal to an earlier one reuses that module's index; placed records the
                // index alongside every tile, in piece order.
                auto [it, fresh] = seen.emplace(key, static_cast<int32_t>(out.modules.size()));
                if (fresh)
                    out.modules.push_back(std::move(module));
                // The tile pointers point into the vectors of pieces, which are not changed after
                // this, so they stay valid.
                placed[piece.name].push_back({ it->second, &tile });
            }
        }
        // Shape modules follow the pictures', one per shape.
        std::map<std::string, std::pair<int32_t, const ShapeSource*>> shapes;
        // Shapes get module indexes after every picture module, in declaration order; the pointer
        // into art.shapes stays valid because that vector is not changed again.
        for (const ShapeSource& shape : art.shapes) {
            sprite::Module module;
            module.kind = shape.kind;
            module.width = shape.width;
            module.height = shape.height;
            module.colour = shape.colour;
            module.shape = shape.values;
            shapes[shape.name] = { static_cast<int32_t>(out.modules.size()), &shape };
            out.modules.push_back(std::move(module));
        }
        for (const auto& [line, placements] : art.frames) {
            sprite::Frame frame;
            for (const Placement& p : placements) {
                // Shape names are looked up first; parseArt reports any name used by both a piece
                // and a shape.
                if (auto shape = shapes.find(p.piece); shape != shapes.end()) {
                    const ShapeSource& s = *shape->second.second;
                    // A shape is placed at its own picture point less the origin, plus the
                    // placement offset.
                    frame.parts.push_back({ shape->second.first, s.x - art.originX + p.dx, s.y - art.originY + p.dy, 0 });
                    continue;
                }
                auto found = placed.find(p.piece);
                // An unknown name is reported against the frame's line, and the frame is still
                // built.
                if (found == placed.end()) {
                    issues.push_back({ name, line, "no piece \"" + p.piece + "\"" });
                    continue;
                }
                // A piece adds one part per tile, each at the tile's position plus the offset.
                for (const auto& [module, tile] : found->second)
                    frame.parts.push_back({ module, tile->x + p.dx, tile->y + p.dy, 0 });
            }
            out.frames.push_back(std::move(frame));
        }
        for (const ArtSource::Anim& anim : art.anims) {
            sprite::Anim a;
            for (int32_t f : anim.frames) {
                // A frame number past the last frame is reported; the issue check after the loop
                // stops the build.
                if (f >= static_cast<int32_t>(out.frames.size()))
                    issues.push_back({ name, anim.line, "frame " + std::to_string(f) + " does not exist" });
                // Every entry of one animation uses the same tick count.
                a.frames.push_back({ f, anim.ticks, 0, 0, 0 });
            }
            out.anims.push_back(std::move(a));
        }
        if (issues.size() != before)
            return std::nullopt;
        return out;
    } catch (const FormatError& error) {
        issues.push_back({ name, 0, error.what() });
        return std::nullopt;
    }
}

// Passes buildSpriteArt, as a lambda, to sprite::buildSpriteFromSource together with the source
// path and the issue list.
std::optional<std::vector<uint8_t>> buildSpriteArtBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    return sprite::buildSpriteFromSource(sourcePath, "the art source", issues, [](std::string_view text, const std::filesystem::path& path, Issues& found) {
        return buildSpriteArt(text, path, found);
    });
}

}
