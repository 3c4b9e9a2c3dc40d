/*
 * Keeps one process-wide table from handle to shared object behind a single mutex. add, lookup and
 * remove each hold the lock only while they touch the table.
 */
#include "wince/KernelObject.h"

#include <mutex>
#include <unordered_map>

namespace wince {

namespace {

std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<HANDLE, std::shared_ptr<KernelObject>>& table()
{
    static std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> handles;
    return handles;
}

}

HANDLE KernelObject::add(std::shared_ptr<KernelObject> object)
{
    // The handle is the object's own address, so adding the same object again overwrites its entry
    // instead of making a second handle.
    HANDLE handle = object.get();
    std::lock_guard lock(tableLock());
    table()[handle] = std::move(object);
    return handle;
}

std::shared_ptr<KernelObject> KernelObject::lookup(HANDLE handle)
{
    std::lock_guard lock(tableLock());
    auto it = table().find(handle);
    return it == table().end() ? nullptr : it->second;
}

bool KernelObject::remove(HANDLE handle)
{
    std::shared_ptr<KernelObject> removed;
    {
        std::lock_guard lock(tableLock());
        auto it = table().find(handle);
        if (it == table().end())
            return false;
        // Moving the pointer out keeps the object alive past erase. Its destructor then runs after
        // the lock is released, so a destructor that reaches the table again does not deadlock on
        // the mutex.
        removed = std::move(it->second);
        table().erase(it);
    }
    return true; // `removed` is released outside the lock
}

}
