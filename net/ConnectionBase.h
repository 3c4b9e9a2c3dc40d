#pragma once
// What HTTP and socket connections share: the URL they were opened with, its parts, and the
// mode and time-out flag Connector.open passed (kept, not used).

#include "runtime/Object.h"

#include <cstdint>

class String;

class ConnectionBase : public Object {
public:
    // The reference fields, for the listRefs of each connection class.
    template<typename Self>
    static void addConnectionRefs(tolv::RefList& refs)
    {
        refs.add<Self>(&Self::url, &Self::scheme, &Self::host, &Self::path, &Self::query, &Self::ref);
    }

    // Stores url, mode and timeouts and splits url into the parts.
    void setUrl(String* url, int32_t mode, bool timeouts);

    String* url;
    int32_t mode;
    bool timeouts;
    String* scheme;
    String* host;
    int32_t port;
    String* path;
    String* query;
    String* ref;
};
