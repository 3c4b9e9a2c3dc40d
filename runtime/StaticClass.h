#pragma once
// The statics block: every registered static, the table of reference statics (the collector's
// main roots), the string-constant pool, and the static initialisers run at start-up in a
// fixed order.

#include "runtime/Object.h"

#include <cstdint>
#include <functional>
#include <vector>

class Class;
class ObjectArray;
class String;

class StaticClass {
public:
    // Fills the class records, zeroes every static, builds the reference table and the class
    // maps, loads the pool and runs the static initialisers in step order. Returns false when
    // the pool could not load.
    static bool init();
    // Drops the reference maps and zeroes the statics (after the final collection).
    static void close();

    // Fills the 134 class records (name, class id, parent id) from the class table. The records
    // are filled before anything looks one up; init fills them again, which changes nothing.
    static void initClassRecords();
    // Gives every class record the reference map of its class: the byte offsets of every
    // reference field of an instance, inherited ones included, from the fields the class
    // declares (listRefs). Run by init before anything is allocated, so the collector never
    // meets a class without its map.
    static void registerReferenceFields();
    // Empties every record's reference map (close).
    static void freeReferenceMaps();
    // The record of a class id, or null.
    static Class* classById(int32_t classId);
    // Fills the string-constant pool with the installed loader; false when the loader fails.
    // Without a loader the pool is left as it is.
    static bool loadStringConstants();

    static String* stringConstant(int32_t index);
    static ObjectArray* pool();
    static void setPool(ObjectArray* pool);

    // The addresses of every static of reference type.
    static const std::vector<Object**>& referenceStatics();

    // The loader loadStringConstants runs (normally from the resource archive); tests install
    // their own.
    using PoolLoader = std::function<bool()>;
    static void setPoolLoader(PoolLoader loader);

    // Static initialisers register with their step (1..11) and their place inside the step.
    using Initializer = void (*)();
    static void registerInitializer(int32_t step, int32_t order, Initializer initializer);

    // The registered initialisers in the order init runs them.
    struct InitializerPlace {
        int32_t step;
        int32_t order;
        Initializer initializer;
    };
    static std::vector<InitializerPlace> initializers();
};

namespace tolv {

struct StaticInitializerRegistrar {
    StaticInitializerRegistrar(int32_t step, int32_t order, StaticClass::Initializer initializer)
    {
        StaticClass::registerInitializer(step, order, initializer);
    }
};

}
