#include "classlib/util/TimeZone.h"

#include "classlib/util/TimeZoneImpl.h"

tolv::Static<java_util_TimeZone*> java_util_TimeZone::defaultZone;

java_util_TimeZone* java_util_TimeZone::getDefault()
{
    // Made on first use, without a lock: the zones are used from one thread at a time.
    if (!defaultZone)
        defaultZone = java_util_TimeZoneImpl::create();
    return defaultZone;
}

ObjectArray* java_util_TimeZone::getAvailableIDs()
{
    auto* zone = static_cast<java_util_TimeZoneImpl*>(getDefault());
    if (!zone)
        return nullptr;
    return zone->getIDs();
}
