#pragma once
// The network's opener behind Connector.open: URLs that start with "http" (https too) give an
// HttpConnectionImpl, URLs that start with "socket" a SocketConnectionImpl, anything else null.
// It installs itself into Connector when the network library is loaded, together with the
// runtime log as the destination of the network stand-in's error notices.

#include <cstdint>

class Object;
class String;

namespace net {

Object* openConnection(String* url, int32_t mode, bool timeouts);
// Installs openConnection and the log reporter (done at load; tests may call it again).
void installConnector();

}
