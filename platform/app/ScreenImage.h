#pragma once
// The screen Image: an Image whose pixels are the display back-end's back buffer. Its pixel array
// only points at that buffer; releasing the array forgets the pointer, so the collector never
// frees memory the back-end owns, and compaction never moves it (it is not in the heap).

#include "platform/lcdui/Image.h"

#include "runtime/Arrays.h"

// The pixel array of the screen Image: a short[] over memory that it does not own.
class ScreenPixels final : public PrimitiveArray<int16_t, ShortArray::kClassId> {
public:
    static ScreenPixels* create(uint16_t* pixels, int32_t length);
    void release() override;
};

class ScreenImage final : public javax_microedition_lcdui_Image {
public:
    // A screen Image of width x height over `buffer` (RGB565, rows of the even width). Null
    // when the heap is exhausted.
    static ScreenImage* create(int32_t width, int32_t height, uint16_t* buffer);

    // Slot 9: clears the Image's fields and makes it a mutable RGB565 Image over the buffer.
    virtual void attachBuffer(int32_t width, int32_t height, uint16_t* buffer);
};
