/*
 * Manages the pair g_powerQueue and g_powerNotifications. Start opens the queue and then
 * subscribes it, and stop tears both down. After either call, each handle is either open or null.
 */
#include "platform/app/PowerNotifications.h"

#include "platform/app/PlatformGlobals.h"

#include "wince/PowerManager.h"

using namespace wince;

void startPowerNotifications()
{
    if (g_powerNotifications && g_powerQueue)
        return;
    // Closes whatever an earlier call left half open, so that no queue handle is leaked before a
    // new one is made.
    stopPowerNotifications();
    MSGQUEUEOPTIONS options {};
    options.dwSize = sizeof(MSGQUEUEOPTIONS);
    options.dwFlags = MSGQUEUE_NOPRECOMMIT;
    options.dwMaxMessages = 4;
    options.cbMaxMessage = 536;
    options.bReadAccess = TRUE;
    g_powerQueue = CreateMsgQueue(nullptr, &options);
    if (!g_powerQueue)
        return;
    g_powerNotifications = RequestPowerNotifications(g_powerQueue, PBT_TRANSITION);
    // A queue without a subscription would never receive anything, so it is closed and both
    // globals are left null.
    if (!g_powerNotifications) {
        CloseMsgQueue(g_powerQueue);
        g_powerQueue = nullptr;
    }
}

void stopPowerNotifications()
{
    if (g_powerNotifications)
        StopPowerNotifications(g_powerNotifications);
    if (g_powerQueue)
        CloseMsgQueue(g_powerQueue);
    g_powerNotifications = nullptr;
    g_powerQueue = nullptr;
}
