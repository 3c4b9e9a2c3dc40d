#pragma once
// The power-notification queue of the main window: switched on at every focus gain, off at every
// focus loss, and drained once per pass of the run loop.

// Opens g_powerQueue and asks for PBT_TRANSITION notifications into it (g_powerNotifications);
// nothing when both are already open.
void startPowerNotifications();
void stopPowerNotifications();
