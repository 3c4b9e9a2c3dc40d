#pragma once
// The DirectDraw back-end. The host has no DirectDraw library, so it never opens: "AUTO" then
// falls back to GDI. It holds nothing but the window it was asked to open on.

#include "platform/display/NativeDisplay.h"

class NativeDisplayDDRAW final : public NativeDisplay {
public:
    NativeDisplayDDRAW(int32_t screenWidth, int32_t screenHeight, int32_t logicalWidth, int32_t logicalHeight);
    ~NativeDisplayDDRAW() override;

    // Looks for "ddraw.dll" and its "DirectDrawCreate" entry; 0 when either is missing.
    int32_t open(wince::HWND window) override;
    void close() override;
    int32_t setWindowed() override { return 0; }
    int32_t setFullScreen() override { return 0; }
    void setFastScaling() override { }
    void setSmoothScaling() override { }
    int32_t getScreenWidth() override { return m_screenWidth; }
    int32_t getScreenHeight() override { return m_screenHeight; }
    int32_t getBitsPerPixel() override { return 0; }
    int32_t getBytesPerPixel() override { return 0; }
    int32_t getScreenPitch() override { return 0; }
    int32_t getBufferPitch() override { return 0; }
    int32_t lock() override { return 0; }
    int32_t unlock() override { return 0; }
    int32_t getWidth() override { return m_logicalWidth; }
    int32_t getHeight() override { return m_logicalHeight; }
    uint16_t* getBackBuffer() override { return nullptr; }
    // Nothing to show without surfaces.
    int32_t flush() override { return 0; }

private:
    wince::HWND m_window = nullptr;
    int32_t m_screenWidth;
    int32_t m_screenHeight;
    int32_t m_logicalWidth;
    int32_t m_logicalHeight;
    wince::HMODULE m_module = nullptr;
};
