#pragma once
// Windows, message pumping and the window-manager calls of the platform code.
//
// Each window has its own message queue. PeekMessage and GetMessage on the main thread also
// service the host first (see Backend), so a run loop that pumps messages and sleeps also shows
// frames and receives input. The first top-level window created on the main thread becomes the
// host window; it receives the host's input.

#include "wince/Messages.h"

#include <string>

namespace wince {

using ATOM = WORD;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_VISIBLE = 0x10000000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    void* hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// 0 when the class has no name or no procedure, or a class of that name exists.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Sends WM_CREATE to the new window before returning; a procedure answering -1 cancels the
// creation (nullptr). Position and size are ignored: the host window shows the device screen.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, then frees the window and its queue. Only the creating thread may do this.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Any thread. FALSE for a handle that is no window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// `window` nullptr: the host window. Filter [first, last], both 0 for every message.
BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Blocks until a message arrives; FALSE for WM_QUIT, -1 for a handle that is no window.
BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last);
// No character messages are made: every key the program reads arrives as WM_KEYDOWN/WM_KEYUP.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT for this thread's next PeekMessage or GetMessage, once no other message waits.
void PostQuitMessage(int exitCode);

// The window handle may carry the low bit set (the device's "with its owned windows" form).
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The device's shell windows (task bar, input panel) do not exist here, and a running instance
// of the program is found through its lock file instead: never finds a window.
HWND FindWindowW(LPCWSTR className, LPCWSTR title);

// SM_CXSCREEN and SM_CYSCREEN: the device screen; 0 for anything else.
int GetSystemMetrics(int index);

// Asked on the main thread; any thread may call. See Backend::messageBox.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

}
