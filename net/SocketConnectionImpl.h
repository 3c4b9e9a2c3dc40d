#pragma once
// The connection Connector.open gives for URLs that start with "socket": a SocketConnection
// over one TCP client socket, connected when the object is built. A connection whose set-up
// failed is still returned; its streams then fail.

#include "net/ConnectionBase.h"
#include "net/ConnectionInterfaces.h"

#include <memory>

namespace wince {
class WinSocketClient;
}

class SocketConnectionImpl final : public ConnectionBase,
                                   public javax_microedition_io_Connection,
                                   public javax_microedition_io_SocketConnection,
                                   public javax_microedition_io_OutputConnection {
public:
    // Its own class record, so the collector traces its fields.
    static constexpr int32_t kClassId = javax_microedition_io_SocketConnection::kInterfaceId;

    static SocketConnectionImpl* create(String* url, int32_t mode, bool timeouts);

    static void listRefs(tolv::RefList& refs) { addConnectionRefs<SocketConnectionImpl>(refs); }

    // Closes the socket unless a stream still uses it, then lets the client go.
    void release() override;
    void* castInterface(int32_t interfaceId) override;

    void close() override;
    java_io_InputStream* openInputStream() override;
    java_io_DataInputStream* openDataInputStream() override;
    java_io_OutputStream* openOutputStream() override;
    java_io_DataOutputStream* openDataOutputStream() override;

    void setSocketOption(int8_t, int32_t) override { }
    int32_t getSocketOption(int8_t) override { return 0; }
    String* getLocalAddress() override { return nullptr; }
    int32_t getLocalPort() override { return 0; }
    String* getAddress() override { return nullptr; }
    int32_t getPort() override { return port; }

    std::shared_ptr<wince::WinSocketClient> client;
};
