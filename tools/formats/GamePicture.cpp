/*
 * Replays the game's PNG decoding on a byte span and reports what results as a GamePicture.
 * pictureAsGame runs walkChunks first, without libpng, and creates the libpng structs in a
 * Decoding only when the walk reaches IEND; readData then serves libpng the span's bytes. readInfo
 * and readRows each set their own jump point, because onError (also reached through readData's
 * png_error) longjmps into whichever of them is running. The message and rowsDone they leave in
 * Decoding decide between Blank, Partial and Whole.
 */
#include "tools/formats/GamePicture.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/FormatError.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tools {

namespace {

// Packs four ASCII characters big-endian, as i32be reads a chunk type: 'I','H','D','R' gives
// 0x49484452.
constexpr int32_t chunkType(char a, char b, char c, char d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8
                                | static_cast<uint32_t>(d));
}

struct WalkedHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourType = 0;
};

// The game's chunk walk (Image::readPngHeader): big-endian reads that fail at the end of the
// data, skips that stop there. False where the game raises EOFException.
bool walkChunks(std::span<const uint8_t> data, WalkedHeader& header)
{
    ByteReader in(data, "PNG");
    // Clamped to the remaining bytes and ignoring zero or negative counts, a skip never fails, so
    // only the i32be and u8 reads can end the walk.
    auto skip = [&in](int64_t n) {
        if (n > 0)
            in.seek(in.position() + static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(in.remaining()))));
    };
    try {
        skip(8);
        for (;;) {
            const int32_t length = in.i32be();
            const int32_t type = in.i32be();
            // The IHDR fields read here take 10 bytes, so the rest of its declared length is
            // skipped; its CRC, unlike other chunks' CRC, is read and so fails when cut off.
            if (type == chunkType('I', 'H', 'D', 'R')) {
                header.width = in.i32be();
                header.height = in.i32be();
                in.u8(); // the depth
                header.colourType = static_cast<int8_t>(in.u8());
                skip(int64_t(length) - 10);
                in.i32be(); // the CRC
                continue;
            }
            // An IEND chunk is also skipped before returning, and clamped skips cannot fail, so
            // data cut right after the IEND type still counts as walked.
            skip(length);
            skip(4);
            if (type == chunkType('I', 'E', 'N', 'D'))
                return true;
        }
    } catch (const FormatError&) {
        return false;
    }
}

// libpng's state for one picture. libpng reports errors by longjmp, so each function that calls
// into it keeps only trivial locals, and what must survive the jump lives here.
struct Decoding {
    std::span<const uint8_t> data;
    size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int passes = 1;
    std::vector<uint8_t> row;
    std::string message;
    // Written after setjmp and read after a longjmp, so it is volatile to keep its last value.
    volatile uint32_t rowsDone = 0;

    ~Decoding()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    static_cast<Decoding*>(png_get_error_ptr(png))->message = message ? message : "";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

void readData(png_structp png, png_bytep out, png_size_t count)
{
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    // position never exceeds the span's size, so the subtraction cannot wrap; a request past the
    // end becomes a libpng error through onError.
    if (count > decoding->data.size() - decoding->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, decoding->data.data() + decoding->position, count);
    decoding->position += count;
}

bool readInfo(Decoding& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_info(d.png, d.info);
    d.width = png_get_image_width(d.png, d.info);
    d.height = png_get_image_height(d.png, d.info);
    // Checked before the transforms because expand turns tRNS into an alpha channel; the opaque
    // filler is added only when neither gives alpha.
    const bool alphaChannel = (png_get_color_type(d.png, d.info) & PNG_COLOR_MASK_ALPHA) != 0;
    const bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    if (!alphaChannel && !transparency)
        png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    // libpng returns 7 for an Adam7 picture and 1 otherwise; each pass delivers all height rows.
    d.passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    // readRows has one buffer of width * 4 bytes, so any other layout after the transforms is
    // refused rather than overrunning it.
    if (png_get_rowbytes(d.png, d.info) != static_cast<size_t>(d.width) * 4 || png_get_channels(d.png, d.info) != 4) {
        d.message = "unexpected row layout";
        return false;
    }
    return true;
}

// The game keeps every row for the later passes of an interlaced picture; whether libpng stops,
// and where, does not depend on what the rows hold, so one row's room is enough here.
bool readRows(Decoding& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    for (int pass = 0; pass < d.passes; ++pass) {
        for (uint32_t y = 0; y < d.height; ++y) {
            png_read_row(d.png, d.row.data(), nullptr);
            // Only the last pass counts, so an interlaced picture stopped in an earlier pass
            // reports 0 rows.
            if (pass == d.passes - 1)
                d.rowsDone = y + 1;
        }
    }
    // A libpng error here, after every row, still returns false; pictureAsGame then takes a
    // non-interlaced picture as whole.
    png_read_end(d.png, nullptr);
    return true;
}

bool fitsHeap(int64_t width, int64_t height)
{
    // Rows rounded up to an even width at 2 bytes a pixel: width 3, height 2 gives 4 * 2 * 2 = 16
    // bytes, against a limit of 8,388,608.
    const int64_t bytes = (width + (width & 1)) * 2 * height;
    return bytes >= 0 && bytes <= kGameImageHeapBytes;
}

}

GamePicture pictureAsGame(std::span<const uint8_t> png)
{
    GamePicture picture;
    WalkedHeader header;
    if (!walkChunks(png, header)) {
        picture.stop = GamePicture::Stop::ChunkWalk;
        return picture;
    }

    Decoding d;
    d.data = png;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    d.info = d.png ? png_create_info_struct(d.png) : nullptr;
    if (!d.png || !d.info) {
        picture.stop = GamePicture::Stop::Header;
        picture.reason = "the decoder could not be created";
        return picture;
    }
    png_set_read_fn(d.png, &d, readData);
    if (!readInfo(d)) {
        picture.stop = GamePicture::Stop::Header;
        picture.reason = d.message;
        picture.width = header.width;
        picture.height = header.height;
        // libpng gave no size, so the walk's is used: a zero side passes fitsHeap and still gives
        // Blank, a negative one leaves None.
        if (header.width >= 0 && header.height >= 0 && fitsHeap(header.width, header.height))
            picture.outcome = GamePicture::Outcome::Blank;
        return picture;
    }
    picture.width = d.width;
    picture.height = d.height;
    picture.interlaced = d.passes > 1;
    if (d.width == 0 || d.height == 0 || !fitsHeap(d.width, d.height)) {
        picture.stop = GamePicture::Stop::Size;
        return picture;
    }
    d.row.assign(static_cast<size_t>(d.width) * 4, 0);
    const bool complete = readRows(d);
    const uint32_t rows = d.rowsDone;
    if (complete || (!picture.interlaced && rows == d.height)) {
        picture.outcome = GamePicture::Outcome::Whole;
        return picture;
    }
    picture.outcome = GamePicture::Outcome::Partial;
    picture.stop = GamePicture::Stop::Rows;
    picture.rowsDecoded = picture.interlaced ? 0 : rows;
    picture.reason = d.message;
    return picture;
}

}
