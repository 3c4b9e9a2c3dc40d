#pragma once
// A display back-end: it owns the 480x640 RGB565 back buffer the screen Image draws into and
// copies it onto the device screen when a frame is flushed. Neither back-end turns the picture:
// the game draws its landscape picture already turned into the portrait buffer, and the
// back-end only stretches the logical size to the device's screen size.

#include "wince/WinTypes.h"

#include <cstdint>

class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    // 1 when the back-end is usable; any failure leaves it closed and gives 0.
    virtual int32_t open(wince::HWND window) = 0;
    virtual void close() = 0;
    virtual int32_t setWindowed() = 0;
    virtual int32_t setFullScreen() = 0;
    virtual void setFastScaling() = 0;
    virtual void setSmoothScaling() = 0;
    virtual int32_t getScreenWidth() = 0;
    virtual int32_t getScreenHeight() = 0;
    virtual int32_t getBitsPerPixel() = 0;
    virtual int32_t getBytesPerPixel() = 0;
    virtual int32_t getScreenPitch() = 0;
    virtual int32_t getBufferPitch() = 0;
    virtual int32_t lock() = 0;
    virtual int32_t unlock() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // The back buffer's pixels: valid from a successful open until close.
    virtual uint16_t* getBackBuffer() = 0;
    // Shows the back buffer on the device screen; 1 on success.
    virtual int32_t flush() = 0;
};
