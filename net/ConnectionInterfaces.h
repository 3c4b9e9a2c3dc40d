/*
 * Declares the abstract interfaces that the connection classes inherit. Each interface has an id,
 * and castInterface maps that id to the matching base pointer. ContentConnection and
 * StreamConnection extend InputConnection, HttpConnection extends ContentConnection, and
 * SocketConnection extends StreamConnection. Connection stands apart, with close only.
 */
#pragma once
// The connection interfaces of javax.microedition.io beyond InputConnection and
// OutputConnection. Each is a secondary base of the connection classes, which answer
// castInterface with it.

#include "classlib/io/InputConnection.h"
#include "classlib/io/OutputConnection.h"

#include <cstdint>

class String;

class javax_microedition_io_Connection {
public:
    // These ids are the values castInterface switches on, so each one must stay unique among the
    // interfaces.
    static constexpr int32_t kInterfaceId = 72;
    virtual void close() = 0;
};

// Adds the body's type, encoding and length to the input side that it inherits.
class javax_microedition_io_ContentConnection : public javax_microedition_io_InputConnection {
public:
    static constexpr int32_t kInterfaceId = 75;
    virtual String* getType() = 0;
    virtual String* getEncoding() = 0;
    virtual int64_t getLength() = 0;
};

// Only the request method and request properties can be set. Every other member reads the URL or
// the response.
class javax_microedition_io_HttpConnection : public javax_microedition_io_ContentConnection {
public:
    static constexpr int32_t kInterfaceId = 77;
    virtual String* getURL() = 0;
    virtual String* getProtocol() = 0;
    virtual String* getHost() = 0;
    virtual String* getFile() = 0;
    virtual String* getRef() = 0;
    virtual String* getQuery() = 0;
    virtual int32_t getPort() = 0;
    virtual String* getRequestMethod() = 0;
    virtual void setRequestMethod(String* method) = 0;
    virtual String* getRequestProperty(String* key) = 0;
    virtual void setRequestProperty(String* key, String* value) = 0;
    virtual int32_t getResponseCode() = 0;
    virtual String* getResponseMessage() = 0;
    virtual int64_t getExpiration() = 0;
    virtual int64_t getDate() = 0;
    virtual int64_t getLastModified() = 0;
    virtual String* getHeaderField(int32_t n) = 0;
    virtual String* getHeaderField(String* name) = 0;
    virtual int32_t getHeaderFieldInt(String* name, int32_t def) = 0;
    virtual int64_t getHeaderFieldDate(String* name, int64_t def) = 0;
    virtual String* getHeaderFieldKey(int32_t n) = 0;
};

// Declares no members of its own; it exists so that casts to it resolve.
class javax_microedition_io_StreamConnection : public javax_microedition_io_InputConnection {
public:
    static constexpr int32_t kInterfaceId = 82;
};

class javax_microedition_io_SocketConnection : public javax_microedition_io_StreamConnection {
public:
    static constexpr int32_t kInterfaceId = 81;
    // Both the option and the value are passed as they are; this interface gives no meaning to
    // either.
    virtual void setSocketOption(int8_t option, int32_t value) = 0;
    virtual int32_t getSocketOption(int8_t option) = 0;
    virtual String* getLocalAddress() = 0;
    virtual int32_t getLocalPort() = 0;
    virtual String* getAddress() = 0;
    virtual int32_t getPort() = 0;
};
