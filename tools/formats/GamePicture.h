#pragma once
// What the game makes of a PNG handed to Image.createImage(byte[], int, int): the same steps, in
// the same order, with the same libpng settings, so the archive check sees a picture exactly as
// the game's decoder (platform/lcdui/Image.cpp, PngDecoder.cpp and PngHeader.cpp) takes it. The
// tools cannot link the platform, so these rules are a copy; tests/platform runs both on the same
// damaged files to keep them in step.
//
//   1. The chunk walk: the signature is skipped unread, then chunk after chunk (length, type, the
//      IHDR's width, height, depth and colour type, the CRC) up to IEND. Running out of bytes
//      first is an EOFException: no image.
//   2. libpng reads the header with every picture expanded to 8-bit RGBA (expand, strip 16,
//      grey to RGB, an opaque filler, interlace handling). When it refuses, the image is made
//      blank at the walk's size, or not at all when that size is negative or too big for the heap.
//   3. A size of 0 or one too big for the heap gives no image.
//   4. The rows: where libpng stops, the rows not yet delivered stay blank; a stop after the last
//      row of a picture that is not interlaced loses nothing. libpng's warnings are silent.

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// The game's movable heap holds every image's pixels (16 bits each, rows made even): its default
// size, 8 MiB.
inline constexpr int64_t kGameImageHeapBytes = 8 << 20;

struct GamePicture {
    enum class Outcome {
        Whole,    // every row decoded
        Partial,  // decoding stopped partway: some rows (all, when interlaced) are left unfinished
        Blank,    // libpng refused the header: a blank image of width x height
        None,     // no image at all: the screen draws nothing in its place
    };
    // The step that stopped it (Whole: none).
    enum class Stop {
        Nowhere,
        ChunkWalk, // the chunks end before IEND
        Header,    // libpng refused the header (Blank, or None for a size the walk gives no image of)
        Size,      // a side of 0, or more pixels than the heap holds
        Rows,      // libpng stopped in the rows (Partial)
    };
    Outcome outcome = Outcome::None;
    Stop stop = Stop::Nowhere;
    // The image's size (Blank: the chunk walk's; None: what the header says, when it was read).
    int64_t width = 0;
    int64_t height = 0;
    bool interlaced = false;
    // Partial and not interlaced: the rows delivered before the stop.
    uint32_t rowsDecoded = 0;
    // libpng's message, for a stop in the header or the rows.
    std::string reason;
};

GamePicture pictureAsGame(std::span<const uint8_t> png);

}
