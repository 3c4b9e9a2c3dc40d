// drawRegion and drawImage: the eight transforms over the three drawable pixel types, clipped on
// every side, against a reference that mirrors and turns the region as a picture.

#include "tests/platform/LcduiFixture.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

// A picture as rows of pixels; a missing pixel (outside the source) is never drawn.
using Picture = std::vector<std::vector<std::optional<uint16_t>>>;

// Reflects left to right by reversing each row; the row count is unchanged.
Picture mirrored(const Picture& p)
{
    Picture out = p;
    for (auto& row : out)
        std::reverse(row.begin(), row.end());
    return out;
}

// A quarter turn clockwise: the top row becomes the right column.
Picture turnedClockwise(const Picture& p)
{
    // The result has as many rows as the picture has columns. out[r][c] = p[rows - 1 - c][r], so
    // for the one-row picture [a, b] the result is the column a over b.
    size_t rows = p.size();
    // An empty picture has no first row to measure, so it turns into an empty picture.
    size_t columns = rows ? p[0].size() : 0;
    Picture out(columns, std::vector<std::optional<uint16_t>>(rows));
    for (size_t r = 0; r < columns; ++r)
        for (size_t c = 0; c < rows; ++c)
            out[r][c] = p[rows - 1 - c][r];
    return out;
}

// MIDP's definitions: reflect about the vertical centre first, then turn clockwise.
Picture transformed(const Picture& p, int32_t transform)
{
    struct Steps {
        bool mirror;
        int turns;
    };
    // Indexed by the MIDP transform constant: 0 NONE, 1 MIRROR_ROT180, 2 MIRROR, 3 ROT180, 4
    // MIRROR_ROT270, 5 ROT90, 6 ROT270, 7 MIRROR_ROT90. The transform must lie in 0..7, since
    // nothing here checks it.
    static const Steps steps[8] = { { false, 0 }, { true, 2 }, { true, 0 }, { false, 2 }, { true, 3 }, { false, 1 }, { false, 3 }, { true, 1 } };
    Steps s = steps[transform];
    Picture out = s.mirror ? mirrored(p) : p;
    for (int i = 0; i < s.turns; ++i)
        out = turnedClockwise(out);
    return out;
}

// C++ division truncates toward zero, so negative values are rounded down by hand: -1 gives -1,
// -256 gives -1, and -257 gives -2.
int64_t floorDiv256(int64_t v)
{
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// ARGB4444 over RGB565, written field by field.
uint16_t referenceBlend(uint16_t dst, uint16_t src)
{
    // The four-bit alpha times 17 spans 0..255. The red and blue nibbles doubled span 0..30 in
    // five bits, and green times four spans 0..60 in six bits.
    int64_t alpha = 17 * ((src >> 12) & 0xF);
    int64_t fields[3] = { dst >> 11, (dst >> 5) & 0x3F, dst & 0x1F };
    int64_t source[3] = { ((src >> 8) & 0xF) * 2, ((src >> 4) & 0xF) * 4, (src & 0xF) * 2 };
    for (int i = 0; i < 3; ++i)
        fields[i] += floorDiv256((source[i] - fields[i]) * alpha);
    return static_cast<uint16_t>(fields[0] << 11 | fields[1] << 5 | fields[2]);
}

// The reference target, row-major, with pixel (x, y) at y * width + x.
struct Target {
    int32_t width;
    int32_t height;
    std::vector<uint16_t> pixels;
    uint16_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The arguments of drawRegion in their order; an aggregate with four values fills xs, ys, w and h
// and leaves the rest zero.
struct Call {
    int32_t xs = 0, ys = 0, w = 0, h = 0, transform = 0, xd = 0, yd = 0, anchor = 0;
};

// A clip as passed to setClip, in translated coordinates.
struct Clip {
    int32_t x, y, w, h;
};

// The region is cut out of the grid, with cells outside the grid left empty. It is then
// transformed, placed by the anchor relative to the translated destination, and written where it
// is inside both the translated clip and the target. Type 0 copies, type 1 skips 0xF81F, type 2
// blends, and any other type writes nothing.
void referenceDrawRegion(Target& target, const std::vector<std::vector<uint16_t>>& source, int32_t type, const Call& c, const Clip& clip, int32_t tx, int32_t ty)
{
    Picture region(c.h, std::vector<std::optional<uint16_t>>(c.w));
    for (int32_t j = 0; j < c.h; ++j) {
        for (int32_t i = 0; i < c.w; ++i) {
            int32_t sx = c.xs + i, sy = c.ys + j;
            // The grid's row count is its height and the length of its first row is its width, so
            // the grid must not be empty.
            if (sy >= 0 && sy < static_cast<int32_t>(source.size()) && sx >= 0 && sx < static_cast<int32_t>(source[0].size()))
                region[j][i] = source[sy][sx];
        }
    }
    Picture picture = transformed(region, c.transform);
    // After an odd number of turns, width and height swap: a 7 x 3 region becomes 3 wide and 7
    // tall.
    int32_t pw = static_cast<int32_t>(picture.empty() ? 0 : picture[0].size());
    int32_t ph = static_cast<int32_t>(picture.size());
    int32_t left = c.xd + tx, top = c.yd + ty;
    // HCENTER wins over RIGHT and VCENTER over BOTTOM. The half is taken with >> 1, so a width of
    // 5 moves the picture 2 to the left.
    if (c.anchor & Graphics::HCENTER)
        left -= pw >> 1;
    else if (c.anchor & Graphics::RIGHT)
        left -= pw;
    if (c.anchor & Graphics::VCENTER)
        top -= ph >> 1;
    else if (c.anchor & Graphics::BOTTOM)
        top -= ph;
    for (int32_t r = 0; r < ph; ++r) {
        for (int32_t col = 0; col < pw; ++col) {
            int32_t x = left + col, y = top + r;
            // The clip is shifted by the translation into target pixels, as the destination
            // already was.
            bool visible = x >= clip.x + tx && x < clip.x + tx + clip.w && y >= clip.y + ty && y < clip.y + ty + clip.h;
            if (!visible || x < 0 || y < 0 || x >= target.width || y >= target.height || !picture[r][col])
                continue;
            uint16_t s = *picture[r][col];
            if (type == 0)
                target.at(x, y) = s;
            else if (type == 1 && s != 0xF81F)
                target.at(x, y) = s;
            else if (type == 2)
                target.at(x, y) = referenceBlend(target.at(x, y), s);
        }
    }
}

class RegionTest : public LcduiTest {
protected:
    // An image of the given type filled from the grid through its surface.
    Image* makeSource(const std::vector<std::vector<uint16_t>>& grid, int32_t type)
    {
        // The grid must have at least one row; its first row gives the width.
        int32_t h = static_cast<int32_t>(grid.size());
        int32_t w = static_cast<int32_t>(grid[0].size());
        // The same type number that referenceDrawRegion uses to choose a copy, the key or a blend.
        Image* image = Image::create(w, h, type, 0);
        lcdui::PixelSurface s = image->surface();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                *s.at(x, y) = grid[y][x];
        return image;
    }
};

// A grid that is the same for the same seed. For type 1 about a quarter of its pixels are the key
// 0xF81F. For type 2 two independent draws clear the alpha or force it to 15; when both hit, the
// later one wins and the pixel is opaque.
std::vector<std::vector<uint16_t>> sourceGrid(int32_t w, int32_t h, int32_t type, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<uint16_t>> grid(h, std::vector<uint16_t>(w));
    for (auto& row : grid) {
        for (uint16_t& p : row) {
            p = static_cast<uint16_t>(random());
            if (type == 1 && random() % 4 == 0)
                p = 0xF81F;
            if (type == 2 && random() % 4 == 0)
                p &= 0x0FFF;     // fully transparent
            if (type == 2 && random() % 4 == 0)
                p |= 0xF000;     // alpha 15
        }
    }
    return grid;
}

TEST_F(RegionTest, EveryTransformAndPixelTypeMatchesTheTurnedPicture)
{
    constexpr int32_t TW = 14;
    constexpr int32_t TH = 12;
    // Regions inside the 5 x 3 source and beyond it; the larger source exercises the blocks of
    // eight pixels of the opaque copy.
    struct Source {
        int32_t w, h;
    };
    const Source sources[] = { { 5, 3 }, { 21, 19 } };
    const Clip clips[] = {
        { 0, 0, TW, TH },    // none
        { 5, 0, TW, TH },    // cuts the left
        { 0, 0, 6, TH },     // cuts the right
        { 0, 5, TW, TH },    // cuts the top
        { 0, 0, TW, 6 },     // cuts the bottom
        { 4, 4, 3, 3 },      // cuts all sides
        { 2, 2, 0, 5 },      // empty
    };
    // Top-left, centred, and bottom-right anchors.
    const int32_t anchors[] = { 0, Graphics::HCENTER | Graphics::VCENTER, Graphics::RIGHT | Graphics::BOTTOM };
    // One generator feeds the anchors, positions, translations and target fills, so every case is
    // the same on every run.
    std::mt19937 random(5);
    int checked = 0;
    for (const Source& source : sources) {
        // For the 5 x 3 source, (-1, 0, 7, 3) runs past the left and right edges and (2, -2, 2, 6)
        // past the top and bottom; the 21 x 19 regions lie inside their source.
        const std::vector<Call> regions = source.w == 5
            ? std::vector<Call> { { 0, 0, 5, 3 }, { 1, 1, 3, 2 }, { -1, 0, 7, 3 }, { 2, -2, 2, 6 } }
            : std::vector<Call> { { 0, 0, 21, 19 }, { 3, 2, 17, 16 }, { 1, 0, 9, 8 } };
        for (int32_t type : { 0, 1, 2 }) {
            auto grid = sourceGrid(source.w, source.h, type, 11u + static_cast<uint32_t>(type));
            for (int32_t transform = 0; transform < 8; ++transform) {
                for (const Call& region : regions) {
                    for (const Clip& clip : clips) {
                        int32_t anchor = anchors[random() % 3];
                        Call c = region;
                        c.transform = transform;
                        c.anchor = anchor;
                        // The destination lies in -2..7 across and -2..5 down, and the translation
                        // in -2..2, so pictures cross the target edges as well as the clip edges.
                        c.xd = static_cast<int32_t>(random() % 10) - 2;
                        c.yd = static_cast<int32_t>(random() % 8) - 2;
                        int32_t tx = static_cast<int32_t>(random() % 5) - 2;
                        int32_t ty = static_cast<int32_t>(random() % 5) - 2;

                        // A fresh target filled with random pixels, the same pixels going into the
                        // expected copy, so a pixel that should stay untouched cannot match by
                        // chance.
                        GuardedTarget target(TW, TH);
                        Target expected { TW, TH, {} };
                        for (int32_t y = 0; y < TH; ++y) {
                            for (int32_t x = 0; x < TW; ++x) {
                                uint16_t v = static_cast<uint16_t>(random());
                                target.at(x, y) = v;
                                expected.pixels.push_back(v);
                            }
                        }
                        Image* src = makeSource(grid, type);
                        // The translation comes before setClip, so the clip is taken in translated
                        // coordinates, as referenceDrawRegion assumes.
                        target.graphics->translate(tx, ty);
                        target.graphics->setClip(clip.x, clip.y, clip.w, clip.h);
                        target.graphics->drawRegion(src, c.xs, c.ys, c.w, c.h, c.transform, c.xd, c.yd, c.anchor);
                        referenceDrawRegion(expected, grid, type, c, clip, tx, ty);
                        ASSERT_EQ(target.snapshot(), expected.pixels) << "type " << type << " transform " << transform << " region " << c.xs << "," << c.ys << "," << c.w << "x"
                                                                      << c.h << " at " << c.xd << "," << c.yd << " anchor " << anchor << " clip " << clip.x << "," << clip.y << ","
                                                                      << clip.w << "x" << clip.h << " translate " << tx << "," << ty;
                        ASSERT_TRUE(target.guardsIntact());
                        ++checked;
                    }
                }
            }
        }
    }
    // Each source gives its region count x 3 types x 8 transforms x 7 clips: (4 + 3) x 168 = 1176
    // cases.
    EXPECT_EQ(checked, 2 * 0 + (4 + 3) * 3 * 8 * 7);
}

TEST_F(RegionTest, RotatingATwoPixelRowByNinetyDegreesStandsItUp)
{
    // Transform 5 is ROT90, so the 2 x 1 row becomes a 1 x 2 column with its first pixel on top,
    // and the pixel to its right keeps the fill 0x0101.
    GuardedTarget target(3, 3, 0, 0x0101);
    Image* src = makeSource({ { 0x1111, 0x2222 } }, 0);
    target.graphics->drawRegion(src, 0, 0, 2, 1, 5, 0, 0, 0);
    EXPECT_EQ(target.at(0, 0), 0x1111);
    EXPECT_EQ(target.at(0, 1), 0x2222);
    EXPECT_EQ(target.at(1, 0), 0x0101);
}

TEST_F(RegionTest, ArgbBlendValuesAreExact)
{
    // f + floor((s - f) x 17a / 256) per field, the source nibbles standing at the top of the
    // fields (red and blue x 2, green x 4). Worked by hand:
    struct Case {
        uint16_t dst, src, expected;
    };
    const Case cases[] = {
        { 0x1234, 0x0FFF, 0x1234 }, // alpha 0 leaves the pixel
        { 0x0000, 0xFFFF, 29 << 11 | 59 << 5 | 29 }, // 30 x 255 / 256 = 29.88, 60 x 255 / 256 = 59.77
        { 0xFFFF, 0xF000, 0x0000 }, // 31 + floor(-30.88) = 0, 63 + floor(-62.75) = 0
        { 0x8410, 0x8F0F, 23 << 11 | 15 << 5 | 23 }, // alpha 136: 16 + 7.44, 32 - 17, 16 + 7.44
        { 0x0000, 0x1FFF, 1 << 11 | 3 << 5 | 1 }, // alpha 17: 1.99, 3.98, 1.99
    };
    // Each hand-worked case is checked against referenceBlend and against drawImage of a one-pixel
    // ARGB4444 source.
    for (const Case& c : cases) {
        EXPECT_EQ(referenceBlend(c.dst, c.src), c.expected);
        GuardedTarget target(1, 1, 0, c.dst);
        Image* src = makeSource({ { c.src } }, 2);
        target.graphics->drawImage(src, 0, 0, 0);
        EXPECT_EQ(target.at(0, 0), c.expected) << std::hex << c.dst << " " << c.src;
    }
}

TEST_F(RegionTest, TheFrameDriversTilesTurnTheLandscapePictureOntoTheScreen)
{
    Image* back = Image::createImage(640, 480);
    ASSERT_NE(back, nullptr);
    lcdui::PixelSurface s = back->surface();
    // value() wraps to 16 bits, and the odd factors make neighbouring pixels differ.
    auto value = [](int32_t x, int32_t y) { return static_cast<uint16_t>(x * 31 + y * 977); };
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            *s.at(x, y) = value(x, y);
    GuardedTarget screen(480, 640);
    // Eight by six tiles of 80 x 80 cover the 640 x 480 picture. With ROT90, source row j of a
    // tile lands in column 79 - j, so source (sx, sy) reaches screen x 400 - y + 79 - j = 479 - sy
    // and screen y sx.
    for (int32_t y = 0; y <= 400; y += 80)
        for (int32_t x = 0; x <= 560; x += 80)
            screen.graphics->drawRegion(back, x, y, 80, 80, 5, 400 - y, x, 0);
    EXPECT_EQ(screen.at(479, 0), value(0, 0));
    EXPECT_EQ(screen.at(479, 639), value(639, 0));
    EXPECT_EQ(screen.at(0, 0), value(0, 479));
    EXPECT_EQ(screen.at(0, 639), value(639, 479));
    for (int32_t sy = 0; sy < 480; ++sy)
        for (int32_t sx = 0; sx < 640; ++sx)
            ASSERT_EQ(screen.at(479 - sy, sx), value(sx, sy)) << sx << "," << sy;
    EXPECT_TRUE(screen.guardsIntact());
}

// The frame turn drawn in tiles of several shapes and orders, each screen compared with a plain
// pixel-by-pixel turn of the same picture: the blocks of the opaque copy, the bands they are
// walked in and the pixels left over at ragged edges must all land where the plain turn puts
// them.
TEST_F(RegionTest, EveryTileOrderOfTheFrameTurnMatchesThePlainTurn)
{
    Image* back = Image::createImage(640, 480);
    ASSERT_NE(back, nullptr);
    lcdui::PixelSurface picture = back->surface();
    std::mt19937 random(17);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            *picture.at(x, y) = static_cast<uint16_t>(random());
    // The plain turn puts source (sx, sy) at screen row sx, column 479 - sy.
    std::vector<uint16_t> plain(480 * 640);
    for (int32_t sy = 0; sy < 480; ++sy)
        for (int32_t sx = 0; sx < 640; ++sx)
            plain[static_cast<size_t>(sx) * 480 + (479 - sy)] = *picture.at(sx, sy);

    struct Order {
        const char* name;
        int32_t tileW, tileH;
        bool columnsFirst;
    };
    const Order orders[] = {
        { "80 x 80, a row of tiles after the other", 80, 80, false },
        { "80 x 80, a column of tiles after the other", 80, 80, true },
        { "strips of 8 columns", 8, 480, false },
        { "strips of 16 columns", 16, 480, false },
        { "35 x 37, ragged at both edges", 35, 37, false },
        { "strips of 1 column", 1, 480, false },
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        // Every screen pixel starts as 0x5A5A, so a pixel no tile reaches shows as a mismatch.
        GuardedTarget screen(480, 640, javax_microedition_lcdui_Image::kRgb565, 0x5A5A);
        auto tile = [&](int32_t x, int32_t y) {
            // Tiles are cut at the picture's edges. With 35 x 37, 640 = 18 x 35 + 10 and 480 = 12
            // x 37 + 36, so the last column of tiles is 10 wide and the last row 36 tall.
            int32_t w = std::min(order.tileW, 640 - x), h = std::min(order.tileH, 480 - y);
            // The turned tile is h wide and its right edge lands at 480 - y; for y = 0 and h = 80
            // it starts at 400.
            screen.graphics->drawRegion(back, x, y, w, h, 5, 480 - y - h, x, 0);
        };
        if (order.columnsFirst) {
            for (int32_t x = 0; x < 640; x += order.tileW)
                for (int32_t y = 0; y < 480; y += order.tileH)
                    tile(x, y);
        } else {
            for (int32_t y = 0; y < 480; y += order.tileH)
                for (int32_t x = 0; x < 640; x += order.tileW)
                    tile(x, y);
        }
        std::vector<uint16_t> drawn = screen.snapshot();
        auto wrong = std::mismatch(drawn.begin(), drawn.end(), plain.begin());
        // The screen is 480 wide, so the mismatch index gives x as its remainder and y as its
        // quotient.
        EXPECT_TRUE(wrong.first == drawn.end()) << "first wrong screen pixel " << (wrong.first - drawn.begin()) % 480 << "," << (wrong.first - drawn.begin()) / 480;
        EXPECT_TRUE(screen.guardsIntact());
    }
}

// The transforms that exchange the axes on regions large enough for whole blocks of the opaque
// copy, with rows and columns left over, against the picture turned as a picture.
TEST_F(RegionTest, LargeRegionsOfTheExchangingTransformsMatchTheTurnedPicture)
{
    constexpr int32_t TW = 64;
    constexpr int32_t TH = 64;
    // 50 = 6 x 8 + 2 and 45 = 5 x 8 + 5, so whole blocks of eight leave rows and columns over on
    // both axes.
    auto grid = sourceGrid(50, 45, 0, 23);
    Image* src = makeSource(grid, 0);
    const Call regions[] = { { 0, 0, 50, 45 }, { 3, 5, 16, 16 }, { 1, 2, 8, 40 }, { 2, 1, 40, 8 }, { 7, 3, 33, 17 }, { 0, 0, 17, 33 } };
    // Transforms 4 to 7 are those with an odd number of quarter turns, the ones that exchange the
    // axes.
    for (int32_t transform = 4; transform < 8; ++transform) {
        for (Call c : regions) {
            c.transform = transform;
            c.xd = 3;
            c.yd = 2;
            GuardedTarget target(TW, TH, javax_microedition_lcdui_Image::kRgb565, 0x1234);
            // The expected pixels start with the same fill as the target, and the reference draws
            // with the whole target as the clip and no translation.
            Target expected { TW, TH, std::vector<uint16_t>(TW * TH, 0x1234) };
            target.graphics->drawRegion(src, c.xs, c.ys, c.w, c.h, c.transform, c.xd, c.yd, c.anchor);
            referenceDrawRegion(expected, grid, 0, c, { 0, 0, TW, TH }, 0, 0);
            EXPECT_EQ(target.snapshot(), expected.pixels) << "transform " << transform << " region " << c.xs << "," << c.ys << "," << c.w << "x" << c.h;
            EXPECT_TRUE(target.guardsIntact());
        }
    }
}

// Regions of 32 rows and more turned onto targets whose rows are and are not a whole number of
// 64-byte lines, at every destination column from 0 to 31, so the bands of the turn start at
// every place against the lines (a whole band first, a band of sixteen, an overlapping band),
// with widths of whole blocks, a lone block of eight and ragged ones, against the turned picture.
TEST_F(RegionTest, TallRegionsTurnedAtEveryDestinationColumnMatchTheTurnedPicture)
{
    constexpr int32_t TH = 40;
    // Every region starts at (2, 1) and fits inside the 40 x 100 source. Turned, the widest
    // picture is 95 across, ending at 31 + 95 = 126 < 128, and the tallest is 33, ending at 3 + 33
    // = 36 < 40.
    auto grid = sourceGrid(40, 100, 0, 37);
    Image* src = makeSource(grid, 0);
    struct Region {
        int32_t w, h;
    };
    const Region regions[] = { { 8, 32 }, { 13, 47 }, { 16, 48 }, { 33, 64 }, { 24, 80 }, { 17, 95 } };
    // With two bytes per pixel, a 128-pixel row is 256 bytes, exactly four 64-byte lines, while a
    // 131-pixel row is 262 bytes and shifts every row against the lines.
    for (int32_t targetW : { 128, 131 }) {
        // One target per width, refilled with 0x1234 before each case.
        GuardedTarget target(targetW, TH, javax_microedition_lcdui_Image::kRgb565);
        for (int32_t transform = 4; transform < 8; ++transform) {
            for (const Region& r : regions) {
                for (int32_t xd = 0; xd < 32; ++xd) {
                    Call c { 2, 1, r.w, r.h, transform, xd, 3, 0 };
                    target.fill(0x1234);
                    Target expected { targetW, TH, std::vector<uint16_t>(static_cast<size_t>(targetW) * TH, 0x1234) };
                    target.graphics->drawRegion(src, c.xs, c.ys, c.w, c.h, c.transform, c.xd, c.yd, c.anchor);
                    referenceDrawRegion(expected, grid, 0, c, { 0, 0, targetW, TH }, 0, 0);
                    ASSERT_EQ(target.snapshot(), expected.pixels) << "target " << targetW << " transform " << transform << " region " << r.w << "x" << r.h << " at column " << xd;
                    ASSERT_TRUE(target.guardsIntact());
                }
            }
        }
    }
}

// Regions of the transforms that keep rows as rows, every width from one pixel to past four
// blocks of eight, at left edges that put the blocks at every alignment: opaque and keyed
// sources (keyed ones with runs of the key longer than a block) against the reference.
TEST_F(RegionTest, RowsOfEveryWidthMatchTheReferenceStraightAndMirrored)
{
    constexpr int32_t TW = 48;
    constexpr int32_t TH = 6;
    auto keyedGrid = sourceGrid(40, 5, 1, 31);
    // Sixteen key pixels in a row, columns 8 to 23 of row 2, so a whole block of eight and more is
    // skipped.
    for (int32_t x = 8; x < 24; ++x)
        keyedGrid[2][x] = 0xF81F;
    const std::vector<std::vector<uint16_t>> grids[2] = { sourceGrid(40, 5, 0, 29), keyedGrid };
    for (int32_t type : { 0, 1 }) {
        Image* src = makeSource(grids[type], type);
        // Transforms 0 to 3 have no quarter turn or two, so source rows stay target rows.
        for (int32_t transform = 0; transform < 4; ++transform) {
            for (int32_t w = 1; w <= 35; ++w) {
                for (int32_t xs : { 0, 3 }) {
                    // The destination starts at column 0, at 5, and flush with the right edge at
                    // TW - w. With xs + w at most 38, the region always lies inside the 40-wide
                    // source.
                    for (int32_t xd : { 0, 5, TW - w }) {
                        Call c { xs, 0, w, 5, transform, xd, 1, 0 };
                        GuardedTarget target(TW, TH, javax_microedition_lcdui_Image::kRgb565, 0x1357);
                        Target expected { TW, TH, std::vector<uint16_t>(TW * TH, 0x1357) };
                        target.graphics->drawRegion(src, c.xs, c.ys, c.w, c.h, c.transform, c.xd, c.yd, c.anchor);
                        referenceDrawRegion(expected, grids[type], type, c, { 0, 0, TW, TH }, 0, 0);
                        ASSERT_EQ(target.snapshot(), expected.pixels) << "type " << type << " transform " << transform << " width " << w << " from " << xs << " at " << xd;
                        ASSERT_TRUE(target.guardsIntact());
                    }
                }
            }
        }
    }
}

TEST_F(RegionTest, KeyedPixelsLeaveTheTargetAlone)
{
    // The first source pixel is the key 0xF81F, so it must leave 0x0707 in place while its
    // neighbour is copied.
    GuardedTarget target(2, 1, 0, 0x0707);
    Image* src = makeSource({ { 0xF81F, 0x1234 } }, 1);
    target.graphics->drawImage(src, 0, 0, 0);
    EXPECT_EQ(target.at(0, 0), 0x0707);
    EXPECT_EQ(target.at(1, 0), 0x1234);
}

TEST_F(RegionTest, FailedChecksLogTheirTexts)
{
    struct Case {
        const char* text;
        std::function<void(Graphics*, Image*)> call;
    };
    // The source is 3 wide and 2 tall. -1 and 2 + 3 = 5 leave it across, 1 + 9 = 10 leaves it down
    // under transform 6, and 8 and -1 lie outside 0..7; each call must log its text and a stack
    // trace.
    const Case cases[] = {
        { "drawRegion x_src", [](Graphics* g, Image* src) { g->drawRegion(src, -1, 0, 2, 2, 0, 0, 0, 0); } },
        { "drawRegion x_src", [](Graphics* g, Image* src) { g->drawRegion(src, 2, 0, 3, 2, 0, 0, 0, 0); } },
        { "drawRegion y_src", [](Graphics* g, Image* src) { g->drawRegion(src, 0, 1, 2, 9, 6, 0, 0, 0); } },
        { "drawRegion pSrc", [](Graphics* g, Image*) { g->drawRegion(nullptr, 0, 0, 2, 2, 0, 0, 0, 0); } },
        { "drawRegion transform", [](Graphics* g, Image* src) { g->drawRegion(src, 0, 0, 2, 2, 8, 0, 0, 0); } },
        { "drawRegion transform", [](Graphics* g, Image* src) { g->drawRegion(src, 0, 0, 2, 2, -1, 0, 0, 0); } },
    };
    for (const Case& c : cases) {
        GuardedTarget target(8, 8);
        // A fresh target and a fresh source for each case, so a call that wrote anything cannot
        // affect the next case.
        Image* src = makeSource({ { 1, 2, 3 }, { 4, 5, 6 } }, 0);
        tolv::LogCapture log;
        c.call(target.graphics, src);
        EXPECT_TRUE(log.contains(c.text)) << c.text;
        EXPECT_TRUE(log.contains("stacktrace:")) << c.text;
        EXPECT_TRUE(target.guardsIntact());
    }
    // An invalid transform draws as TRANS_NONE.
    GuardedTarget target(4, 4);
    Image* src = makeSource({ { 1, 2 }, { 3, 4 } }, 0);
    // With the region drawn unturned at (1, 1), source pixel 1 lands at (1, 1) and 4 at (2, 2).
    target.graphics->drawRegion(src, 0, 0, 2, 2, 99, 1, 1, 0);
    EXPECT_EQ(target.at(1, 1), 1);
    EXPECT_EQ(target.at(2, 2), 4);
}

TEST_F(RegionTest, ByteImagesAndImagesWithoutPixelsAreNotDrawn)
{
    GuardedTarget target(8, 8, 0, 0x5555);
    Image* indexed = Image::create(4, 4, Image::kIndexed8, 0);
    Image* empty = Image::create(4, 4, 0, 0);
    // The image is given no pixel storage, and drawing it must log and draw nothing.
    empty->pixels = nullptr;
    for (Image* src : { indexed, empty }) {
        tolv::LogCapture log;
        target.graphics->drawImage(src, 0, 0, 0);
        // Both the indexed image and the image without pixels are refused with a log line naming
        // m_pixelType.
        EXPECT_TRUE(log.contains("m_pixelType"));
    }
    // Nothing drawn: every pixel keeps the fill 0x5555.
    for (uint16_t p : target.snapshot())
        EXPECT_EQ(p, 0x5555);
}

TEST_F(RegionTest, AnImageDrawnOntoItselfStaysInsideIt)
{
    GuardedTarget target(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            target.at(x, y) = static_cast<uint16_t>(x + 16 * y);
    for (int32_t transform = 0; transform < 8; ++transform)
        target.graphics->drawRegion(target.image, 2, 3, 12, 11, transform, 5, 4, 0);
    EXPECT_TRUE(target.guardsIntact());
}

TEST_F(RegionTest, CopyAreaMovesOverlappingRectangles)
{
    // Shifts in all four diagonal directions and straight down, each making the 8 x 8 source and
    // destination overlap.
    for (auto [dx, dy] : { std::pair { 3, 2 }, std::pair { -3, -2 }, std::pair { 4, -1 }, std::pair { 0, 5 } }) {
        GuardedTarget target(16, 16);
        // 1 + x + 16y gives each of the 256 pixels its own value, so a pixel read after it was
        // overwritten shows as a mismatch.
        auto value = [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 16 * y); };
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                target.at(x, y) = value(x, y);
        target.graphics->copyArea(4, 4, 8, 8, 4 + dx, 4 + dy, 0);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // With dy = 5 the last destination row is 4 + 5 + 7 = 16, past the bottom, so it
                // is clipped and not checked.
                if (4 + dy + y < 16) {
                    EXPECT_EQ(target.at(4 + dx + x, 4 + dy + y), value(4 + x, 4 + y)) << dx << "," << dy;
                }
            }
        }
        EXPECT_TRUE(target.guardsIntact());
    }
}

}
