/*
 * Builds a socket connection and hands out its streams. create allocates the managed object, makes
 * a shared socket client, creates the socket and connects it to the host and port from the URL,
 * running each socket call through tolv::blockingIo. Every stream holds its own reference to the
 * same client, so release closes the socket only when the connection holds the last one.
 * castInterface maps each interface id to the matching base of the object.
 */
#include "net/SocketConnectionImpl.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "net/SocketStreams.h"
#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "wince/NetworkReport.h"
#include "wince/Utf16.h"
#include "wince/WinSocketClient.h"

TOLV_REGISTER_CLASS(SocketConnectionImpl, SocketConnectionImpl::kClassId);

SocketConnectionImpl* SocketConnectionImpl::create(String* url, int32_t mode, bool timeouts)
{
    // Null when the managed heap cannot supply the object; the caller then gets null, not a
    // half-built connection.
    auto* connection = tolv::allocObject<SocketConnectionImpl>();
    if (!connection)
        return nullptr;
    connection->setUrl(url, mode, timeouts);
    // Shared, so each stream opened later can keep the same client after the connection is
    // released.
    connection->client = std::make_shared<wince::WinSocketClient>();
    wince::WinSocketClient* socket = connection->client.get();
    // Each step may show an error box, so each runs parked.
    tolv::blockingIo([socket] { return socket->Create(); });
    // No host without "://": there is nothing to connect to.
    if (!connection->host)
        return connection;
    // As UTF-8, so a character beyond one byte stays itself instead of becoming another one.
    std::string host = wince::toUtf8(connection->host->toU16String());
    int32_t port = connection->port;
    if (host.find('\0') != std::string::npos) {
        // The name would end at the 0 and reach another host.
        if (socket->showErrors()) {
            tolv::blockingIo([] {
                wince::reportNetworkError("WinSocketClient::Connect-> Invalid address", "");
                return 0;
            });
        }
        return connection;
    }
    // host is captured by reference; blockingIo returns only after the lambda has run (it hands
    // back the lambda's result), so the string is still alive during Connect.
    tolv::blockingIo([socket, &host, port] { return socket->Connect(host.c_str(), port); });
    return connection;
}

void SocketConnectionImpl::release()
{
    // A use_count of 1 means no stream shares the client, so closing cannot cut off a stream still
    // reading or writing. The cast names the Connection interface's close among the several bases.
    if (client && client.use_count() == 1)
        static_cast<javax_microedition_io_Connection*>(this)->close();
    // Dropping this reference leaves the socket to any streams that still share it.
    client.reset();
    ConnectionBase::release();
}

void* SocketConnectionImpl::castInterface(int32_t interfaceId)
{
    // Each case casts to that interface's part of the object, so the caller gets a pointer usable
    // as that interface; any other id gives null.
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
    // After release the client is gone and close does nothing.
    if (client)
        client->Close();
}

java_io_InputStream* SocketConnectionImpl::openInputStream()
{
    // Each call makes a new stream sharing the client. With a null client (after release) that
    // stream raises IOException on its first receive.
    return SocketInputStream::create(client);
}

java_io_DataInputStream* SocketConnectionImpl::openDataInputStream()
{
    java_io_InputStream* in = openInputStream();
    // Null when the plain stream could not be allocated; no Data wrapper is built then.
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
    // Same rule as openDataInputStream: no wrapper without the underlying stream.
    if (!out)
        return nullptr;
    return java_io_DataOutputStream::create(out);
}
