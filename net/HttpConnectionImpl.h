#pragma once
// The connection Connector.open gives for URLs that start with "http": an HttpConnection over
// one WinInetHttpClient. The client takes its host and port from the URL when the object is
// built; the GET request goes out once, when the first accessor that needs the response runs,
// and the whole body is read into memory. While it runs, the wait animation shows.
//
// Only GET is served (the method compared whole, case ignored). With another request method
// nothing is sent and the accessors see no response: getResponseCode gives -1 and getLength 0,
// while openInputStream, getResponseMessage, getType and getHeaderField raise IOException as
// they do for a failed request. There is no output stream to write a body to: openOutputStream
// gives null, and openDataOutputStream raises IOException rather than hand out a data stream
// that would write nowhere.
//
// The status text and a header value are read into buffers of 1,024 and 8,192 characters: a
// status text that does not fit raises IOException, a longer header value is cut.

#include "net/ConnectionBase.h"
#include "net/ConnectionInterfaces.h"

#include <cstddef>

namespace wince {
class WinInetHttpClient;
}

class HttpConnectionImpl final : public ConnectionBase,
                                 public javax_microedition_io_Connection,
                                 public javax_microedition_io_HttpConnection,
                                 public javax_microedition_io_OutputConnection {
public:
    // Its own class record, so the collector traces its fields.
    static constexpr int32_t kClassId = javax_microedition_io_HttpConnection::kInterfaceId;
    static constexpr size_t kStatusTextChars = 1024;
    static constexpr size_t kHeaderValueChars = 8192;

    static HttpConnectionImpl* create(String* url, int32_t mode, bool timeouts);

    static void listRefs(tolv::RefList& refs)
    {
        addConnectionRefs<HttpConnectionImpl>(refs);
        refs.add<HttpConnectionImpl>(&HttpConnectionImpl::requestMethod);
    }

    // Closes, then deletes the client.
    void release() override;
    void* castInterface(int32_t interfaceId) override;
    // Sends the request unless it was sent already.
    virtual void sendRequest();

    void close() override;
    java_io_InputStream* openInputStream() override;
    java_io_DataInputStream* openDataInputStream() override;
    java_io_OutputStream* openOutputStream() override;
    java_io_DataOutputStream* openDataOutputStream() override;

    String* getType() override;
    String* getEncoding() override { return nullptr; }
    int64_t getLength() override;
    String* getURL() override { return url; }
    String* getProtocol() override;
    String* getHost() override { return host; }
    String* getFile() override { return path; }
    String* getRef() override { return ref; }
    String* getQuery() override { return query; }
    int32_t getPort() override { return port; }
    String* getRequestMethod() override { return requestMethod; }
    void setRequestMethod(String* method) override;
    String* getRequestProperty(String*) override { return nullptr; }
    void setRequestProperty(String* key, String* value) override;
    int32_t getResponseCode() override;
    String* getResponseMessage() override;
    int64_t getExpiration() override { return 0; }
    int64_t getDate() override { return 0; }
    int64_t getLastModified() override { return 0; }
    String* getHeaderField(int32_t) override { return nullptr; }
    String* getHeaderField(String* name) override;
    int32_t getHeaderFieldInt(String*, int32_t) override { return 0; }
    int64_t getHeaderFieldDate(String*, int64_t) override { return 0; }
    String* getHeaderFieldKey(int32_t) override { return nullptr; }

    wince::WinInetHttpClient* client;
    String* requestMethod;
    bool requestSent;

private:
    // Sends unless sent; false when an exception is pending afterwards.
    bool ensureSent();
};
