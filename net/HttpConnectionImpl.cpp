/*
 * Implements HttpConnection over a WinInetHttpClient, which the collected object owns and deletes
 * in release. create splits the URL with setUrl and connects the client. Every response accessor
 * goes through ensureSent, so the first one to run sends the GET, under the wait animation.
 * setRequestMethod and setRequestProperty clear requestSent, so a later accessor sends again.
 * openInputStream copies the whole body into a byte array and returns a ByteArrayInputStream over
 * it.
 */
#include "net/HttpConnectionImpl.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/DataInputStream.h"
#include "net/WaitAnimation.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "wince/Utf16.h"
#include "wince/WinInetHttpClient.h"

TOLV_REGISTER_CLASS(HttpConnectionImpl, HttpConnectionImpl::kClassId);

namespace {

void raiseIOException(const char* message = nullptr)
{
    // With no message, the exception carries a null message.
    tolv::raiseNew(tolv::exc::IOException, message ? tolv::newString(message) : nullptr);
}

// The whole method is "GET", ASCII case ignored (not merely a beginning of it).
bool isGet(String* method)
{
    return method && method->length() == 3 && method->equalsIgnoreCaseNarrow("GET");
}

}

// Returns null only when the object cannot be allocated. A failed connect is only logged, and a
// null URL connects with empty text.
HttpConnectionImpl* HttpConnectionImpl::create(String* url, int32_t mode, bool timeouts)
{
    auto* connection = tolv::allocObject<HttpConnectionImpl>();
    if (!connection)
        return nullptr;
    connection->setUrl(url, mode, timeouts);
    connection->requestSent = false;
    connection->requestMethod = tolv::newString("GET");
    connection->client = new wince::WinInetHttpClient;
    std::u16string text = url ? url->toU16String() : std::u16string();
    // A failed set-up shows when the request is sent.
    if (!connection->client->Connect(text.c_str()))
        tolv::log("HttpConnection: %s", connection->client->lastErrorText().c_str());
    return connection;
}

void HttpConnectionImpl::release()
{
    // close is called through the Connection base, which reaches this class's close. The client is
    // closed before it is deleted, and nulling it makes every later client check fail.
    static_cast<javax_microedition_io_Connection*>(this)->close();
    delete client;
    client = nullptr;
    ConnectionBase::release();
}

void* HttpConnectionImpl::castInterface(int32_t interfaceId)
{
    // Answers exactly five ids; any other id, the socket and stream ones included, gives null.
    switch (interfaceId) {
    case javax_microedition_io_Connection::kInterfaceId:
        return static_cast<javax_microedition_io_Connection*>(this);
    case javax_microedition_io_ContentConnection::kInterfaceId:
        return static_cast<javax_microedition_io_ContentConnection*>(this);
    case javax_microedition_io_HttpConnection::kInterfaceId:
        return static_cast<javax_microedition_io_HttpConnection*>(this);
    case javax_microedition_io_InputConnection::kInterfaceId:
        return static_cast<javax_microedition_io_InputConnection*>(this);
    case javax_microedition_io_OutputConnection::kInterfaceId:
        return static_cast<javax_microedition_io_OutputConnection*>(this);
    default:
        return nullptr;
    }
}

void HttpConnectionImpl::sendRequest()
{
    if (requestSent || !client)
        return;
    // Only GET is sent. Any other method sends nothing, and the response accessors see no
    // response: status -1, no status text, no headers, no body.
    if (!isGet(requestMethod)) {
        client->ResetResponse();
        return;
    }
    std::u16string target = path ? path->toU16String() : std::u16string();
    std::u16string search = query ? query->toU16String() : std::u16string();
    WaitAnimation animation;
    animation.start(WaitAnimation::kX, WaitAnimation::kY);
    // The target and search strings stay alive until blockingIo returns, because the lambda holds
    // pointers into them.
    int32_t status = tolv::blockingIo([&] { return client->SendByGet(target.c_str(), search.c_str()); });
    animation.stop();
    // Marked sent even when the status is negative, so a failed request is not retried until a
    // setter clears the flag.
    requestSent = true;
    if (status < 0)
        tolv::log("HttpConnection: %s", client->lastErrorText().c_str());
}

bool HttpConnectionImpl::ensureSent()
{
    sendRequest();
    // An exception pending from sendRequest, or from before it, stops the caller.
    return !tolv::exceptionPending();
}

void HttpConnectionImpl::close()
{
    if (client)
        client->Close();
}

java_io_InputStream* HttpConnectionImpl::openInputStream()
{
    if (!ensureSent())
        return nullptr;
    // Any status other than 200 raises, so a 404 gives IOException and no stream.
    if (!client || client->GetResponseCode() != 200) {
        raiseIOException();
        return nullptr;
    }
    int32_t length = client->GetContentLength();
    ByteArray* body = ByteArray::create(length);
    if (!body || tolv::exceptionPending())
        return nullptr;
    // Nothing allocates between taking the body's address and the copy.
    if (body->count() != length || !client->GetContent(reinterpret_cast<uint8_t*>(body->elements()), length)) {
        raiseIOException();
        return nullptr;
    }
    return java_io_ByteArrayInputStream::create(body);
}

java_io_DataInputStream* HttpConnectionImpl::openDataInputStream()
{
    java_io_InputStream* in = openInputStream();
    if (!in)
        return nullptr;
    return java_io_DataInputStream::create(in);
}

java_io_OutputStream* HttpConnectionImpl::openOutputStream()
{
    return nullptr;
}

java_io_DataOutputStream* HttpConnectionImpl::openDataOutputStream()
{
    // A data stream over no stream would drop every byte written to it, each write a null
    // access: the caller is told at once instead.
    tolv::log("HttpConnection: no request body can be sent");
    raiseIOException("request body not supported");
    return nullptr;
}

String* HttpConnectionImpl::getType()
{
    // A missing header raises IOException through getHeaderField rather than giving null.
    return getHeaderField(tolv::newString("content-type"));
}

int64_t HttpConnectionImpl::getLength()
{
    // Gives -1 when an exception is pending, 0 without a client, and otherwise the client's
    // content length.
    if (!ensureSent())
        return -1;
    return client ? client->GetContentLength() : 0;
}

String* HttpConnectionImpl::getProtocol()
{
    return tolv::newString("http");
}

void HttpConnectionImpl::setRequestMethod(String* method)
{
    // Even a non-GET method is stored, and it is returned by getRequestMethod.
    requestMethod = method;
    requestSent = false;
    if (!isGet(method))
        tolv::log("HttpConnection: only GET requests are sent; with the method %s nothing is sent",
                  method ? method->toUtf8().c_str() : "null");
}

void HttpConnectionImpl::setRequestProperty(String* key, String* value)
{
    // Cleared before the null checks, so a call with a null key still forces a resend.
    requestSent = false;
    if (!tolv::nullCheck(key) || !tolv::nullCheck(value) || !client)
        return;
    std::u16string name = key->toU16String();
    std::u16string text = value->toU16String();
    client->SetRequestHeader(name.c_str(), text.c_str());
}

int32_t HttpConnectionImpl::getResponseCode()
{
    if (!ensureSent())
        return -1;
    // -1 covers a pending exception, a missing client, and the reset response left by a non-GET
    // method.
    return client ? client->GetResponseCode() : -1;
}

String* HttpConnectionImpl::getResponseMessage()
{
    if (!ensureSent())
        return nullptr;
    // The text is read into a buffer of 1,024 characters: one that does not fit is not read.
    if (!client || !client->statusText() || client->statusText()->size() > kStatusTextChars) {
        raiseIOException();
        return nullptr;
    }
    return tolv::newString(std::u16string_view(*client->statusText()));
}

String* HttpConnectionImpl::getHeaderField(String* name)
{
    if (!ensureSent())
        return nullptr;
    if (!tolv::nullCheck(name) || !client)
        return nullptr;
    std::optional<std::u16string> value = client->responseHeader(name->toU16String());
    // An absent header raises IOException rather than giving null.
    if (!value) {
        raiseIOException();
        return nullptr;
    }
    // A value of 10,000 characters is cut to its first 8,192.
    return tolv::newString(std::u16string_view(*value).substr(0, kHeaderValueChars));
}
