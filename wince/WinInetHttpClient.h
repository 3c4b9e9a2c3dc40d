#pragma once
// The device's HTTP client over libcurl: HTTP/1.0 GET requests to the URL's host and port,
// https as real TLS with the peer's certificate and name verified (every other scheme that
// comes here as plain HTTP), redirects handed back to the caller (never followed), the proxy of
// the network settings, bounded waits, a cap on the body.
//
// The path and query go into the request line as they stand; only the bytes the line cannot
// carry (controls, spaces, '#', anything beyond ASCII, as UTF-8) go as percent escapes. A host
// is refused only when it cannot stand in a URL as a host at all.
//
// A response is read whole: the raw header text (status line and header lines, each ended by
// CRLF also where the server ended it by a bare line feed, then an empty line; at most the
// settings' cap) and its parse, then the body. The Content-Length is read here, as a
// decimal number the way C's atol reads one (white space around it, a sign, digits). It bounds
// the body: that many bytes are read and anything the server sends after them is not part of
// it (after a length of 0 no body is read at all). A body short of it fails the request, and so
// do a length beyond the cap and two Content-Length headers that read differently. Without a
// length (no header, or a negative one, which sizes nothing) the body runs to the close, or for
// a chunked reply to its last chunk; a chunked body cut short before that fails the request.
// 1xx, 204 and 304 replies have no body. The length never sizes more than the first buffer:
// the buffer grows with what arrives.
//
// Request headers are checked before anything is sent: a name must be a token and a value may
// hold no line breaks, so no caller text can add header lines or a second request. Each header
// goes on a line of its own. The headers but "Accept", counted as a block of name:value; each,
// hold at most 255 characters; a request with more is refused.
//
// Nothing here touches the managed heap; the caller runs SendByGet parked.

#include "wince/HttpClient.h"
#include "wince/HttpHeaders.h"
#include "wince/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace wince {

class WinInetHttpClient final : public HttpClient {
public:
    WinInetHttpClient();
    ~WinInetHttpClient() override;
    WinInetHttpClient(const WinInetHttpClient&) = delete;
    WinInetHttpClient& operator=(const WinInetHttpClient&) = delete;

    // Takes the scheme (https, or plain HTTP for any other), host and port from url (port 80 or
    // 443 when it gives none or 0); connects nothing yet. False when the URL has no "://", its
    // host cannot stand in a URL or its port is above 65535.
    bool Connect(const char16_t* url) override;
    void Close() override;
    void Reset() override;
    // Sends GET path+query and reads the whole response: its status code, or -1.
    int32_t SendByGet(const char16_t* path, const char16_t* query) override;
    int32_t ResetResponse() override;
    // Inserts the pair when both are non-empty; a name already present keeps its first value.
    void SetRequestHeader(const char16_t* name, const char16_t* value) override;
    // The buffer forms copy at most len characters and add a 0 when there is room for it.
    bool GetRequestHeader(const char16_t* name, char16_t* dst, int32_t len) override;
    int32_t GetResponseCode() override { return m_statusCode; }
    // False when the text is absent, dst is null, len is 0 or smaller than the text.
    bool GetStatusText(char16_t* dst, int32_t len) override;
    bool GetRawHeaders(char16_t* dst, int32_t len) override;
    // False when dst is null, len is 0 or the header is absent.
    bool GetResponseHeader(const char16_t* name, char16_t* dst, int32_t len) override;
    int32_t GetContentLength() override { return m_responseContentBufferSize; }
    // False when there is no content, dst is null or len is smaller than the content length.
    bool GetContent(uint8_t* dst, int32_t len) override;

    // Always true: the host keeps its own network up; nothing is probed.
    bool OpenConnMgr() { return true; }

    // Whole texts, for callers that build strings of their own.
    bool connected() const { return m_handle != nullptr; }
    const std::optional<std::u16string>& statusText() const { return m_statusText; }
    const std::optional<std::u16string>& rawHeaders() const { return m_rawHeaders; }
    std::optional<std::u16string> responseHeader(const std::u16string& name) const;
    const std::optional<std::vector<uint8_t>>& content() const { return m_content; }
    DWORD lastError() const { return m_lastError; }
    const std::string& lastErrorText() const { return m_lastErrorText; }

    void SetError(DWORD code);
    void SetError(DWORD code, const std::string& text);

private:
    struct Transfer;

    // The raw header text of a finished transfer (status line, header lines, the empty line).
    void ReadResponseHeader(Transfer& transfer);
    void ParseResponseHeaders();
    // The body of a finished transfer; text content (by the parsed Content-Type) gets a 0 after
    // its last byte, outside the content length.
    void ReadResponseContent(Transfer& transfer);

    // The easy handle stands for the root and connection handles: made by Connect, dropped by
    // Close.
    void* m_handle = nullptr;
    std::u16string m_scheme;
    std::u16string m_host;
    int32_t m_port = 0;

    HttpHeaderMap m_requestHeaders;
    HttpHeaderMap m_responseHeaders;
    std::optional<std::u16string> m_rawHeaders;
    int32_t m_responseContentBufferSize = 0;
    std::optional<std::vector<uint8_t>> m_content;
    std::optional<std::u16string> m_statusText;
    int32_t m_statusCode = -1;
    bool m_showErrors = false;
    DWORD m_lastError = 0;
    std::string m_lastErrorText;
};

// Removes every trailing `c`; returns text.
char16_t* removeTrailing(char16_t* text, char16_t c);
// The first character of text that is not `c`.
const char16_t* skipLeading(const char16_t* text, char16_t c);

}
