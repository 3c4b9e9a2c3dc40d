#pragma once
// One race frame into the 640 x 480 back buffer: the camera, the projection passes, and the layers
// from back to front, with every entity entered into the draw list of the visible row that holds
// it.

#include <cstdint>

class Object;

struct RaceScene {
    // The scene, then the HUD unless an exception is pending.
    static void paintRace();
    static void paintRaceScene();
    // Enters one active, visible entity into its row's list (farther first); a full list drops it.
    static void addEntityToRows(Object* entity, bool mainPass);
};
