#pragma once
// Static fields of translated classes. Each is a typed `tolv::Static<T>` that registers itself, so
// the statics block can be zeroed as a whole (`StaticClass::init`) and the collector finds every
// static of reference type without a hand-kept list.

#include "runtime/Object.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tolv {

struct StaticSlot {
    void* address;
    size_t size;
    bool isReference;
    // The struct that owns the static when it names one (Static<T, Owner>), else null.
    const void* owner;
};

// Registers a static; called from Static<T>'s constructor during static initialisation.
void registerStatic(void* address, size_t size, bool isReference, const void* owner = nullptr);
const std::vector<StaticSlot>& registeredStatics();

template<typename T>
constexpr bool isManagedReference = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

// A distinct address per owning struct, so statics can be told apart by owner.
template<typename Owner>
inline const char ownerKey = 0;

// Zeroes (0, false, null) every static declared as Static<T, Owner>: a struct's whole state reset
// by value, without a hand-kept list of its members.
void resetStatics(const void* owner);
template<typename Owner>
void resetStatics() { resetStatics(&ownerKey<Owner>); }

// A static; Owner, when given, is the struct whose resetStatics<Owner>() clears it.
template<typename T, typename Owner = void>
class Static {
    static_assert(std::is_trivially_copyable_v<T>, "statics hold Java values: primitives and references");

public:
    Static() { registerStatic(&m_value, sizeof(T), isManagedReference<T>, ownerOf()); }
    Static(const Static&) = delete;

    Static& operator=(const T& value)
    {
        m_value = value;
        return *this;
    }
    Static& operator=(const Static& other)
    {
        m_value = other.m_value;
        return *this;
    }

    operator T&() { return m_value; }
    operator const T&() const { return m_value; }
    T& get() { return m_value; }
    T* address() { return &m_value; }

    template<typename U = T, typename = std::enable_if_t<std::is_pointer_v<U>>>
    U operator->() const { return m_value; }

    template<typename U = T>
    auto& operator+=(const U& v) { m_value += v; return *this; }
    template<typename U = T>
    auto& operator-=(const U& v) { m_value -= v; return *this; }
    T operator++(int) { return m_value++; }
    T operator--(int) { return m_value--; }
    Static& operator++() { ++m_value; return *this; }
    Static& operator--() { --m_value; return *this; }

private:
    static const void* ownerOf()
    {
        if constexpr (std::is_void_v<Owner>)
            return nullptr;
        else
            return &ownerKey<Owner>;
    }

    T m_value {};
};

}
