#pragma once
// java.lang.Runtime: the one Runtime object. Its memory figures are the machine's physical
// memory, as GlobalMemoryStatus reports it, not the runtime's heaps.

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

    // The available and the total physical memory, in bytes.
    int64_t freeMemory();
    int64_t totalMemory();

    static tolv::Static<java_lang_Runtime*> currentRuntime;
};
