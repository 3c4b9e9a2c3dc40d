#pragma once
// The calls of the load-step machines into the race and the renderer, which are built on their
// own. Each hook that is not set logs "<function> is not available yet" once and does nothing
// (the getters return null), so a load runs through with what exists and says what is missing.

#include <cstdint>
#include <functional>

class Object;

struct LevelLoadHooks {
    struct Hooks {
        // Race: cGame::initRace.
        std::function<void()> initRace;
        // Renderer: cGame::allocRowArrays, cGame::initSprayArrays, cGame::allocParticles.
        std::function<void()> allocRowArrays;
        std::function<void()> initSprayArrays;
        std::function<void()> allocParticles;
        // Renderer: cGame::prerenderTrackTexture of texture source s.
        std::function<void(int32_t)> prerenderTrackTexture;
        // Renderer: drops the row, weather and spray arrays and the race HUD's popup instance.
        std::function<void()> freeRaceRenderState;
        // Race: a new cEntity of that kind; a copy of another (cEntity::copyFrom).
        std::function<Object*(int32_t)> newEntity;
        std::function<void(Object*, Object*)> copyEntity;
        // Race: halves element 13 of the entity's extents.
        std::function<void(Object*)> halveExtent13;
        // Race: clears the entity's modeSpeeds and extents references.
        std::function<void(Object*)> clearEntityTables;
        // Race: loads rider parameters entry into the entity (cGame::loadPlayerParams).
        std::function<void(int32_t, Object*)> loadPlayerParams;
    };
    static Hooks& hooks();

    static void initRace();
    static void allocRowArrays();
    static void initSprayArrays();
    static void allocParticles();
    static void prerenderTrackTexture(int32_t source);
    static void freeRaceRenderState();
    static Object* newEntity(int32_t kind);
    static void copyEntity(Object* to, Object* from);
    static void halveExtent13(Object* entity);
    static void clearEntityTables(Object* entity);
    static void loadPlayerParams(int32_t entry, Object* entity);

    // Every hook unset and the reports cleared.
    static void reset();
};
