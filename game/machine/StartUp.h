#pragma once
// What the game hands the runtime before a runtime starts: its classes, its MIDlet and its static
// initialisers, in one list (StartUp.cpp). The program, the game's test programs and the
// benchmarks call registerGame before they create a runtime.

struct StartUp {
    // Binds the game's classes to their ids, adds its MIDlet to the MIDlet table and registers
    // its static initialisers, which every StaticClass::init from then on runs. Only the first
    // call registers; later calls do nothing.
    static void registerGame();
};
