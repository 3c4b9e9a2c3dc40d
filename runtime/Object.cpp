#include "runtime/Object.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"

#include <cstdio>

TOLV_REGISTER_CLASS(Object, 0);

void Object::release()
{
    tolv::freeMonitorOf(this);
}

bool Object::equals(Object* other)
{
    return this == other;
}

Object* Object::clone()
{
    tolv::log("clone");
    tolv::printStackTrace();
    return nullptr;
}

String* Object::toString()
{
    char text[64];
    // The object's own identity (its arena offset), also in a class that redefines hashCode.
    std::snprintf(text, sizeof text, "Object_id=%d @0x%x", classId, static_cast<unsigned>(Object::hashCode()));
    return tolv::newString(text);
}

int32_t Object::hashCode()
{
    // The offset in the objects arena: stable (objects never move), unique and the same from run
    // to run. Objects outside the arena (class records, the main thread) use their address.
    auto address = reinterpret_cast<uintptr_t>(this);
    if (tolv::Runtime* runtime = tolv::Runtime::current()) {
        MemoryManager& heap = runtime->objectsHeap();
        if (heap.contains(this))
            return static_cast<int32_t>(address - reinterpret_cast<uintptr_t>(heap.arena()));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(address >> 3));
}

void* Object::castInterface(int32_t)
{
    return nullptr;
}

Class* Object::getClass()
{
    return StaticClass::classById(classId);
}
