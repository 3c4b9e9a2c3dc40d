#pragma once
// The root of every managed class. Its C++ layout is the object header: the method-table
// pointer, then the class id, the collectable byte and the mark byte, then a spare word that
// holds the object's monitor index. Interface words (secondary bases) and fields follow.

#include <cstdint>
#include <vector>

class String;
class Class;

namespace tolv {

// Byte offsets of an object's reference fields, listed once per class at start-up.
class RefList {
public:
    template<typename Self, typename... Members>
    void add(Members... members)
    {
        (m_offsets.push_back(offsetIn<Self>(members)), ...);
    }

    const std::vector<uint32_t>& offsets() const { return m_offsets; }

private:
    template<typename Self, typename Member>
    static uint32_t offsetIn(Member member)
    {
        alignas(Self) static unsigned char storage[sizeof(Self)];
        Self* self = reinterpret_cast<Self*>(storage);
        return static_cast<uint32_t>(reinterpret_cast<unsigned char*>(&(self->*member)) - storage);
    }

    std::vector<uint32_t> m_offsets;
};

}

class Object {
public:
    static constexpr int32_t kClassId = 0;

    Object() { }

    // The six slots every method table starts with.
    virtual void release();
    virtual bool equals(Object* other);
    virtual Object* clone();
    virtual String* toString();
    virtual int32_t hashCode();
    virtual void* castInterface(int32_t interfaceId);

    Class* getClass();

    // Object.wait: releases the monitor entirely, waits for a notify or for `ms` milliseconds of
    // the installed clock (0 = no time-out), then owns the monitor again with its hold count.
    static void wait(Object* object, int64_t ms = 0);
    // Object.notify: releases the longest-waiting waiter, if any.
    static void notify(Object* object);
    // Object.notifyAll: releases every waiter.
    static void notifyAll(Object* object);
    bool isMarked() const { return (gcMark & 0x0F) != 0; }

    static void listRefs(tolv::RefList&) { }

    uint16_t classId;
    uint8_t collectable;
    uint8_t gcMark;
    uint32_t monitorIndex;
};

static_assert(sizeof(Object) == 16, "the object header is 16 bytes");

namespace tolv {

// The interface word of `object` for interface I, or null when the object is null or does not
// implement it. Calls through the result reach the object as an interface call does.
template<typename I>
I* asInterface(Object* object)
{
    if (!object)
        return nullptr;
    return static_cast<I*>(object->castInterface(I::kInterfaceId));
}

// The object an interface word belongs to. Fields, statics and array elements always hold
// object starts; interface words live only in locals.
template<typename I>
Object* objectOf(I* interfaceWord)
{
    if (!interfaceWord)
        return nullptr;
    return static_cast<Object*>(dynamic_cast<void*>(interfaceWord));
}

}
