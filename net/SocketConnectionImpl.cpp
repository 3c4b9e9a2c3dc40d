#include "net/SocketConnectionImpl.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "net/SocketStreams.h"
#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "wince/ConnectionUrl.h"
#include "wince/NetworkReport.h"
#include "wince/WinSocketClient.h"

TOLV_REGISTER_CLASS(SocketConnectionImpl, SocketConnectionImpl::kClassId);

SocketConnectionImpl* SocketConnectionImpl::create(String* url, int32_t mode, bool timeouts)
{
    auto* connection = tolv::allocObject<SocketConnectionImpl>();
    if (!connection)
        return nullptr;
    connection->setUrl(url, mode, timeouts);
    connection->client = std::make_shared<wince::WinSocketClient>();
    wince::WinSocketClient* socket = connection->client.get();
    // Each step may show an error box, so each runs parked.
    tolv::blockingIo([socket] { return socket->Create(); });
    if (!url || !connection->host)
        return connection;
    wince::ConnectionUrl parts = wince::splitConnectionUrl(url->toU16String());
    if (!parts.usable()) {
        // Nothing a stranger wrote into the URL reaches the resolver.
        tolv::blockingIo([&parts] {
            wince::reportNetworkError("WinSocketClient::Connect-> Invalid address", parts.problem);
            return 0;
        });
        return connection;
    }
    std::string host(parts.host.begin(), parts.host.end());
    int32_t port = parts.port;
    tolv::blockingIo([socket, &host, port] { return socket->Connect(host.c_str(), port); });
    return connection;
}

void SocketConnectionImpl::release()
{
    if (client && client.use_count() == 1)
        static_cast<javax_microedition_io_Connection*>(this)->close();
    client.reset();
    ConnectionBase::release();
}

void* SocketConnectionImpl::castInterface(int32_t interfaceId)
{
    switch (interfaceId) {
    case javax_microedition_io_Connection::kInterfaceId:
        return static_cast<javax_microedition_io_Connection*>(this);
    case javax_microedition_io_InputConnection::kInterfaceId:
        return static_cast<javax_microedition_io_InputConnection*>(this);
    case javax_microedition_io_SocketConnection::kInterfaceId:
        return static_cast<javax_microedition_io_SocketConnection*>(this);
    case javax_microedition_io_StreamConnection::kInterfaceId:
        return static_cast<javax_microedition_io_StreamConnection*>(this);
    case javax_microedition_io_OutputConnection::kInterfaceId:
        return static_cast<javax_microedition_io_OutputConnection*>(this);
    default:
        return nullptr;
    }
}

void SocketConnectionImpl::close()
{
    if (client)
        client->Close();
}

java_io_InputStream* SocketConnectionImpl::openInputStream()
{
    return SocketInputStream::create(client);
}

java_io_DataInputStream* SocketConnectionImpl::openDataInputStream()
{
    java_io_InputStream* in = openInputStream();
    if (!in)
        return nullptr;
    return java_io_DataInputStream::create(in);
}

java_io_OutputStream* SocketConnectionImpl::openOutputStream()
{
    return SocketOutputStream::create(client);
}

java_io_DataOutputStream* SocketConnectionImpl::openDataOutputStream()
{
    java_io_OutputStream* out = openOutputStream();
    if (!out)
        return nullptr;
    return java_io_DataOutputStream::create(out);
}
