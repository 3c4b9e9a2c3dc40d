#include "platform/lcdui/Image.h"

#include "platform/lcdui/FailedCheck.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/PixelFormat.h"
#include "platform/lcdui/PngDecoder.h"
#include "platform/lcdui/PngHeader.h"
#include "platform/lcdui/RegionTransform.h"

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/ClassResources.h"
#include "classlib/io/InputStream.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"

#include <algorithm>
#include <limits>
#include <vector>

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Image, 90);

namespace {

using lcdui::logFailedCheck;
using lcdui::saturate32;

// Width made even, the row length of the 16-bit types and of type 4.
int64_t evenWidth(int64_t width)
{
    return width + (width & 1);
}

bool fitsMovableHeap(int64_t bytes)
{
    tolv::Runtime* runtime = tolv::Runtime::current();
    return runtime && bytes >= 0 && static_cast<uint64_t>(bytes) <= runtime->movableHeap().heapSize();
}

bool isSixteenBit(int32_t type)
{
    return type >= Image::kRgb565 && type <= Image::kArgb4444;
}

}

Image* Image::create(int32_t width, int32_t height, int32_t typeWord, int32_t extraBytes)
{
    Image* image = tolv::allocObject<Image>();
    if (!image)
        return nullptr;
    image->initFields();
    image->allocPixels(width, height, typeWord, extraBytes);
    return image;
}

void Image::initFields()
{
    pixels = nullptr;
    width = 0;
    height = 0;
    stride = 0;
    mutableFlag = 0;
    pixelType = 0;
}

void Image::allocPixels(int32_t w, int32_t h, int32_t typeWord, int32_t extraBytes)
{
    const bool wantsMutable = (typeWord & kMutableBit) != 0;
    const int32_t type = typeWord & ~kMutableBit;
    if (wantsMutable && type != kRgb565)
        logFailedCheck("imagetype");
    mutableFlag = wantsMutable ? 1 : 0;
    width = w;
    height = h;
    pixelType = type;

    // Sizes in 64 bits: a product of two Java ints must not wrap into a small buffer.
    int64_t rowBytes = 0;
    int64_t elements = 0;
    bool shortPixels = isSixteenBit(type);
    if (shortPixels) {
        rowBytes = evenWidth(w) * 2;
        elements = rowBytes / 2 * h;
    } else if (type == kIndexed8 || type == kIndexed4) {
        rowBytes = type == kIndexed8 ? int64_t(w) : evenWidth(w) / 2;
        elements = int64_t(extraBytes) + rowBytes * h + 1;
    } else {
        return;
    }
    stride = saturate32(rowBytes);
    int64_t bytes = elements * (shortPixels ? 2 : 1);
    if (elements > std::numeric_limits<int32_t>::max() || (elements > 0 && !fitsMovableHeap(bytes))) {
        tolv::log("Image: %d x %d pixels of type %d do not fit the heap", w, h, type);
        return;
    }
    // A negative count is refused (and logged) by the array itself.
    if (shortPixels)
        pixels = ShortArray::create(static_cast<int32_t>(elements));
    else
        pixels = ByteArray::create(static_cast<int32_t>(elements));
}

lcdui::PixelSurface Image::surface()
{
    if (!pixels || !isSixteenBit(pixelType) || width <= 0 || height <= 0 || (stride & 1) != 0)
        return {};
    if (pixels->elementSize() != 2 || !pixels->data)
        return {};
    int64_t pitch = stride / 2;
    if (pitch < width || int64_t(pixels->count()) < pitch * height)
        return {};
    return { static_cast<uint16_t*>(pixels->data), width, height, static_cast<ptrdiff_t>(pitch) };
}

Graphics* Image::getGraphics()
{
    if (!isMutable())
        logFailedCheck("!mutable");
    return Graphics::create(this);
}

int32_t Image::getWidth()
{
    return width;
}

int32_t Image::getHeight()
{
    return height;
}

void Image::scanColourKey()
{
    // Only opaque RGB565 pixels can turn keyed; ARGB4444 and byte pixels are left alone.
    if (pixelType != kRgb565 && pixelType != kRgb565Keyed)
        return;
    lcdui::PixelSurface s = surface();
    if (!s.isValid())
        return;
    bool keyed = false;
    for (int32_t y = 0; y < s.height && !keyed; ++y) {
        const uint16_t* row = s.at(0, y);
        keyed = std::find(row, row + s.pitch, lcdui::kColourKey) != row + s.pitch;
    }
    pixelType = keyed ? kRgb565Keyed : kRgb565;
}

void Image::getRGB(IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Each failed check is logged and the copy goes on, as the caller asked for it: the pixels
    // read are those of the image's rows laid end to end. Only what lies outside the pixel
    // elements or the array is skipped.
    if (!argb)
        logFailedCheck("getRGB argb null");
    // Every output row must lie inside the array, however scanlength runs.
    if (argb) {
        int64_t length = argb->count();
        bool outside = length < int64_t(offset) + int64_t(w) * h;
        if (w > 0 && h > 0) {
            int64_t firstRow = offset;
            int64_t lastRow = int64_t(offset) + int64_t(h - 1) * scanlength;
            outside = outside || std::min(firstRow, lastRow) < 0 || std::max(firstRow, lastRow) + w > length;
        }
        if (outside)
            logFailedCheck("getRGB length");
    }
    if (x < 0 || y < 0)
        logFailedCheck("getRGB x,y outside");
    if (int64_t(x) + w > width || int64_t(y) + h > height)
        logFailedCheck("getRGB width,height outside");
    lcdui::PixelSurface s = surface();
    if (!s.isValid()) {
        logFailedCheck("m_pixelType");
        return;
    }
    if (!argb || w <= 0 || h <= 0)
        return;
    const int64_t pixelCount = int64_t(s.pitch) * s.height;
    const int64_t length = argb->count();
    int32_t* out = argb->elements();
    for (int32_t r = 0; r < h; ++r) {
        const int64_t from = (int64_t(y) + r) * s.pitch + x;
        const int64_t to = int64_t(offset) + int64_t(r) * scanlength;
        const int64_t first = std::max({ int64_t(0), -from, -to });
        const int64_t last = std::min({ int64_t(w), pixelCount - from, length - to });
        for (int64_t c = first; c < last; ++c) {
            uint16_t p = s.pixels[from + c];
            uint32_t value;
            if (pixelType == kArgb4444)
                value = lcdui::argbFromArgb4444(p);
            else if (pixelType == kRgb565Keyed && p == lcdui::kColourKey)
                value = 0;
            else
                value = lcdui::argbFromRgb565(p);
            out[to + c] = static_cast<int32_t>(value);
        }
    }
}

Image* Image::createImage(int32_t w, int32_t h)
{
    Image* image = create(w, h, kMutableBit, 0);
    if (!image)
        return nullptr;
    if (w > 0 && h > 0 && !image->surface().isValid())
        return nullptr;
    return image;
}

Image* Image::createImage(Image* src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t transform)
{
    const bool exchanged = lcdui::exchangesAxes(transform);
    Image* image = createImage(exchanged ? h : w, exchanged ? w : h);
    if (!image)
        return nullptr;
    Graphics* graphics = image->getGraphics();
    if (!graphics)
        return nullptr;
    graphics->drawRegion(src, x, y, w, h, transform, 0, 0, Graphics::TOP | Graphics::LEFT);
    return image;
}

Image* Image::createRGBImage(IntArray* rgb, int32_t w, int32_t h, bool processAlpha)
{
    // Each failed check is logged and the image is still made as asked: a missing array has no
    // elements to scan or draw, and drawRGB copies only the elements the array holds.
    if (!rgb)
        logFailedCheck("createRGBImage rgbData");
    if (w < 1 || h < 1)
        logFailedCheck("createRGBImage width, height");
    if (rgb && int64_t(rgb->count()) < int64_t(w) * h)
        logFailedCheck("createRGBImage length");

    bool partialAlpha = false;
    if (processAlpha && rgb) {
        const int32_t* elements = rgb->elements();
        for (int32_t i = 0, n = rgb->count(); i < n && !partialAlpha; ++i) {
            uint32_t v = static_cast<uint32_t>(elements[i]);
            uint32_t alpha = v >> 24;
            partialAlpha = alpha >= 1 && alpha <= 254 && (v & 0xFFFFFF) != 0xFF00FF;
        }
    }
    Image* image = create(w, h, partialAlpha ? kArgb4444 : kRgb565, 0);
    if (!image)
        return nullptr;
    // Pixels the heap cannot hold give no image; a side below 1 gives an image without pixels.
    if (w >= 1 && h >= 1 && !image->surface().isValid())
        return nullptr;
    Graphics* graphics = Graphics::create(image);
    if (!graphics)
        return nullptr;
    if (partialAlpha) {
        graphics->drawRGB(rgb, 0, w, 0, 0, w, h, true);
    } else if (processAlpha) {
        graphics->setColor(0xFF00FF);
        graphics->fillRect(0, 0, w, h);
        graphics->drawRGB(rgb, 0, w, 0, 0, w, h, true);
        image->scanColourKey();
    } else {
        graphics->drawRGB(rgb, 0, w, 0, 0, w, h, false);
    }
    return image;
}

Image* Image::createImage(ByteArray* data, int32_t offset, int32_t length)
{
    if (!tolv::nullCheck(data))
        return nullptr;
    if (!data->checkRange(offset, length)) {
        tolv::raiseArrayIndexOutOfBounds(offset < 0 ? offset : offset + length);
        return nullptr;
    }
    // A copy, taken before anything allocates: the array's body may move afterwards.
    const uint8_t* body = reinterpret_cast<const uint8_t*>(data->elements());
    std::vector<uint8_t> bytes(body + offset, body + offset + length);

    lcdui::PngHeader header;
    if (!readPngHeader(bytes, header))
        return nullptr;

    // The sizes come from libpng's own reading of the header, so the pixels always match the
    // rows it will deliver.
    lcdui::PngDecoder decoder(bytes);
    if (!decoder.readInfo()) {
        // libpng refuses the header: the image is made from the chunk walk's own reading of it
        // and stays as it was made (black, or transparent with an alpha channel), as on a
        // device whose decoder stops at once. Its pixels must fit the heap, as a decoded
        // image's must; a side of 0 gives an image without pixels.
        const int64_t w = header.width;
        const int64_t h = header.height;
        if (w < 0 || h < 0 || !fitsMovableHeap(evenWidth(w) * 2 * h)) {
            tolv::log("createImage: the data is no readable PNG, and its header gives no usable size (%lld x %lld)",
                      static_cast<long long>(w), static_cast<long long>(h));
            return nullptr;
        }
        tolv::log("createImage: the data is no readable PNG; a blank image of %lld x %lld pixels stands in", static_cast<long long>(w),
                  static_cast<long long>(h));
        return create(static_cast<int32_t>(w), static_cast<int32_t>(h), header.colourType == 6 ? kArgb4444 : kRgb565, 0);
    }
    // Any size libpng reads whose pixels fit the heap is decoded (libpng itself takes no side of
    // 0 and none above its limit of a million).
    const uint32_t w = decoder.width();
    const uint32_t h = decoder.height();
    if (w == 0 || h == 0 || !fitsMovableHeap(evenWidth(w) * 2 * int64_t(h))) {
        tolv::log("createImage: a PNG of %u x %u pixels does not fit the heap", w, h);
        return nullptr;
    }
    const bool hasAlpha = decoder.hasAlphaChannel();
    Image* image = create(static_cast<int32_t>(w), static_cast<int32_t>(h), hasAlpha ? kArgb4444 : kRgb565, 0);
    if (!image)
        return nullptr;
    if (!image->surface().isValid())
        return nullptr;
    image->decodePng(decoder);
    if (image->pixelType == kRgb565)
        image->scanColourKey();
    return image;
}

void Image::decodePng(lcdui::PngDecoder& decoder)
{
    // Taken here, used before the next allocation.
    lcdui::PixelSurface s = surface();
    if (!s.isValid())
        return;
    lcdui::PngDecoder::Conversion conversion = lcdui::PngDecoder::Conversion::Rgb565;
    if (decoder.hasTransparency())
        conversion = lcdui::PngDecoder::Conversion::ColourKey;
    else if (pixelType == kArgb4444)
        conversion = lcdui::PngDecoder::Conversion::Argb4444;
    decoder.decodeInto(s, conversion);
}

Image* Image::createImage(String* name)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    java_io_InputStream* stream = ClassResources::getResourceAsStream(name);
    if (tolv::exceptionPending())
        return nullptr;
    // A missing resource gives a null stream, which the stream form reports.
    Image* image = createImage(stream);
    // The resource's file handle goes now, not when the collector finds the stream.
    if (stream) {
        java_lang_Throwable* pending = tolv::exceptionPending();
        tolv::clearPendingException();
        stream->close();
        tolv::clearPendingException();
        if (pending)
            tolv::raiseException(pending);
    }
    return image;
}

Image* Image::createImage(java_io_InputStream* stream)
{
    if (!tolv::nullCheck(stream))
        return nullptr;
    java_io_ByteArrayOutputStream* collected = java_io_ByteArrayOutputStream::create(java_io_ByteArrayOutputStream::kDefaultSize);
    if (!collected)
        return nullptr;
    ByteArray* buffer = ByteArray::create(512);
    if (!buffer)
        return nullptr;
    for (;;) {
        int32_t available = stream->available();
        if (tolv::exceptionPending())
            return nullptr;
        if (available < 1)
            break;
        int32_t n = stream->read(buffer, 0, 512);
        if (tolv::exceptionPending())
            return nullptr;
        // A stream that claims bytes but gives none would otherwise keep this loop going.
        if (n <= 0)
            break;
        collected->write(buffer, 0, n);
        if (tolv::exceptionPending())
            return nullptr;
    }
    ByteArray* bytes = collected->toByteArray();
    if (tolv::exceptionPending() || !bytes)
        return nullptr;
    return createImage(bytes, 0, bytes->count());
}
