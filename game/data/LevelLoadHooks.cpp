/*
 * Dispatches the level-load hooks: each wrapper calls its hook when one is set, and otherwise logs
 * the missing function's name once per name, using a mutex-guarded set that reset empties along
 * with the hooks.
 */
#include "game/data/LevelLoadHooks.h"

#include "runtime/Log.h"

#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex s_reportedLock;
std::set<std::string> s_reported;

void reportMissing(const char* function)
{
    std::lock_guard<std::mutex> lock(s_reportedLock);
    // insert reports true only the first time a name is seen, so repeated calls to an unset hook
    // stay quiet.
    if (s_reported.insert(function).second)
        tolv::log("loaders: %s is not available yet", function);
}

template<typename... Params, typename... Args>
void call(const std::function<void(Params...)>& hook, const char* function, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
        return;
    }
    reportMissing(function);
}

}

LevelLoadHooks::Hooks& LevelLoadHooks::hooks()
{
    static Hooks s_hooks;
    return s_hooks;
}

void LevelLoadHooks::initSprayArrays() { call(hooks().initSprayArrays, "cGame::initSprayArrays"); }
void LevelLoadHooks::allocParticles() { call(hooks().allocParticles, "cGame::allocParticles"); }
void LevelLoadHooks::freeRaceRenderState() { call(hooks().freeRaceRenderState, "the race renderer's release"); }
void LevelLoadHooks::dropRacePopup() { call(hooks().dropRacePopup, "the race HUD's popup release"); }

void LevelLoadHooks::reset()
{
    // The report set is cleared too, so after a reset an unset hook logs again.
    hooks() = Hooks {};
    std::lock_guard<std::mutex> lock(s_reportedLock);
    s_reported.clear();
}
