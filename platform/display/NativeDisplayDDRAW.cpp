#include "platform/display/NativeDisplayDDRAW.h"

#include "wince/System.h"

using namespace wince;

NativeDisplayDDRAW::NativeDisplayDDRAW(int32_t screenWidth, int32_t screenHeight, int32_t logicalWidth, int32_t logicalHeight)
    : m_screenWidth(screenWidth)
    , m_screenHeight(screenHeight)
    , m_logicalWidth(logicalWidth)
    , m_logicalHeight(logicalHeight)
{
}

NativeDisplayDDRAW::~NativeDisplayDDRAW()
{
    close();
}

int32_t NativeDisplayDDRAW::open(HWND window)
{
    m_window = window;
    m_module = LoadLibraryW(u"ddraw.dll");
    if (!m_module || !GetProcAddressW(m_module, u"DirectDrawCreate")) {
        close();
        return 0;
    }
    // A host that offered the library would still give no surfaces this back-end could draw
    // into safely, so it stays closed.
    close();
    return 0;
}

void NativeDisplayDDRAW::close()
{
    m_window = nullptr;
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
}
