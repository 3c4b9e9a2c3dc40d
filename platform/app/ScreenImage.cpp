/*
 * Builds the screen Image from the heap and attaches the back-end's buffer to it: attachBuffer
 * resets the fields, wraps the buffer in a ScreenPixels array that does not own it, and sets the
 * size, the stride and the mutable RGB565 type.
 */
#include "platform/app/ScreenImage.h"

#include "runtime/ObjectManager.h"

ScreenPixels* ScreenPixels::create(uint16_t* pixels, int32_t length)
{
    ScreenPixels* array = tolv::allocObject<ScreenPixels>();
    if (!array)
        return nullptr;
    array->length = length;
    array->data = pixels;
    return array;
}

void ScreenPixels::release()
{
    data = nullptr;
}

ScreenImage* ScreenImage::create(int32_t width, int32_t height, uint16_t* buffer)
{
    ScreenImage* image = tolv::allocObject<ScreenImage>(javax_microedition_lcdui_Image::kClassId);
    if (!image)
        return nullptr;
    image->attachBuffer(width, height, buffer);
    return image;
}

void ScreenImage::attachBuffer(int32_t w, int32_t h, uint16_t* buffer)
{
    initFields();
    // Rows are padded to an even width: a width of 481 gives evenWidth 482, a stride of 964 bytes
    // and an array of 482 * h shorts.
    int32_t evenWidth = w + (w & 1);
    stride = evenWidth * 2;
    // The array is made before the fields that describe it are set: the allocation may collect.
    Array* array = ScreenPixels::create(buffer, stride / 2 * h);
    pixels = array;
    width = w;
    height = h;
    mutableFlag = 1;
    pixelType = kRgb565;
}
