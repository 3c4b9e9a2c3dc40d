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

// The characters the request's header block holds.
constexpr size_t kMaxHeaderBlockLength = 255;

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

// Characters a host name cannot hold in a URL: they would end it, or turn part of it into a
// user name, a port, a percent escape, a path or a query (and so reach another host than the
// one named), and libcurl takes none of the others for a host.
bool fitsUrlHost(std::u16string_view host)
{
    static constexpr std::u16string_view kNotInHost = u"\"#$%&'()*+,/:;<=>?@[\\]^`{|}!";
    for (char16_t c : host) {
        if (c <= 0x20 || c == 0x7F || kNotInHost.find(c) != std::u16string_view::npos)
            return false;
    }
    return !host.empty();
}

// One label of a host name in the ASCII form DNS and the Host header carry: the label itself
// when it is ASCII, otherwise "xn--" and its Punycode (RFC 3492).
std::string asciiLabel(std::u16string_view label)
{
    std::vector<char32_t> points;
    for (size_t i = 0; i < label.size(); ++i) {
        char16_t u = label[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < label.size() && label[i + 1] >= 0xDC00 && label[i + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(label[++i]) - 0xDC00));
        } else {
            points.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    std::string out;
    for (char32_t c : points) {
        if (c < 0x80)
            out += static_cast<char>(c);
    }
    const size_t basic = out.size();
    if (basic == points.size())
        return out;
    if (basic > 0)
        out += '-';

    constexpr uint64_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
    auto digit = [](uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
    auto adapt = [&](uint64_t delta, uint64_t count, bool first) {
        delta = first ? delta / kDamp : delta / 2;
        delta += delta / count;
        uint64_t k = 0;
        while (delta > ((kBase - kTMin) * kTMax) / 2) {
            delta /= kBase - kTMin;
            k += kBase;
        }
        return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
    };
    // The label is at most as long as the URL, so the 64-bit delta cannot overflow.
    uint64_t n = 0x80, delta = 0, bias = 72;
    for (size_t handled = basic; handled < points.size(); ++n, ++delta) {
        char32_t next = 0x10FFFF;
        for (char32_t c : points) {
            if (c >= n && c < next)
                next = c;
        }
        delta += (next - n) * (handled + 1);
        n = next;
        for (char32_t c : points) {
            if (c < n)
                ++delta;
            if (c != n)
                continue;
            uint64_t q = delta;
            for (uint64_t k = kBase;; k += kBase) {
                uint64_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                if (q < t)
                    break;
                out += digit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            out += digit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
    }
    return "xn--" + out;
}

// The host as the URL handed to libcurl names it: each label in its ASCII form, so the name
// needs no conversion that would depend on the process's locale.
std::string asciiHostName(std::u16string_view host)
{
    std::string name;
    size_t start = 0;
    for (;;) {
        size_t dot = host.find(u'.', start);
        name += asciiLabel(host.substr(start, dot == std::u16string_view::npos ? dot : dot - start));
        if (dot == std::u16string_view::npos)
            return name;
        name += '.';
        start = dot + 1;
    }
}

// The path and query as the request line carries them: as they stand, but for the bytes of
// their UTF-8 text the line cannot hold, each sent as a percent escape. Controls and spaces
// would end or break the line, a '#' would be taken for the start of a fragment and dropped,
// and bytes beyond ASCII are no characters of a request line.
std::string requestTarget(std::u16string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (char byte : toUtf8(text)) {
        auto c = static_cast<uint8_t>(byte);
        if (c <= 0x20 || c >= 0x7F || c == '#') {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 0xF];
        } else {
            target += static_cast<char>(c);
        }
    }
    return target;
}

// A header value read as a decimal number, as C's atol reads it: leading white space, a sign,
// the digits up to the first other character (saturating); 0 when there are none.
int64_t decimalValue(std::u16string_view text)
{
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10;
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value < kLimit ? value * 10 + (text[i] - u'0') : kLimit;
    return negative ? -value : value;
}

// Every value of the header `lowerName` in a raw head, read line by line as the header map reads
// them: the name before a line's first ':' (any case), the value after it without one leading
// space.
std::vector<std::u16string_view> headerValues(std::u16string_view head, std::u16string_view lowerName)
{
    std::vector<std::u16string_view> values;
    size_t start = head.find(u'\n');
    while (start != std::u16string_view::npos) {
        size_t end = head.find(u'\n', start + 1);
        std::u16string_view line = head.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        size_t colon = line.find(u':');
        if (colon != std::u16string_view::npos && asciiLowered(line.substr(0, colon)) == lowerName) {
            std::u16string_view value = line.substr(colon + 1);
            if (!value.empty() && value.front() == u' ')
                value.remove_prefix(1);
            values.push_back(value);
        }
        start = end;
    }
    return values;
}

std::vector<int64_t> contentLengths(std::u16string_view head)
{
    std::vector<int64_t> lengths;
    for (std::u16string_view value : headerValues(head, u"content-length"))
        lengths.push_back(decimalValue(value));
    return lengths;
}

// Whether a Transfer-Encoding names "chunked" among its comma-separated codings (any case), as
// libcurl decides whether it reads the body as chunks.
bool isChunked(std::u16string_view head)
{
    for (std::u16string_view value : headerValues(head, u"transfer-encoding")) {
        while (!value.empty()) {
            size_t comma = value.find(u',');
            std::u16string_view coding = value.substr(0, comma);
            while (!coding.empty() && (coding.front() == u' ' || coding.front() == u'\t'))
                coding.remove_prefix(1);
            while (!coding.empty() && (coding.back() == u' ' || coding.back() == u'\t'))
                coding.remove_suffix(1);
            if (asciiLowered(coding) == u"chunked")
                return true;
            if (comma == std::u16string_view::npos)
                break;
            value.remove_prefix(comma + 1);
        }
    }
    return false;
}

}

// What one request collects while libcurl runs it. libcurl is told to leave the Content-Length
// alone: the head is read here, and the body is held to the length read from it.
struct WinInetHttpClient::Transfer {
    HttpProgressListener* listener = nullptr;
    size_t maxHead = 0;
    size_t maxBody = 0;
    std::string head;
    bool headComplete = false;
    // The length the body is held to; absent when the reply gives none that can be kept (no
    // Content-Length, a negative one, a chunked body, or a status that has no body).
    std::optional<uint64_t> announcedLength;
    std::vector<uint8_t> body;
    size_t capacity = 0;
    // The whole body is here: the transfer was stopped from here, as nothing more belongs to it.
    bool complete = false;
    // Why the transfer was stopped from here, when it failed.
    std::string refusal;

    // One header line as libcurl hands it over.
    size_t onHeaderLine(const char* data, size_t n)
    {
        std::string_view line(data, n);
        // Each status line starts a new head: an interim 1xx response is dropped. Lines after the
        // final head are the trailer of a chunked body, not part of the head.
        if (line.starts_with("HTTP/")) {
            head.clear();
            headComplete = false;
        } else if (headComplete) {
            return n;
        }
        // Each line is kept ended by CR LF, the form of the raw header text, also when the
        // server ended it by a bare line feed.
        const bool ended = line.ends_with('\n');
        if (line.ends_with("\r\n"))
            line.remove_suffix(2);
        else if (ended)
            line.remove_suffix(1);
        if (head.size() + line.size() + 2 > maxHead) {
            refusal = "response header too large";
            return 0;
        }
        head.append(line);
        if (ended)
            head.append("\r\n");
        if (ended && line.empty())
            return onHeadComplete() ? n : 0;
        return n;
    }

    // False stops the transfer: on a refusal, or when the reply has nothing more to read.
    bool onHeadComplete()
    {
        headComplete = true;
        std::u16string text = latin1ToUtf16(head);
        int32_t status = parseResponseHead(text).statusCode;
        // libcurl reads no body for these, whatever length the head gives.
        if ((status >= 100 && status < 200) || status == 204 || status == 304)
            return true;
        // A chunked body ends at its last chunk, which libcurl reads; a Content-Length beside the
        // chunks says nothing about it.
        if (isChunked(text))
            return true;
        std::vector<int64_t> lengths = contentLengths(text);
        if (lengths.empty())
            return true;
        // Two lengths that differ leave the body's end unknown: the header map would give the
        // first and the body would run to another.
        for (int64_t length : lengths) {
            if (length != lengths.front()) {
                refusal = "conflicting Content-Length headers";
                return false;
            }
        }
        // A negative length sizes nothing: the body runs to the close or its last chunk.
        if (lengths.front() < 0)
            return true;
        announcedLength = static_cast<uint64_t>(lengths.front());
        if (*announcedLength > maxBody) {
            refusal = "announced body larger than the limit";
            return false;
        }
        // A length of 0: no body is read.
        if (*announcedLength == 0) {
            complete = true;
            return false;
        }
        return true;
    }

    size_t onBody(const char* data, size_t n)
    {
        size_t take = n;
        if (announcedLength)
            take = static_cast<size_t>(std::min<uint64_t>(n, *announcedLength - body.size()));
        if (take > maxBody - body.size()) {
            refusal = "body larger than the limit";
            return 0;
        }
        size_t total = body.size() + take;
        if (capacity == 0)
            capacity = std::min<size_t>(announcedLength.value_or(0), 1u << 20);
        if (total > capacity) {
            // Grows as 3 x capacity + the new total, never past the limit.
            capacity = std::min(maxBody, 3 * capacity + total);
            body.reserve(capacity + 1);
        }
        body.insert(body.end(), data, data + take);
        if (listener)
            listener->onProgress(clampToInt(total), clampToInt(capacity));
        // What the server sends after the announced length is not part of the body, and a
        // server that keeps the connection would make libcurl wait for it.
        if (announcedLength && body.size() == *announcedLength) {
            complete = true;
            return 0;
        }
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
    if (!parts.hasSeparator) {
        SetError(kErrorBadRequest, "no \"://\"");
        return false;
    }
    if (!fitsUrlHost(parts.host)) {
        SetError(kErrorBadRequest, "bad host name");
        return false;
    }
    // Port numbers end at 65535: a larger one names no port (cut to 16 bits it would name
    // another).
    if (parts.port > 65535) {
        SetError(kErrorBadRequest, "bad port");
        return false;
    }
    if (!OpenConnMgr())
        return false;
    m_handle = curl_easy_init();
    if (!m_handle) {
        SetError(ERROR_OUTOFMEMORY, "no transfer handle");
        return false;
    }
    // Every URL that comes here is served as HTTP; only https goes over TLS, and always does.
    m_scheme = asciiLowered(parts.scheme) == u"https" ? u"https" : u"http";
    m_host = parts.host;
    m_port = parts.port != 0 ? parts.port : (m_scheme == u"https" ? 443 : 80);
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

    // Every header is checked before any is used, so a refused request leaves the map as it was.
    // The headers but "Accept" (the accept type) form the header block, name + ":" + value +
    // ";" each, which holds at most 255 characters: a longer one is refused, not cut short.
    auto accept = m_requestHeaders.find(u"Accept");
    size_t blockLength = 0;
    for (auto header = m_requestHeaders.begin(); header != m_requestHeaders.end(); ++header) {
        const auto& [name, value] = *header;
        if (!isHeaderName(name) || !isHeaderValue(value)) {
            SetError(kErrorBadRequest, "request header refused: " + toUtf8(name));
            return -1;
        }
        if (header != accept)
            blockLength += name.size() + value.size() + 2;
    }
    if (blockLength > kMaxHeaderBlockLength) {
        SetError(kErrorBadRequest, "request headers too large");
        return -1;
    }

    curl_slist* headers = nullptr;
    auto addHeader = [&headers](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(headers, line.c_str()))
            headers = grown;
    };
    // "Accept" serves the next request only, as its accept type.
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
    std::string url = toUtf8(m_scheme) + "://" + asciiHostName(m_host) + ":" + std::to_string(m_port) + requestTarget(target);

    CURL* curl = static_cast<CURL*>(m_handle);
    curl_easy_reset(curl);
    Transfer transfer;
    transfer.listener = m_listener;
    transfer.maxHead = settings.maxResponseHeaderBytes;
    transfer.maxBody = settings.maxResponseBytes;

    // An installed resolver decides where the host is: libcurl connects to its first address
    // and never looks the name up itself (nor the form it turns a non-ASCII name into).
    curl_slist* pinned = nullptr;
    if (hostResolverInjected() && settings.proxyMode != ProxyMode::Explicit) {
        std::vector<SocketAddress> found = hostResolver().resolve(host, static_cast<uint16_t>(m_port));
        if (!found.empty()) {
            std::string numeric = found.front().numeric();
            if (found.front().family() == AF_INET6)
                numeric = "[" + numeric + "]";
            pinned = curl_slist_append(nullptr, ("::" + numeric + ":" + std::to_string(m_port)).c_str());
        }
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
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
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, pinned);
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

    // A body cut short of its announced length or of its last chunk is a failed transfer, not a
    // shorter body.
    std::string failure;
    bool curlFailed = false;
    if (!transfer.refusal.empty()) {
        failure = transfer.refusal;
    } else if (transfer.complete) {
        // Stopped here once the whole body was in.
    } else if (result == CURLE_PARTIAL_FILE) {
        // libcurl knows a body's end only from its chunks: it is told to leave the length alone.
        failure = "chunked body cut short before its last chunk";
    } else if (result != CURLE_OK) {
        failure = curl_easy_strerror(result);
        curlFailed = true;
    } else if (!transfer.headComplete) {
        failure = "no response header";
    } else if (transfer.announcedLength && transfer.body.size() < *transfer.announcedLength) {
        failure = "body shorter than its Content-Length";
    }
    if (!failure.empty()) {
        Close();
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
    // The body is what the transfer kept: for a chunked reply the chunks up to the last one;
    // otherwise the announced length of it, or, without a length, all that came before the
    // close.
    m_responseContentBufferSize = clampToInt(transfer.body.size());
    if (transfer.body.empty())
        return;
    m_content = std::move(transfer.body);
    // Content of the bare type "text" keeps a 0 after its last byte, outside the content length
    // (nothing copies it out: GetContent copies the content length only).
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
