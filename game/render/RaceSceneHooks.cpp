/*
 * Keeps the single hook table, created on first use, and the log line for unset hooks.
 */
#include "game/render/RaceSceneHooks.h"

#include "runtime/Log.h"

RaceSceneHooks& RaceSceneHooks::get()
{
    static RaceSceneHooks hooks;
    return hooks;
}

void RaceSceneHooks::reportMissing(const char* name) { tolv::log("%s is not available yet", name); }
