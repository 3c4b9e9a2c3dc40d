#pragma once
// Time, thread identity and the last-error code, on the injected clock and POSIX.

#include "wince/WinTypes.h"

namespace wince {

// Milliseconds of the injected clock; wraps at 2^32 like the device's tick count.
DWORD GetTickCount();
// Sleeps on the injected clock; Sleep(0) yields.
void Sleep(DWORD ms);

// The kernel's id of the calling thread (gettid), stable for the thread's life.
DWORD GetCurrentThreadId();

// The error code of the last failed call on this thread. Calls that stand in for a process
// launch store errno here.
DWORD GetLastError();
void SetLastError(DWORD error);

}
