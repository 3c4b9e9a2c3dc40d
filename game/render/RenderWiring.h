#pragma once
// Connects the race renderer to the race simulation and the scene's own layer painters: the
// scene hooks (entities, the eye's drop and pull-back, the layers), the spray the rider code
// spawns, and the race's calls into the HUD. Called once by the seam wiring; tests that replaced
// hooks call it again.

struct RenderWiring {
    static void wireRaceScene();
};
