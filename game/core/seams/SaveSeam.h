#pragma once
// Seam to the save record and the career tables (cGame::saveLoad, cGame::resetProgress,
// cGame::saveBusy, Rms::probe).

#include "game/core/seams/Seam.h"

struct SaveSeam {
    struct Hooks {
        std::function<bool(bool, bool)> saveLoad;
        std::function<void()> resetProgress;
        std::function<bool()> isSaveBusy;
        std::function<void()> probeStore;
    };
    static Hooks& hooks();

    // false (nothing saved or read) while unavailable.
    static bool saveLoad(bool save, bool withStore) { return seam::call(hooks().saveLoad, "save", "cGame::saveLoad", false, save, withStore); }
    static void resetProgress() { seam::call(hooks().resetProgress, "save", "cGame::resetProgress"); }
    // false (not busy) while unavailable.
    static bool isSaveBusy() { return seam::call(hooks().isSaveBusy, "save", "cGame::saveBusy", false); }
    static void probeStore() { seam::call(hooks().probeStore, "save", "Rms::probe"); }
};
