#pragma once
// java.lang.Runtime: the one Runtime object. Its memory figures are those of the runtime's two
// heaps, which are what the game's objects and bodies live in.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class java_lang_Runtime final : public Object {
public:
    static constexpr int32_t kClassId = 47;

    // The static initialiser: creates the one Runtime object.
    static void initStatics();
    static java_lang_Runtime* getRuntime();

    // Slot 6: the application ends only through the MIDlet lifecycle, so this does nothing.
    virtual void exit(int32_t status);
    // Slot 7: does nothing; collections are asked for through System.gc.
    virtual void gc();

    // Free and total bytes of the objects heap and the movable heap together.
    int64_t freeMemory();
    int64_t totalMemory();

    static tolv::Static<java_lang_Runtime*> currentRuntime;
};
