#pragma once
// The readable description of one sprite, as the sprite writer takes it and the sprite reader
// gives it back. The byte format it maps to (all values little-endian):
//
//   u16 version 0x05DF | u32 flags
//   modules        u16 n, per module: type byte, [colour u32], [size w h], [shape values s16...]
//   frame modules  u16 n, per frame module: module (low 8 bits), x, y (s8, or s16 with 0x400), flags
//   frames         u16 n, per frame: frame-module count u8, first frame module u16;
//                  then, without flag 0x1000, 4 values per frame (x, y, w, h; 8 or 16 bits)
//   anim frames    u16 n, per animation frame: frame (low 8 bits), ticks, x s8, y s8, flags
//   anims          u16 n, per animation: animation-frame count u8, first animation frame u16
//   with flag 0x01000000: u16 palette format, u8 palette count, u8 colours (0 = 256),
//                  the colours, u16 pixel encoding, then per module a size (s16, or u32 with
//                  0x80) and that many bytes of encoded pixels (shape modules too: size 0).
//
// Module and frame indexes above 255 keep their bits 8..9 in bits 6..7 of the flags byte of the
// frame module or animation frame that names them.
//
// Three variants of the layout exist beside this plain one; the game's loader reads only the
// plain one, its sprite class offers readers for the others (ASprite::loadAs). A flag bit marks
// each:
//
//   0x10000000  column-ordered sections: each field of a section is one run of count values,
//               in the record's field order:
//                 modules        u16 n, n type bytes, n colours u32 (0 where the kind has none),
//                                [with 0x20: n x s16, n y s16], n widths, n heights (u8, or u16
//                                with 0x10; 0 for triangles), then the shape values of the shape
//                                modules in module order (s16)
//                 frame modules  u16 n, n modules (low 8 bits), n x, n y, n flags
//                 frames         u16 n, n frame-module counts u8, n first frame modules u16, then
//                                without 0x1000 four runs x, y, w, h of n values each
//                 anim frames    u16 n, runs frame, ticks, x, y, flags (bytes)
//                 anims          u16 n, n counts u8, n first animation frames u16
//               the palette section follows as in the plain layout.
//   0x40000000  raw ARGB pixels instead of palettes and encoded pixels: u16 pixel format (0x8888
//               4 bytes A R G B, 0x8808 3 bytes R G B opaque, 0x4444 2 bytes of nibbles), two
//               spare bytes, a palette count byte, then per palette and module a u32 byte size
//               and that many bytes of big-endian pixels (only image modules have any).
//   0x20000000  an embedded PNG instead of palettes and encoded pixels (module positions 0x20
//               say where each image module lies in it): u16 size (u32 with 0x80) and an
//               indexed PNG whose IHDR is followed by PLTE (3c bytes) and tRNS (c bytes); then
//               a palette count byte, a colour count byte c (0 = 256) and, for palettes 1 on,
//               the PLTE payload and CRC (3c + 4 bytes) and the tRNS payload and CRC (c + 4).
//               Palette 0's are the PNG's own, at bytes 41 and 53 + 3c of it.

#include <array>
#include <cstdint>
#include <vector>

namespace tools::sprite {

inline constexpr uint16_t kVersion = 0x05DF;

// Sprite flags the format defines and the game's reader honours.
inline constexpr uint32_t kFlagWideSizes = 0x10;
inline constexpr uint32_t kFlagModulePositions = 0x20;
inline constexpr uint32_t kFlagWideDataSizes = 0x80;
inline constexpr uint32_t kFlagWideOffsets = 0x400;
inline constexpr uint32_t kFlagComputedRects = 0x1000;
inline constexpr uint32_t kFlagPooledRects = 0x8000;
inline constexpr uint32_t kFlagPixelData = 0x01000000;
// The variants' marks.
inline constexpr uint32_t kFlagColumns = 0x10000000;
inline constexpr uint32_t kFlagEmbeddedPng = 0x20000000;
inline constexpr uint32_t kFlagRawArgb = 0x40000000;
enum class Layout : uint8_t { Plain, Columns, RawArgb, EmbeddedPng };
// The layout the flags word marks, and its name for listings.
Layout layoutOf(uint32_t flags);
const char* layoutName(Layout layout);
// Bits the game's reader does not support (it only notes them).
inline constexpr uint32_t kUnsupportedFlags = 0x2 | 0x8 | 0x40 | 0x800 | 0x2000 | 0x4000 | 0x40000 | 0x80000 | 0x100000 | 0x200000;

// The largest module the game can decode: its shared decode buffer holds 255 x 255 pixels.
inline constexpr int32_t kMaxModulePixels = 65025;
inline constexpr int32_t kMaxIndex = 1023; // module and frame indexes (10 bits)
inline constexpr int32_t kMaxPalettes = 16;

enum class ModuleKind : uint8_t {
    Image = 0,
    Rect = 1,
    FillRect = 2,
    Arc = 3,
    FillArc = 4,
    Marker = 5,
    Triangle = 6,
    FillTriangle = 7,
};

// The type byte that introduces each kind, and back (-1 for a byte that is no kind).
uint8_t typeByte(ModuleKind kind);
int32_t kindOfTypeByte(uint8_t type);

enum PaletteFormat : uint16_t {
    kPalette8888 = 0x8888,
    kPalette4444 = 0x4444,
    kPalette5515 = 0x5515,
    kPalette6505 = 0x6505,
};

enum PixelEncoding : uint16_t {
    kRunNibble = 0x64F0,   // one byte per run: index in the low bits, count - 1 above
    kRunOrSingle = 0x27F1, // < 128: one pixel; else a count + 128 and an index
    kRunOrLiteral = 0x56F2, // > 127: count + 128 literal indexes; else a count and an index
    kPacked4 = 0x1600,
    kPacked2 = 0x0400,
    kPacked1 = 0x0200,
    kAlphaIndex = 0xA562,     // alpha, index per pixel
    kRunLiteralAlpha = 0xA256, // as 0x56F2, then an alpha pass (254 n a: n pixels of alpha a)
};

// The transparent colour of every palette.
inline constexpr uint32_t kTransparent = 0x00FF00FF;

struct Module {
    ModuleKind kind = ModuleKind::Image;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t colour = 0;              // shapes: 0xAARRGGBB
    std::array<int16_t, 4> shape {};  // arcs: start, arc angle; triangles: x1, y1, x2, y2
    std::vector<uint8_t> pixels;      // image modules: width x height palette indexes, row by row
    std::vector<uint8_t> alpha;       // image modules of the alpha encodings: one alpha per pixel
};

struct FrameModule {
    int32_t module = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t flags = 0; // 1 mirror x, 2 mirror y, 4 turn clockwise, 0x10 not a marker point
};

struct Frame {
    std::vector<FrameModule> parts;
    // Read back only: the stored (or, with computed rects, the measured) rectangle.
    std::array<int32_t, 4> rect {};
};

struct AnimFrame {
    int32_t frame = 0;
    int32_t ticks = 1; // 66 ms each
    int32_t x = 0;
    int32_t y = 0;
    uint8_t flags = 0;
};

struct Anim {
    std::vector<AnimFrame> frames;
};

struct Sprite {
    std::vector<Module> modules;
    std::vector<Frame> frames;
    std::vector<Anim> anims;
    uint16_t paletteFormat = kPalette8888;
    std::vector<std::vector<uint32_t>> palettes; // ARGB; all the same length
    uint16_t encoding = kRunOrLiteral;
    // Frame rectangles: stored in the data, or left to the reader to measure (flag 0x1000).
    bool storeFrameRects = false;
    // Read back only: the flags word of the data.
    uint32_t flags = 0;
    // How the bytes are laid out (written, and read back from the flags).
    Layout layout = Layout::Plain;
    // The pixel format of the raw ARGB layout: 0x8888, 0x8808 or 0x4444.
    uint16_t rawFormat = 0x8888;
    // Read back from the raw ARGB layout only: rawArgb[palette][module], row by row (empty for
    // modules without pixels).
    std::vector<std::vector<std::vector<uint32_t>>> rawArgb;
};

// The rectangle {left, top, right, bottom} a frame covers, measured as the game measures it: every
// frame module with its module's full extent (turned modules swap width and height). An empty
// frame gives the game's start values {0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000}.
std::array<int32_t, 4> measureFrame(const Sprite& sprite, const Frame& frame);

}
