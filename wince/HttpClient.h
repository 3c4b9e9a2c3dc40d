#pragma once
// The abstract HTTP client behind HTTP connections, with an optional progress listener that
// hears how much of a response body has arrived.

#include <cstdint>

namespace wince {

class HttpProgressListener {
public:
    virtual ~HttpProgressListener() = default;
    // Called on the requesting thread while a body arrives (it must not touch managed objects:
    // the request runs parked).
    virtual void onProgress(int32_t bytesRead, int32_t bufferSize) = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual void SetListener(HttpProgressListener* listener) { m_listener = listener; }
    virtual void ClearListener() { m_listener = nullptr; }

    virtual bool Connect(const char16_t* url) = 0;
    virtual void Close() = 0;
    virtual void Reset() = 0;
    virtual int32_t SendByGet(const char16_t* path, const char16_t* query) = 0;
    virtual int32_t ResetResponse() = 0;
    virtual void SetRequestHeader(const char16_t* name, const char16_t* value) = 0;
    virtual bool GetRequestHeader(const char16_t* name, char16_t* dst, int32_t len) = 0;
    virtual int32_t GetResponseCode() = 0;
    virtual bool GetStatusText(char16_t* dst, int32_t len) = 0;
    virtual bool GetRawHeaders(char16_t* dst, int32_t len) = 0;
    virtual bool GetResponseHeader(const char16_t* name, char16_t* dst, int32_t len) = 0;
    virtual int32_t GetContentLength() = 0;
    virtual bool GetContent(uint8_t* dst, int32_t len) = 0;

protected:
    HttpProgressListener* m_listener = nullptr;
};

}
