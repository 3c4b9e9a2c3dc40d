#pragma once
// The game's small profiler: nested begin/end marks with their tick counts. The sprite-font text
// drawing brackets each call with it; the flag starts off and nothing sets it, so in the game
// both calls do nothing.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class Object;

struct Profiler {
    static inline tolv::Static<int8_t> profiling;
    static inline tolv::Static<ObjectArray*> profileLabels;
    static inline tolv::Static<Long64Array*> profileStarts;
    static inline tolv::Static<Long64Array*> profileEnds;
    static inline tolv::Static<ShortArray*> profileParents;
    static inline tolv::Static<ShortArray*> profileStack;
    static inline tolv::Static<int32_t> profileCount;
    static inline tolv::Static<int32_t> profileDepth;

    // When profiling: records the label, the tick and the parent, and opens a level.
    static void profileBegin(Object* label);
    // When profiling: closes the innermost level with the tick.
    static void profileEnd();
};
