/*
 * Keeps two process-wide registries, one of static slots and one of static initialisers, which
 * constructors fill during C++ static initialisation. Each runtime's start-up and shutdown run
 * over these registries. init zeroes every slot, copies the addresses of reference slots into the
 * root table, loads the string pool through the installed loader and then runs the initialisers
 * sorted by step and order. close zeroes the slots again. The pool, its loader and the root table
 * are file-scope state shared by the accessors below.
 */
#include "runtime/StaticClass.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct InitializerEntry {
    int32_t step;
    int32_t order;
    StaticClass::Initializer initializer;
};

struct Registry {
    std::vector<tolv::StaticSlot> statics;
    std::vector<InitializerEntry> initializers;
};

// A function-local static is built on first use, so registrations from other translation units
// work whatever their initialisation order.
Registry& registry()
{
    static Registry instance;
    return instance;
}

std::vector<Object**> g_referenceStatics;
ObjectArray* g_pool = nullptr;
StaticClass::PoolLoader g_poolLoader;

}

namespace tolv {

void registerStatic(void* address, size_t size, bool isReference, const void* owner)
{
    registry().statics.push_back(StaticSlot { address, size, isReference, owner });
}

void resetStatics(const void* owner)
{
    // A null owner would match every static declared without one, so this call resets nothing.
    if (!owner)
        return;
    for (const StaticSlot& slot : registry().statics)
        if (slot.owner == owner)
            std::memset(slot.address, 0, slot.size);
}

const std::vector<StaticSlot>& registeredStatics()
{
    return registry().statics;
}

}

bool StaticClass::init()
{
    initClassRecords();
    // Zeroed on every init, so a runtime created after a closed one starts with zero, false and
    // null statics.
    for (const tolv::StaticSlot& slot : registry().statics)
        std::memset(slot.address, 0, slot.size);
    // stringConstant reports a missing pool until a pool is set again.
    g_pool = nullptr;

    // The reference table comes before anything allocates, so a collection triggered while the
    // pool loads already sees every static root.
    g_referenceStatics.clear();
    for (const tolv::StaticSlot& slot : registry().statics) {
        if (slot.isReference)
            g_referenceStatics.push_back(static_cast<Object**>(slot.address));
    }
    registerReferenceFields();

    // When the pool fails to load, no initialiser runs.
    if (!loadStringConstants())
        return false;

    for (const InitializerPlace& place : initializers())
        place.initializer();
    return true;
}

std::vector<StaticClass::InitializerPlace> StaticClass::initializers()
{
    std::vector<InitializerPlace> places;
    for (const InitializerEntry& entry : registry().initializers)
        places.push_back(InitializerPlace { entry.step, entry.order, entry.initializer });
    // Sorts by step first, then by order. stable_sort keeps registration order for equal pairs, so
    // (2,0),(1,5),(1,0) run as (1,0),(1,5),(2,0).
    std::stable_sort(places.begin(), places.end(), [](const InitializerPlace& a, const InitializerPlace& b) {
        return a.step != b.step ? a.step < b.step : a.order < b.order;
    });
    return places;
}

void StaticClass::close()
{
    g_pool = nullptr;
    for (const tolv::StaticSlot& slot : registry().statics)
        std::memset(slot.address, 0, slot.size);
    freeReferenceMaps();
}

String* StaticClass::stringConstant(int32_t index)
{
    // A missing pool is reported as NullPointer, while an index outside the pool is only logged.
    // Both cases yield null.
    if (!g_pool) {
        tolv::nullPointer();
        return nullptr;
    }
    if (index < 0 || index >= g_pool->length) {
        tolv::log("stringConstant: index %d outside the pool of %d", index, g_pool->length);
        return nullptr;
    }
    return static_cast<String*>(g_pool->get(index));
}

ObjectArray* StaticClass::pool()
{
    return g_pool;
}

void StaticClass::setPool(ObjectArray* pool)
{
    g_pool = pool;
}

const std::vector<Object**>& StaticClass::referenceStatics()
{
    return g_referenceStatics;
}

bool StaticClass::loadStringConstants()
{
    // Without a loader this counts as success, and the pool stays as setPool left it.
    return !g_poolLoader || g_poolLoader();
}

void StaticClass::setPoolLoader(PoolLoader loader)
{
    g_poolLoader = std::move(loader);
}

void StaticClass::registerInitializer(int32_t step, int32_t order, Initializer initializer)
{
    registry().initializers.push_back(InitializerEntry { step, order, initializer });
}
