/*
 * Stores the open arguments and splits the URL into the shared part fields.
 */
#include "net/ConnectionBase.h"

#include "net/ParseConnectionUrl.h"

void ConnectionBase::setUrl(String* text, int32_t openMode, bool openTimeouts)
{
    url = text;
    mode = openMode;
    timeouts = openTimeouts;
    ParseConnectionURL(text, scheme, host, port, path, query, ref);
}
