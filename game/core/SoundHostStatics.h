#pragma once
// Statics of cGame that the sound code reads but other parts of the game own: the pause flag
// (the MIDlet lifecycle), the frame time (the frame driver), the Display (the canvas), and the
// three sound switches (the save record). cGame inherits them through SoundSettings, so code
// writes cGame::paused and the rest. They are declared here so that the sound queue and the
// sound settings build and test on their own; where the owning part declares them itself,
// these declarations go and the sound code names the owner's.

#include "platform/lcdui/Display.h"
#include "runtime/Statics.h"

#include <cstdint>

struct SoundHostStatics {
    // 1 while the game is paused by the platform: plays are dropped then.
    static inline tolv::Static<int8_t> paused;
    // Time of the current frame, in milliseconds.
    static inline tolv::Static<int64_t> frameTime;
    static inline tolv::Static<javax_microedition_lcdui_Display*> display;
    // The saved switches.
    static inline tolv::Static<int8_t> musicOn;
    static inline tolv::Static<int8_t> effectsOn;
    static inline tolv::Static<int8_t> vibrationOn;
};
