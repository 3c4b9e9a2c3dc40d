#include "wince/WinInetHttpClient.h"

#include "wince/ConnectionUrl.h"
#include "wince/HostResolver.h"
#include "wince/NetworkReport.h"
#include "wince/NetworkSettings.h"
#include "wince/Utf16.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <limits>
#include <mutex>

namespace wince {

namespace {

// Codes of failures the stand-in finds itself, next to libcurl's (which stay below 1000).
constexpr DWORD kErrorNotConnected = ERROR_INVALID_HANDLE;
constexpr DWORD kErrorBadRequest = ERROR_INVALID_PARAMETER;
constexpr DWORD kErrorBadResponse = 12152; // the platform's "invalid server response"

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::u16string asciiLowered(std::u16string_view text)
{
    std::u16string lowered(text);
    for (char16_t& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
    }
    return lowered;
}

bool copyText(const std::u16string& text, char16_t* dst, int32_t len)
{
    size_t n = std::min(text.size(), static_cast<size_t>(len));
    std::copy_n(text.data(), n, dst);
    if (n < static_cast<size_t>(len))
        dst[n] = 0;
    return true;
}

int32_t clampToInt(size_t value)
{
    return static_cast<int32_t>(std::min<size_t>(value, std::numeric_limits<int32_t>::max()));
}

}

// What one request collects while libcurl runs it.
struct WinInetHttpClient::Transfer {
    HttpProgressListener* listener = nullptr;
    size_t maxHead = 0;
    size_t maxBody = 0;
    std::string head;
    bool headComplete = false;
    std::optional<uint64_t> announcedLength;
    std::vector<uint8_t> body;
    size_t capacity = 0;
    // Why the transfer was stopped from here, when it was.
    std::string refusal;

    // One header line as libcurl hands it over.
    size_t onHeaderLine(const char* data, size_t n)
    {
        std::string_view line(data, n);
        // Each status line starts a new head: an interim 1xx response is dropped.
        if (line.starts_with("HTTP/")) {
            head.clear();
            headComplete = false;
        }
        if (head.size() + n > maxHead) {
            refusal = "response header too large";
            return 0;
        }
        head.append(line);
        if (line == "\r\n" || line == "\n")
            return onHeadComplete() ? n : 0;
        return n;
    }

    bool onHeadComplete()
    {
        headComplete = true;
        ParsedResponseHead parsed = parseResponseHead(latin1ToUtf16(head));
        if (parsed.statusCode >= 100 && parsed.statusCode < 200)
            return true;
        auto length = parsed.headers.find(u"Content-Length");
        if (length == parsed.headers.end())
            return true;
        announcedLength = parseContentLength(length->second);
        if (!announcedLength) {
            refusal = "malformed Content-Length";
            return false;
        }
        if (*announcedLength > maxBody) {
            refusal = "announced body larger than the limit";
            return false;
        }
        return true;
    }

    size_t onBody(const char* data, size_t n)
    {
        if (n > maxBody - body.size()) {
            refusal = "body larger than the limit";
            return 0;
        }
        size_t total = body.size() + n;
        if (capacity == 0)
            capacity = std::min<size_t>(announcedLength.value_or(0), 1u << 20);
        if (total > capacity) {
            // Grows as 3 x capacity + the new total, never past the limit.
            capacity = std::min(maxBody, 3 * capacity + total);
            body.reserve(capacity + 1);
        }
        body.insert(body.end(), data, data + n);
        if (listener)
            listener->onProgress(clampToInt(total), clampToInt(capacity));
        return n;
    }

    static size_t headerCallback(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<Transfer*>(self)->onHeaderLine(data, size * count);
    }
    static size_t bodyCallback(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<Transfer*>(self)->onBody(data, size * count);
    }
};

WinInetHttpClient::WinInetHttpClient()
{
    initialiseCurl();
}

WinInetHttpClient::~WinInetHttpClient()
{
    Close();
}

bool WinInetHttpClient::Connect(const char16_t* url)
{
    Close();
    if (!url) {
        SetError(kErrorBadRequest, "no URL");
        return false;
    }
    ConnectionUrl parts = splitConnectionUrl(url);
    std::u16string scheme = asciiLowered(parts.scheme);
    if (!parts.usable() || (scheme != u"http" && scheme != u"https")) {
        SetError(kErrorBadRequest, parts.usable() ? "scheme not served" : parts.problem);
        return false;
    }
    if (!OpenConnMgr())
        return false;
    m_handle = curl_easy_init();
    if (!m_handle) {
        SetError(ERROR_OUTOFMEMORY, "no transfer handle");
        return false;
    }
    m_scheme = scheme;
    m_host = parts.host;
    m_port = parts.port != 0 ? parts.port : (scheme == u"https" ? 443 : 80);
    return true;
}

void WinInetHttpClient::Close()
{
    Reset();
    m_scheme.clear();
    m_host.clear();
    m_port = 0;
    if (m_handle) {
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
        m_handle = nullptr;
    }
    ClearListener();
}

void WinInetHttpClient::Reset()
{
    m_lastError = 0;
    m_lastErrorText.clear();
    m_requestHeaders.clear();
    ResetResponse();
}

int32_t WinInetHttpClient::ResetResponse()
{
    m_responseHeaders.clear();
    m_rawHeaders.reset();
    m_statusText.reset();
    m_statusCode = -1;
    m_responseContentBufferSize = 0;
    m_content.reset();
    return -1;
}

void WinInetHttpClient::SetError(DWORD code)
{
    m_lastError = code;
}

void WinInetHttpClient::SetError(DWORD code, const std::string& text)
{
    m_lastError = code;
    m_lastErrorText = text;
    if (m_showErrors)
        reportNetworkError("WinInetHttpClient", text);
}

int32_t WinInetHttpClient::SendByGet(const char16_t* path, const char16_t* query)
{
    ResetResponse();
    if (!m_handle) {
        SetError(kErrorNotConnected, "not connected");
        return -1;
    }
    NetworkSettings settings = networkSettings();

    std::u16string target = path ? path : u"";
    if (query)
        target += query;
    if (target.empty() || target.front() != u'/')
        target.insert(target.begin(), u'/');
    if (!isSafeRequestTarget(target)) {
        SetError(kErrorBadRequest, "request path or query holds a character that cannot be sent");
        return -1;
    }

    // Every header is checked before any is used, so a refused request leaves the map as it was.
    size_t headerBytes = 0;
    for (const auto& [name, value] : m_requestHeaders) {
        if (!isHeaderName(name) || !isHeaderValue(value)) {
            SetError(kErrorBadRequest, "request header refused: " + toUtf8(name));
            return -1;
        }
        headerBytes += name.size() + value.size() + 4;
    }
    if (headerBytes > settings.maxRequestHeaderBytes) {
        SetError(kErrorBadRequest, "request headers too large");
        return -1;
    }

    curl_slist* headers = nullptr;
    auto addHeader = [&headers](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(headers, line.c_str()))
            headers = grown;
    };
    // "Accept" serves the next request only, as its accept type.
    auto accept = m_requestHeaders.find(u"Accept");
    if (accept != m_requestHeaders.end()) {
        addHeader("Accept: " + *utf16ToLatin1(accept->second));
        m_requestHeaders.erase(accept);
    } else {
        addHeader("Accept:");
    }
    addHeader("Pragma: no-cache");
    for (const auto& [name, value] : m_requestHeaders)
        addHeader(*utf16ToLatin1(name) + ": " + *utf16ToLatin1(value));

    std::string host = toUtf8(m_host);
    std::string url = toUtf8(m_scheme) + "://" + host + ":" + std::to_string(m_port) + toUtf8(target);

    CURL* curl = static_cast<CURL*>(m_handle);
    curl_easy_reset(curl);
    Transfer transfer;
    transfer.listener = m_listener;
    transfer.maxHead = settings.maxResponseHeaderBytes;
    transfer.maxBody = settings.maxResponseBytes;

    curl_slist* pinned = nullptr;
    if (hostResolverInjected() && settings.proxyMode != ProxyMode::Explicit) {
        std::vector<SocketAddress> found = hostResolver().resolve(host, static_cast<uint16_t>(m_port));
        if (!found.empty()) {
            std::string entry = host + ":" + std::to_string(m_port) + ":";
            for (size_t i = 0; i < found.size(); ++i) {
                std::string numeric = found[i].numeric();
                entry += (i ? "," : "") + (found[i].family() == AF_INET6 ? "[" + numeric + "]" : numeric);
            }
            pinned = curl_slist_append(nullptr, entry.c_str());
        }
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "CeHttp");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::bodyCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (pinned)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, pinned);
    if (settings.proxyMode == ProxyMode::None)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    else if (settings.proxyMode == ProxyMode::Explicit)
        curl_easy_setopt(curl, CURLOPT_PROXY, settings.proxyUrl.c_str());
    curl_blob trusted {};
    if (!settings.trustedCertificatesPem.empty()) {
        trusted.data = settings.trustedCertificatesPem.data();
        trusted.len = settings.trustedCertificatesPem.size();
        trusted.flags = CURL_BLOB_COPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trusted);
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }

    CURLcode result = curl_easy_perform(curl);
    curl_easy_reset(curl);
    curl_slist_free_all(headers);
    curl_slist_free_all(pinned);

    std::string failure;
    if (!transfer.refusal.empty())
        failure = transfer.refusal;
    else if (result == CURLE_PARTIAL_FILE)
        failure = "body shorter than its Content-Length";
    else if (result != CURLE_OK)
        failure = curl_easy_strerror(result);
    else if (!transfer.headComplete)
        failure = "no response header";
    else if (transfer.announcedLength && transfer.body.size() < *transfer.announcedLength)
        failure = "body shorter than its Content-Length";
    if (!failure.empty()) {
        Close();
        const bool curlFailed = result != CURLE_OK && result != CURLE_PARTIAL_FILE && transfer.refusal.empty();
        SetError(curlFailed ? static_cast<DWORD>(result) : kErrorBadResponse, failure);
        return -1;
    }

    ReadResponseHeader(transfer);
    ParseResponseHeaders();
    ReadResponseContent(transfer);
    return m_statusCode;
}

void WinInetHttpClient::ReadResponseHeader(Transfer& transfer)
{
    m_rawHeaders = latin1ToUtf16(transfer.head);
}

void WinInetHttpClient::ReadResponseContent(Transfer& transfer)
{
    // The body is what the transfer kept: the announced length of it, or, without a length (a
    // chunked reply, or an HTTP/1.0 one that ends at the close), all that came before the close.
    m_responseContentBufferSize = clampToInt(transfer.body.size());
    if (transfer.body.empty())
        return;
    m_content = std::move(transfer.body);
    // Content of the bare type "text" keeps a 0 after its last byte, outside the content length
    // (nothing copies it out: GetResponseContent copies the content length only).
    auto type = m_responseHeaders.find(u"Content-Type");
    if (type != m_responseHeaders.end() && asciiLowered(type->second) == u"text")
        m_content->push_back(0);
}

void WinInetHttpClient::ParseResponseHeaders()
{
    if (!m_rawHeaders)
        return;
    ParsedResponseHead head = parseResponseHead(*m_rawHeaders);
    m_statusCode = head.statusCode;
    m_statusText = std::move(head.statusText);
    m_responseHeaders = std::move(head.headers);
}

void WinInetHttpClient::SetRequestHeader(const char16_t* name, const char16_t* value)
{
    if (!name || !value || !*name || !*value)
        return;
    m_requestHeaders.emplace(name, value);
}

bool WinInetHttpClient::GetRequestHeader(const char16_t* name, char16_t* dst, int32_t len)
{
    if (!dst || len <= 0 || !name)
        return false;
    auto found = m_requestHeaders.find(name);
    if (found == m_requestHeaders.end())
        return false;
    return copyText(found->second, dst, len);
}

bool WinInetHttpClient::GetStatusText(char16_t* dst, int32_t len)
{
    if (!m_statusText || !dst || len <= 0 || static_cast<size_t>(len) < m_statusText->size())
        return false;
    return copyText(*m_statusText, dst, len);
}

bool WinInetHttpClient::GetRawHeaders(char16_t* dst, int32_t len)
{
    if (!m_rawHeaders || !dst || len <= 0 || static_cast<size_t>(len) < m_rawHeaders->size())
        return false;
    return copyText(*m_rawHeaders, dst, len);
}

bool WinInetHttpClient::GetResponseHeader(const char16_t* name, char16_t* dst, int32_t len)
{
    if (!dst || len <= 0 || !name)
        return false;
    auto found = m_responseHeaders.find(name);
    if (found == m_responseHeaders.end())
        return false;
    return copyText(found->second, dst, len);
}

std::optional<std::u16string> WinInetHttpClient::responseHeader(const std::u16string& name) const
{
    auto found = m_responseHeaders.find(name);
    if (found == m_responseHeaders.end())
        return std::nullopt;
    return found->second;
}

bool WinInetHttpClient::GetContent(uint8_t* dst, int32_t len)
{
    if (!m_content || !dst || len <= 0 || len < m_responseContentBufferSize)
        return false;
    std::copy_n(m_content->data(), m_responseContentBufferSize, dst);
    return true;
}

char16_t* removeTrailing(char16_t* text, char16_t c)
{
    if (!text)
        return text;
    size_t n = std::char_traits<char16_t>::length(text);
    while (n > 0 && text[n - 1] == c)
        text[--n] = 0;
    return text;
}

const char16_t* skipLeading(const char16_t* text, char16_t c)
{
    if (!text)
        return text;
    while (*text == c)
        ++text;
    return text;
}

}
