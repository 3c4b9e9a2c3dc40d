#pragma once
// Calls from the race scene into the race simulation and the scene's layer painters. Each hook
// is a std::function that RenderWiring sets at start-up to the race's cEntity and riding modes
// and to the sky, terrain, particle, overlay and HUD painters; the scene tests put stand-ins in
// their place (entities that are plain records, layers they do not look at). An unset hook logs
// "<name> is not available yet" once per call site and the renderer takes the fallback named
// beside it.

#include <cstdint>
#include <functional>

class Object;

// The fields of a race entity the renderer reads.
struct RaceEntityView {
    bool active = false;
    int32_t kind = 0;
    int32_t segment = 0;
    int32_t subPosition = 0;
    int32_t prevSegment = 0;
    int32_t lateral = 0;
    int32_t forkBranch = 0;
    int32_t speed = 0;
    int32_t surfaceHeight = 0;
    bool gapFall = false;
    bool aiActionLocked = false;
    // The rider's bank in whole degrees and in angle units (the player's).
    int32_t bankDegrees = 0;
    int32_t bankAngleUnits = 0;
};

struct RaceSceneHooks {
    // Race entities. Fallback: the entity counts as inactive.
    std::function<bool(Object* entity, RaceEntityView& out)> readEntity;
    // A drop under the player's eye: when fallen advance by 200, height -= tag, airborne := 1.
    // Fallback: nothing.
    std::function<void(Object* player, int32_t tag)> dropPlayer;
    // The eye's speed pull-back for a speed. Fallback: 0.
    std::function<int32_t(int32_t speed)> modeSpeedRatio;
    // Screen position of an entity in a row; false when it is not visible. Fallback: false.
    std::function<bool(Object* entity, int32_t row)> projectToScreen;
    // Paints an entity at its projected position. Fallback: nothing.
    std::function<void(Object* entity)> paintEntity;
    // Layers of the scene painted by the sky, terrain, particle and overlay painters, and the
    // HUD. Fallback: the layer is left out.
    std::function<void()> paintSkyBand;
    std::function<void(bool mainPass)> drawTerrain;
    std::function<void()> paintSpray;
    std::function<void(bool raceRunning)> paintWeather;
    std::function<void()> paintBalanceGauge;
    std::function<void()> paintHud;

    static RaceSceneHooks& get();
    // Logs "<name> is not available yet".
    static void reportMissing(const char* name);
};
