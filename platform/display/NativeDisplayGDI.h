#pragma once
// The GDI back-end: the back buffer is a top-down 16-bit DIB section, so the game's drawing lands
// directly in the memory the stretch reads. A flush stretches it onto the window's screen, which
// hands the finished frame to the main thread for presentation.

#include "platform/display/NativeDisplay.h"

#include "wince/Gdi.h"

class NativeDisplayGDI final : public NativeDisplay {
public:
    NativeDisplayGDI(int32_t screenWidth, int32_t screenHeight, int32_t logicalWidth, int32_t logicalHeight);
    ~NativeDisplayGDI() override;
    NativeDisplayGDI(const NativeDisplayGDI&) = delete;
    NativeDisplayGDI& operator=(const NativeDisplayGDI&) = delete;

    int32_t open(wince::HWND window) override;
    void close() override;
    int32_t setWindowed() override { return 1; }
    int32_t setFullScreen() override { return 1; }
    void setFastScaling() override { m_stretchMode = wince::COLORONCOLOR; }
    void setSmoothScaling() override { m_stretchMode = wince::BILINEAR; }
    int32_t getScreenWidth() override { return m_screenWidth; }
    int32_t getScreenHeight() override { return m_screenHeight; }
    int32_t getBitsPerPixel() override { return m_bitsPerPixel; }
    int32_t getBytesPerPixel() override { return m_bytesPerPixel; }
    int32_t getScreenPitch() override { return m_screenPitch; }
    int32_t getBufferPitch() override { return m_bufferPitch; }
    int32_t lock() override { return 1; }
    int32_t unlock() override { return 1; }
    int32_t getWidth() override { return m_logicalWidth; }
    int32_t getHeight() override { return m_logicalHeight; }
    uint16_t* getBackBuffer() override { return static_cast<uint16_t*>(m_bitmapInfo.bmBits); }
    int32_t flush() override;

    int32_t stretchMode() const { return m_stretchMode; }

    // The description of the DIB section, as the device's BITMAP record holds it.
    struct BitmapDescription {
        int32_t bmType = 0;
        int32_t bmWidth = 0;
        int32_t bmHeight = 0;
        int32_t bmWidthBytes = 0;
        uint16_t bmPlanes = 0;
        uint16_t bmBitsPixel = 0;
        void* bmBits = nullptr;
    };

private:
    wince::HWND m_window = nullptr;
    int32_t m_bitsPerPixel = 16;
    int32_t m_screenWidth;
    int32_t m_screenHeight;
    int32_t m_bytesPerPixel = 2;
    int32_t m_screenPitch;
    int32_t m_bufferPitch;
    int32_t m_logicalWidth;
    int32_t m_logicalHeight;
    int32_t m_stretchMode = wince::COLORONCOLOR;
    wince::HBITMAP m_bitmap = nullptr;
    BitmapDescription m_bitmapInfo;
    wince::HDC m_windowDC = nullptr;
    wince::HDC m_memoryDC = nullptr;
};
