#pragma once
// The class table: one `Class` record per class id (0..133) with its name, its parent and the
// byte offsets of its instances' reference fields, plus the run-time type tests.

#include "runtime/Object.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

class String;

class Class final : public Object {
public:
    static constexpr int32_t kClassId = 1;
    static constexpr int32_t kCount = 134;
    static constexpr int32_t kNoParent = 0xFEEE;

    // Looks a class up by name: '.' stands for '_', and the first record whose name begins with
    // the given characters wins (so "java.util.Hashtable" finds java_util_Hashtable_Entry).
    static Class* forName(String* name);

    String* getName();
    bool isInstance(Object* object);
    bool isSubclassOf(Class* other);

    const char* name() const { return m_name; }
    int32_t describedClassId() const { return m_describedClassId; }
    int32_t parentId() const { return m_parentId; }
    const uint32_t* refOffsets() const { return m_refOffsets.data(); }
    int32_t refCount() const { return static_cast<int32_t>(m_refOffsets.size()); }
    size_t instanceSize() const { return m_instanceSize; }

private:
    friend class StaticClass;
    friend struct ClassTableAccess;

    const char* m_name = nullptr;
    int32_t m_describedClassId = 0;
    int32_t m_parentId = 0;
    std::vector<uint32_t> m_refOffsets;
    size_t m_instanceSize = 0;
};

namespace tolv {

// Writes the header of a freshly constructed object: the class id, collectable 1 (0 for a plain
// java_lang_Thread, class id 51 exactly, until its run method returns; a subclass stays
// collectable) and the mark 1.
void initHeader(Object* object, int32_t classId);

// The allocation initialiser of class C: C's method tables and interface words constructed over
// a zeroed block of the objects heap, then the header of class id `classId`. No field
// initialiser or Java constructor runs; those are the caller's next steps.
template<typename C>
C* allocInit(void* memory, int32_t classId = C::kClassId)
{
    C* object = new (memory) C;
    initHeader(object, classId);
    return object;
}

// What the runtime knows of a C++ class that implements one or more class ids.
struct ClassBinding {
    size_t instanceSize;
    void (*listRefs)(RefList&);
    // The class's allocation initialiser (allocInit<C>), or null for a class that `new` never
    // creates by id.
    Object* (*allocInit)(void* memory, int32_t classId);
};

// Called (through TOLV_REGISTER_CLASS) during static initialisation.
void bindClass(int32_t classId, const ClassBinding& binding);

struct ClassRegistrar {
    template<typename T>
    static ClassRegistrar forClass(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
            bindClass(id, ClassBinding { sizeof(T), &T::listRefs, [](void* memory, int32_t classId) -> Object* {
                                            return allocInit<T>(memory, classId);
                                        } });
        return {};
    }
};

// 1 when object is non-null and implements interface classId or is of class classId or a
// subclass of it.
bool instanceOf(Object* object, int32_t classId);

// Whether class id has an allocation initialiser (the classes that `new` may create by id).
bool hasAllocInit(int32_t classId);

// A new object of class id with its header and method tables set but no constructor run,
// or null for ids without an allocation initialiser (or when the heap is exhausted).
Object* newInstanceById(int32_t classId);

}

#define TOLV_CONCAT_INNER(a, b) a##b
#define TOLV_CONCAT(a, b) TOLV_CONCAT_INNER(a, b)
// Binds a C++ class to its class id(s). Put it in the class's .cpp file.
#define TOLV_REGISTER_CLASS(Type, ...) \
    static const ::tolv::ClassRegistrar TOLV_CONCAT(s_registrar_, __COUNTER__) = ::tolv::ClassRegistrar::forClass<Type>({ __VA_ARGS__ })
