/*
 * Keeps a map from class name to factory behind a mutex. registry() builds it lazily, so
 * registrars running in any translation unit's static initialisation find it ready. add, remove
 * and find each hold the lock for their whole map access.
 */
#include "platform/app/MIDletRegistry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> is transparent, so find can look up a u16string_view without first building a
    // std::u16string.
    std::map<std::u16string, MIDletRegistry::Factory, std::less<>> factories;
};

// Built on first use: registrars run during static initialisation, in no set order.
Registry& registry()
{
    static Registry instance;
    return instance;
}

}

void MIDletRegistry::add(std::u16string_view className, Factory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[std::u16string(className)] = factory;
}

void MIDletRegistry::remove(std::u16string_view className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(className);
    if (it != r.factories.end())
        r.factories.erase(it);
}

MIDletRegistry::Factory MIDletRegistry::find(std::u16string_view className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(className);
    return it == r.factories.end() ? nullptr : it->second;
}
