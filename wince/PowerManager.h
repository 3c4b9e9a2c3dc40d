#pragma once
// The device's power manager, simulated: power transitions come from the host (a minimised
// window is a device put to sleep) or from tests, and reach every queue that asked for them.
// The free functions are the platform's interface to it.

#include "wince/KernelObject.h"

#include <mutex>
#include <vector>

namespace wince {

constexpr DWORD PBT_TRANSITION = 0x00000001;
constexpr DWORD POWER_NOTIFY_ALL = 0xFFFFFFFF;

constexpr DWORD POWER_STATE_ON = 0x00010000;
constexpr DWORD POWER_STATE_OFF = 0x00020000;
constexpr DWORD POWER_STATE_CRITICAL = 0x00040000;
constexpr DWORD POWER_STATE_BOOT = 0x00080000;
constexpr DWORD POWER_STATE_IDLE = 0x00100000;
constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;
constexpr DWORD POWER_STATE_UNATTENDED = 0x00400000;
constexpr DWORD POWER_STATE_RESET = 0x00800000;

constexpr DWORD MSGQUEUE_NOPRECOMMIT = 0x00000001;
constexpr DWORD MSGQUEUE_ALLOW_BROKEN = 0x00000002;

struct MSGQUEUEOPTIONS {
    DWORD dwSize; // must be sizeof(MSGQUEUEOPTIONS), 20
    DWORD dwFlags;
    DWORD dwMaxMessages;
    DWORD cbMaxMessage;
    BOOL bReadAccess;
};

struct POWER_BROADCAST {
    DWORD Message; // PBT_TRANSITION
    DWORD Flags;   // POWER_STATE_*
    DWORD Length;  // bytes of SystemPowerState; the simulation sends no state name
    WCHAR SystemPowerState[1];
};

class PowerManager {
public:
    static PowerManager& instance();

    // A transition to the power state `flags`, sent as PBT_TRANSITION to every request.
    void transition(DWORD flags);

    HANDLE request(HANDLE queue, DWORD notifications);
    bool stop(HANDLE request);

private:
    std::mutex m_mutex;
};

HANDLE CreateMsgQueue(LPCWSTR name, const MSGQUEUEOPTIONS* options);
BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferBytes, DWORD* bytesRead, DWORD timeoutMs, DWORD* flags);
BOOL CloseMsgQueue(HANDLE queue);
HANDLE RequestPowerNotifications(HANDLE queue, DWORD notifications);
DWORD StopPowerNotifications(HANDLE request);

}
