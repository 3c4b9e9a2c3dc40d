#pragma once
// Interfaces of the language library. Each is a secondary base of the classes that implement it,
// so its method-table pointer is the interface word inside the object.

#include <cstdint>

class Object;

class java_lang_Runnable {
public:
    static constexpr int32_t kInterfaceId = 46;
    virtual void run() = 0;
};

class java_util_Enumeration {
public:
    static constexpr int32_t kInterfaceId = 57;
    virtual bool hasMoreElements() = 0;
    virtual Object* nextElement() = 0;
};
