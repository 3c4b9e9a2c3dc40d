#pragma once
// javax.microedition.lcdui.Image: pixels in the 16-bit layouts Graphics reads directly (RGB565,
// RGB565 with the colour key, ARGB4444) or, on request, 8 and 4 bits per pixel.

#include "platform/lcdui/PixelSurface.h"

#include "runtime/Arrays.h"
#include "runtime/Object.h"

#include <cstdint>
#include <span>

class javax_microedition_lcdui_Graphics;
class java_io_InputStream;
namespace lcdui {
class PngDecoder;
struct PngHeader;
}
class String;

class javax_microedition_lcdui_Image : public Object {
public:
    static constexpr int32_t kClassId = 90;
    // Bit 24 of allocPixels' type word asks for a mutable image.
    static constexpr int32_t kMutableBit = 0x1000000;

    enum PixelType : int32_t {
        kRgb565 = 0,
        kRgb565Keyed = 1,
        kArgb4444 = 2,
        kIndexed8 = 3,
        kIndexed4 = 4,
    };

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_lcdui_Image>(&javax_microedition_lcdui_Image::pixels); }

    // Image(int, int, int, int): initFields, then allocPixels.
    static javax_microedition_lcdui_Image* create(int32_t width, int32_t height, int32_t typeWord, int32_t extraBytes);

    // A mutable RGB565 image, every pixel 0 (black). Null when its pixels cannot be allocated.
    static javax_microedition_lcdui_Image* createImage(int32_t width, int32_t height);
    // A mutable image holding src's region drawn with the transform.
    static javax_microedition_lcdui_Image* createImage(javax_microedition_lcdui_Image* src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t transform);
    // Decodes PNG data. A PNG whose header libpng refuses gives a blank image (black, or
    // transparent for colour type 6) of the size the chunk walk read, when that size is usable;
    // null (logged) otherwise. A stream error of the chunk walk leaves EOFException pending; a
    // bad range raises ArrayIndexOutOfBoundsException.
    static javax_microedition_lcdui_Image* createImage(ByteArray* data, int32_t offset, int32_t length);
    // The resource `name` (Class.getResourceAsStream) decoded as the stream form does; the
    // stream is closed afterwards. A missing resource logs "NullPointer" and gives null.
    static javax_microedition_lcdui_Image* createImage(String* name);
    // Reads the stream in 512-byte pieces while it has bytes available, then decodes them as
    // createImage(byte[], int, int) does. A stream exception stays pending and gives null.
    static javax_microedition_lcdui_Image* createImage(java_io_InputStream* stream);
    // An immutable image of w x h ARGB elements: ARGB4444 when some element is partly
    // transparent, else RGB565, keyed where processAlpha found alpha 0.
    static javax_microedition_lcdui_Image* createRGBImage(IntArray* rgb, int32_t w, int32_t h, bool processAlpha);

    // Slots 6 to 8.
    virtual javax_microedition_lcdui_Graphics* getGraphics();
    virtual int32_t getWidth();
    virtual int32_t getHeight();

    bool isMutable() { return mutableFlag != 0; }

    // Reads a region as ARGB: row r of it at argb[offset + r x scanlength].
    void getRGB(IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h);

    // Natives of the constructors and factories.
    void initFields();
    void allocPixels(int32_t width, int32_t height, int32_t typeWord, int32_t extraBytes);
    // Type 1 when any pixel equals the colour key, else 0 (16-bit images only).
    void scanColourKey();
    // Decodes the PNG whose header the decoder has read into this image's pixels: with a tRNS
    // chunk, alpha 0 becomes the colour key and anything else opaque RGB565; else ARGB4444 for a
    // type-2 image, RGB565 otherwise. Nothing happens when the image has no usable pixels. Rows
    // libpng did not deliver stay as they were.
    void decodePng(lcdui::PngDecoder& decoder);
    // The chunk walk that precedes PNG decoding: skips the signature, then walks length / type /
    // data / CRC chunks up to IEND, reading the header fields a stream reader would. Returns
    // false with java.io.EOFException pending when a read runs past the data (skips stop at the
    // end quietly, as a stream's skip does).
    static bool readPngHeader(std::span<const uint8_t> data, lcdui::PngHeader& header);

    // The 16-bit pixels as a surface, or an invalid one when the image has no usable 16-bit
    // pixels. The pointer is good until the next allocation.
    lcdui::PixelSurface surface();

    Array* pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    int8_t mutableFlag;
    int32_t pixelType;
};
