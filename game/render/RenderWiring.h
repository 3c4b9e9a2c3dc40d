#pragma once
// Connects the race to the renderer: the spray the rider code spawns, and the race's calls into
// the HUD. Called once by the seam wiring.

struct RenderWiring {
    static void wireRaceScene();
};
