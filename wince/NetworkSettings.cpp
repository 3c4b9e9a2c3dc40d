/*
 * Keeps one process-wide NetworkSettings behind a mutex; readers get a copy, so a later set never
 * changes settings already read.
 */
#include "wince/NetworkSettings.h"

#include <mutex>

namespace wince {

namespace {

std::mutex g_settingsMutex;

NetworkSettings& stored()
{
    static NetworkSettings settings;
    return settings;
}

}

NetworkSettings networkSettings()
{
    std::lock_guard lock(g_settingsMutex);
    return stored();
}

void setNetworkSettings(const NetworkSettings& settings)
{
    std::lock_guard lock(g_settingsMutex);
    stored() = settings;
}

}
