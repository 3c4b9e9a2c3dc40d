/*
 * Forwards time calls to the injected clock, and keeps the thread id and the last-error code
 * separately for each thread.
 */
#include "wince/Kernel.h"

#include "wince/Clock.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace wince {

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}

DWORD GetTickCount()
{
    return clock().tickMs();
}

void Sleep(DWORD ms)
{
    clock().sleepMs(ms);
}

DWORD GetCurrentThreadId()
{
    // The kernel is asked once per thread, and the id is cached for that thread's later calls.
    static thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

}
