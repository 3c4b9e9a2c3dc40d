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
    if (s_reported.insert(function).second)
        tolv::log("loaders: %s is not available yet", function);
}

template<typename R, typename... Params, typename... Args>
R call(const std::function<R(Params...)>& hook, const char* function, R fallback, Args&&... args)
{
    if (hook)
        return hook(std::forward<Args>(args)...);
    reportMissing(function);
    return fallback;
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

void LevelLoadHooks::initRace() { call(hooks().initRace, "cGame::initRace"); }
void LevelLoadHooks::allocRowArrays() { call(hooks().allocRowArrays, "cGame::allocRowArrays"); }
void LevelLoadHooks::initSprayArrays() { call(hooks().initSprayArrays, "cGame::initSprayArrays"); }
void LevelLoadHooks::allocParticles() { call(hooks().allocParticles, "cGame::allocParticles"); }
void LevelLoadHooks::prerenderTrackTexture(int32_t source) { call(hooks().prerenderTrackTexture, "cGame::prerenderTrackTexture", source); }
void LevelLoadHooks::freeRaceRenderState() { call(hooks().freeRaceRenderState, "the race renderer's release"); }
Object* LevelLoadHooks::newEntity(int32_t kind) { return call(hooks().newEntity, "new cEntity", static_cast<Object*>(nullptr), kind); }
void LevelLoadHooks::copyEntity(Object* to, Object* from) { call(hooks().copyEntity, "cEntity::copyFrom", to, from); }
void LevelLoadHooks::halveExtent13(Object* entity) { call(hooks().halveExtent13, "cEntity::extents", entity); }
void LevelLoadHooks::clearEntityTables(Object* entity) { call(hooks().clearEntityTables, "cEntity release", entity); }
void LevelLoadHooks::loadPlayerParams(int32_t entry, Object* entity) { call(hooks().loadPlayerParams, "cGame::loadPlayerParams", entry, entity); }

void LevelLoadHooks::reset()
{
    hooks() = Hooks {};
    std::lock_guard<std::mutex> lock(s_reportedLock);
    s_reported.clear();
}
