#include "platform/display/NativeDisplayGDI.h"

using namespace wince;

NativeDisplayGDI::NativeDisplayGDI(int32_t screenWidth, int32_t screenHeight, int32_t logicalWidth, int32_t logicalHeight)
    : m_screenWidth(screenWidth)
    , m_screenHeight(screenHeight)
    , m_screenPitch(screenWidth * 2)
    , m_bufferPitch(logicalWidth * 2)
    , m_logicalWidth(logicalWidth)
    , m_logicalHeight(logicalHeight)
{
}

NativeDisplayGDI::~NativeDisplayGDI()
{
    close();
}

int32_t NativeDisplayGDI::open(HWND window)
{
    m_windowDC = GetDC(window);
    // Without the window's screen nothing could ever be flushed: a back-end that opened would
    // report success for a display that shows nothing.
    if (!m_windowDC)
        return 0;

    BITMAPINFO header {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = m_logicalWidth;
    // Negative: rows run top-down, so the lowest address is the top row of the screen.
    header.bmiHeader.biHeight = -m_logicalHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 16;
    header.bmiHeader.biCompression = BI_BITFIELDS;
    header.bmiHeader.biSizeImage = static_cast<DWORD>(m_logicalWidth * m_logicalHeight * 2);
    header.bmiColors[0] = 0xF800;
    header.bmiColors[1] = 0x07E0;
    header.bmiColors[2] = 0x001F;

    m_window = window;
    m_bitsPerPixel = 16;
    m_bytesPerPixel = 2;
    m_screenPitch = m_screenWidth * 2;
    m_bufferPitch = m_logicalWidth * 2;

    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_windowDC, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits) {
        close();
        return 0;
    }
    m_bitmapInfo = BitmapDescription { 0, m_logicalWidth, m_logicalHeight, m_bufferPitch, 1, 16, bits };

    m_memoryDC = CreateCompatibleDC(m_windowDC);
    if (!m_memoryDC) {
        close();
        return 0;
    }
    return 1;
}

int32_t NativeDisplayGDI::flush()
{
    if (!m_window || !m_windowDC)
        return 0;
    SelectObject(m_memoryDC, m_bitmap);
    SetStretchBltMode(m_windowDC, m_stretchMode);
    BOOL stretched = StretchBlt(m_windowDC, 0, 0, m_screenWidth, m_screenHeight, m_memoryDC, 0, 0, m_logicalWidth,
                                m_logicalHeight, SRCCOPY);
    return stretched ? 1 : 0;
}

void NativeDisplayGDI::close()
{
    if (m_windowDC)
        ReleaseDC(m_window, m_windowDC);
    m_windowDC = nullptr;
    m_window = nullptr;
    // Deleting the memory context gives up its selection of the bitmap, so the bitmap can go.
    if (m_memoryDC)
        DeleteDC(m_memoryDC);
    m_memoryDC = nullptr;
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bitmapInfo = {};
}
