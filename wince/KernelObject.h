#pragma once
// Objects reached through a HANDLE (message queues, power-notification requests). Handles are
// checked against a table before use, and the table shares ownership, so a handle closed on one
// thread cannot vanish under a reader on another.

#include "wince/WinTypes.h"

#include <memory>

namespace wince {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    static HANDLE add(std::shared_ptr<KernelObject> object);
    // The live object behind `handle` as a T, or null when the handle is closed, unknown or of
    // another kind.
    template<class T>
    static std::shared_ptr<T> get(HANDLE handle) { return std::dynamic_pointer_cast<T>(lookup(handle)); }
    // Removes a T from the table; false when `handle` is not a live T.
    template<class T>
    static bool close(HANDLE handle) { return get<T>(handle) && remove(handle); }

private:
    static std::shared_ptr<KernelObject> lookup(HANDLE handle);
    static bool remove(HANDLE handle);
};

}
