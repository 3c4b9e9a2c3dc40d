/*
 * Checks an HTTP client and its helpers against loopback servers that run a scripted answer on
 * each accepted socket and record what the client sent. Every fixture test first installs settings
 * with no proxy and 2-second timeouts. Tests that need a smaller cap or timeout declare a further
 * ScopedNetworkSettings inside their body. The cases cover the exact request bytes, header
 * validation and the header-block limit, and parsing of the status line and headers. They also
 * cover body framing by length, by close or by chunks, size caps, time-outs, URL acceptance,
 * proxies, name resolution and progress reports. The head parser and the wide-text helpers are
 * also called directly, without a network.
 */
#include "tests/net/LoopbackServer.h"

#include "wince/NetworkSettings.h"
#include "wince/Utf16.h"
#include "wince/WinInetHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

using namespace net_test;
using wince::WinInetHttpClient;

namespace {

std::u16string loopbackUrl(uint16_t port, const std::string& rest = "/")
{
    return u16("http://127.0.0.1:" + std::to_string(port) + rest);
}

// Answers one request with `response` and records the request head.
struct Responder {
    explicit Responder(std::string answer)
        : response(std::move(answer))
    {
    }
    std::string response;
    std::string request;
    // The lambda captures this, so the Responder must outlive every server running its script;
    // tests declare the Responder first so it is destroyed after the server. Read request only
    // after the script has run, e.g. after waitDone.
    LoopbackServer::Script script()
    {
        return [this](int fd) {
            request = readHead(fd);
            writeAll(fd, response);
        };
    }
};

// Sizes the string from GetContentLength and copies the body into it. The marker "(no content)"
// stands for a refused GetContent, which the cases expect for empty, bodiless or failed responses.
std::string contentOf(WinInetHttpClient& client)
{
    std::string bytes(static_cast<size_t>(client.GetContentLength()), '\0');
    if (!client.GetContent(reinterpret_cast<uint8_t*>(bytes.data()), client.GetContentLength()))
        return "(no content)";
    return bytes;
}

// ProxyMode::None keeps requests direct whatever the environment holds, and the short timeouts
// keep a hung case from stalling the suite.
wince::NetworkSettings testSettings()
{
    wince::NetworkSettings settings;
    settings.proxyMode = wince::ProxyMode::None;
    settings.connectTimeoutMs = 2000;
    settings.transferTimeoutMs = 2000;
    return settings;
}

}

class HttpClient : public ::testing::Test {
protected:
    // Built before each test body runs, so every request in the fixture uses these settings unless
    // a test installs its own.
    wince::ScopedNetworkSettings m_settings { testSettings() };

    // A GET of "/" by `client`, answered with `response` by a loopback server; what SendByGet
    // returned (-2 when the client could not connect).
    static int32_t getAnsweredWith(WinInetHttpClient& client, const std::string& response)
    {
        // Declared before the server so that it is destroyed after it, keeping the script's
        // captured pointer valid.
        Responder responder(response);
        LoopbackServer server(responder.script());
        if (!client.Connect(loopbackUrl(server.port()).c_str())) {
            ADD_FAILURE() << "no connection to the loopback server";
            return -2;
        }
        return client.SendByGet(u"/", u"");
    }
};

// Two requests on one client, so the server is told to take two connections.
TEST_F(HttpClient, SendsExactRequestBytesAndTheAcceptTypeOnlyOnce)
{
    std::string first, second;
    const std::string response = "HTTP/1.0 200 OK\r\n\r\n";
    int served = 0;
    LoopbackServer server(
        [&](int fd) {
            (served++ == 0 ? first : second) = readHead(fd);
            writeAll(fd, response);
        },
        2);
    WinInetHttpClient client;
    // The path and query in the Connect URL are not what gets sent; SendByGet supplies them again
    // for each request.
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port(), "/p?q=1").c_str()));
    client.SetRequestHeader(u"X-Zeta", u"last");
    client.SetRequestHeader(u"Accept", u"text/plain");
    client.SetRequestHeader(u"x-alpha", u"1");
    // The name differs from "x-alpha" only in case, so it is taken as a duplicate: the spelling
    // and value set first stay.
    client.SetRequestHeader(u"X-ALPHA", u"ignored: the first value stays");
    EXPECT_EQ(client.SendByGet(u"/p", u"?q=1"), 200);
    EXPECT_EQ(client.SendByGet(u"/p", u""), 200);
    ASSERT_TRUE(server.waitDone());
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    EXPECT_EQ(first, "GET /p?q=1 HTTP/1.0\r\n" + host
                         + "User-Agent: CeHttp\r\nAccept: text/plain\r\nPragma: no-cache\r\nx-alpha: 1\r\nX-Zeta: last\r\n\r\n");
    // The other headers are still sent on the second request, but Accept is gone: the accept type
    // is used by one request only.
    EXPECT_EQ(second, "GET /p HTTP/1.0\r\n" + host + "User-Agent: CeHttp\r\nPragma: no-cache\r\nx-alpha: 1\r\nX-Zeta: last\r\n\r\n");
}

TEST_F(HttpClient, RefusesInjectedHeadersBeforeSending)
{
    struct Case {
        const char16_t* name;
        const char16_t* value;
        const char16_t* path;
    };
    // Carriage return or line feed in a value, a space or colon in a name, and a character outside
    // ASCII are each refused.
    const Case cases[] = {
        { u"X-Note", u"a\r\nEvil: 1", u"/" },
        { u"X-Note", u"a\nb", u"/" },
        { u"X Note", u"spaced name", u"/" },
        { u"X-Note:", u"colon in name", u"/" },
        { u"X-Wide", u"\u0161", u"/" },
    };
    // The server takes one connection: the first request that reaches it must be the last,
    // valid one.
    Responder responder("HTTP/1.0 200 OK\r\n\r\n");
    LoopbackServer server(responder.script(), 1);
    for (const Case& c : cases) {
        WinInetHttpClient client;
        ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
        client.SetRequestHeader(c.name, c.value);
        // A refused request returns -1 without using the server's single connection, and leaves
        // the response code at -1 too.
        EXPECT_EQ(client.SendByGet(c.path, u""), -1) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        EXPECT_EQ(client.GetResponseCode(), -1);
    }
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
    EXPECT_EQ(client.SendByGet(u"/valid", u""), 200);
    ASSERT_TRUE(server.waitDone());
    EXPECT_TRUE(responder.request.starts_with("GET /valid HTTP/1.0\r\n")) << responder.request;
}

TEST_F(HttpClient, HeaderBlockHoldsAtMost255Characters)
{
    // Each header but "Accept" takes name + ":" + value + ";" of the block.
    struct Case {
        std::vector<std::pair<std::u16string, size_t>> headers; // name, value length
        bool sent;
    };
    // Worked sizes: "X-A" (3) + 1 + 250 + 1 = 255 fits, 251 makes 256. Two headers give 3+1+120+1
    // = 125 and 3+1+125+1 = 130, 255 in all; 126 makes 256.
    const Case cases[] = {
        { { { u"X-A", 250 } }, true },
        { { { u"X-A", 251 } }, false },
        { { { u"X-A", 120 }, { u"X-B", 125 } }, true },
        { { { u"X-A", 120 }, { u"X-B", 126 } }, false },
        // The accept type is not part of the block.
        { { { u"X-A", 250 }, { u"Accept", 400 } }, true },
    };
    for (const Case& c : cases) {
        // The last header's value length tells the cases apart in a failure message.
        SCOPED_TRACE(c.headers.size() == 1 ? c.headers[0].second : c.headers[1].second);
        Responder responder("HTTP/1.0 200 OK\r\n\r\n");
        // A refused case lets the server accept nothing, so accepted() below proves no connection
        // was made.
        LoopbackServer server(responder.script(), c.sent ? 1 : 0);
        WinInetHttpClient client;
        ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
        for (const auto& [name, length] : c.headers)
            client.SetRequestHeader(name.c_str(), std::u16string(length, u'v').c_str());
        EXPECT_EQ(client.SendByGet(u"/", u""), c.sent ? 200 : -1);
        if (c.sent) {
            ASSERT_TRUE(server.waitDone());
            for (const auto& [name, length] : c.headers)
                EXPECT_NE(responder.request.find("\r\n" + wince::toUtf8(name) + ": " + std::string(length, 'v') + "\r\n"),
                          std::string::npos);
        } else {
            EXPECT_EQ(client.lastErrorText(), "request headers too large");
        }
        EXPECT_EQ(server.accepted(), c.sent ? 1 : 0);
    }
}

TEST_F(HttpClient, StatusAndHeaders)
{
    Responder responder("HTTP/1.0 200 OK And More\r\nContent-Type: text/plain\r\nX-Twice: first\r\nx-twice: second\r\n"
                        "X-Empty:\r\nContent-Length: 5\r\n\r\nhello");
    LoopbackServer server(responder.script());
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
    // A null extra part is accepted like an empty one.
    ASSERT_EQ(client.SendByGet(u"/", nullptr), 200) << client.lastErrorText();
    EXPECT_EQ(client.statusText(), u"OK And More");
    // Lookups ignore case, and with two lines of one name the first value is returned.
    EXPECT_EQ(client.responseHeader(u"X-TWICE"), u"first");
    // A header with an empty value is present with an empty string, unlike a missing one, which is
    // nullopt.
    EXPECT_EQ(client.responseHeader(u"x-empty"), u"");
    EXPECT_EQ(client.responseHeader(u"X-Missing"), std::nullopt);
    // The raw headers are the whole response less its 5-byte body, blank line included.
    EXPECT_EQ(client.rawHeaders(), u16(responder.response.substr(0, responder.response.size() - 5)));
    EXPECT_EQ(contentOf(client), "hello");

    // The buffer forms: the text must fit; a 0 follows when there is room for it.
    char16_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_FALSE(client.GetStatusText(buffer, 10)) << "11 characters do not fit into 10";
    EXPECT_TRUE(client.GetStatusText(buffer, 11));
    // "OK And More" is 11 characters: with size 11 the text fills the buffer exactly and no 0 is
    // written, so the twelfth character is still '#'.
    EXPECT_EQ(std::u16string(buffer, 12), u"OK And More#");
    EXPECT_TRUE(client.GetStatusText(buffer, 64));
    EXPECT_EQ(std::u16string(buffer), u"OK And More");
    // A null buffer is refused rather than written.
    EXPECT_FALSE(client.GetStatusText(nullptr, 64));
    EXPECT_FALSE(client.GetRawHeaders(buffer, 64)) << "the raw text is longer than 64";
    EXPECT_TRUE(client.GetResponseHeader(u"content-type", buffer, 64));
    EXPECT_EQ(std::u16string(buffer), u"text/plain");
    EXPECT_FALSE(client.GetResponseHeader(u"Missing", buffer, 64));
    uint8_t bytes[5];
    // The body is 5 bytes, so a 4-byte buffer is refused.
    EXPECT_FALSE(client.GetContent(bytes, 4));
}

TEST(HttpResponseHead, ParsesStatusAndHeaderLines)
{
    struct Case {
        const char16_t* raw;
        int32_t code;
        const char16_t* statusText;
        const char16_t* name;
        const char16_t* value; // null: absent
    };
    const Case cases[] = {
        { u"HTTP/1.0 200 OK\r\nA: 1\r\n\r\n", 200, u"OK", u"a", u"1" },
        // Lines ended by a bare line feed keep their last character.
        { u"HTTP/1.0 200 OK\nA: 1\n\n", 200, u"OK", u"A", u"1" },
        { u"HTTP/1.0 500 Internal  Error\r\n", 500, u"Internal  Error", u"A", nullptr },
        // Only one leading space goes; lines without ':' are skipped.
        { u"HTTP/1.0 200 OK\r\nA:  two\r\nno colon\r\n", 200, u"OK", u"A", u" two" },
        { u"HTTP/1.0 200 OK\r\nA:x:y\r\nA: second\r\n", 200, u"OK", u"A", u"x:y" },
        { u"HTTP/1.0\r\n", -1, u"", u"A", nullptr },
        { u"HTTP/1.0 abc OK\r\n", 0, u"OK", u"A", nullptr },
        { u"", -1, u"", u"A", nullptr },
    };
    for (const Case& c : cases) {
        // Parses the raw text directly, so these cases test line splitting without a socket.
        wince::ParsedResponseHead head = wince::parseResponseHead(c.raw);
        EXPECT_EQ(head.statusCode, c.code);
        EXPECT_EQ(head.statusText, c.statusText);
        // Some cases look up "a" for a header sent as "A": the header map ignores case.
        auto found = head.headers.find(c.name);
        // "(absent)" lets a missing header and an expected null be compared as strings.
        EXPECT_EQ(found == head.headers.end() ? std::u16string(u"(absent)") : found->second, c.value ? c.value : u"(absent)");
    }
}

TEST_F(HttpClient, BareLineFeedsReadAsLineEnds)
{
    // The raw header text has every line ended by CR LF; no line loses a character.
    WinInetHttpClient client;
    // 12 is the length of "hello, world", so the body is bounded by its length and not by the
    // close.
    ASSERT_EQ(getAnsweredWith(client, "HTTP/1.0 200 All Right\nContent-Length: 12\nX-A: 1\n\nhello, world"), 200) << client.lastErrorText();
    EXPECT_EQ(client.rawHeaders(), u"HTTP/1.0 200 All Right\r\nContent-Length: 12\r\nX-A: 1\r\n\r\n");
    EXPECT_EQ(client.statusText(), u"All Right");
    EXPECT_EQ(client.responseHeader(u"X-A"), u"1");
    EXPECT_EQ(contentOf(client), "hello, world");
}

TEST_F(HttpClient, ResponseHeaderBeyondTheCapFails)
{
    wince::NetworkSettings settings = testSettings();
    settings.maxResponseHeaderBytes = 100;
    wince::ScopedNetworkSettings small(settings);
    struct Case {
        size_t valueLength;
        int32_t status;
    };
    // "HTTP/1.0 200 OK\r\n" (17), "X-Pad: " + value + "\r\n" (9 + n) and "\r\n" (2).
    const Case cases[] = { { 72, 200 }, { 73, -1 } };
    // Worked sizes: 17 + (9 + 72) + 2 = 100 just meets the 100-byte cap; 73 makes 101 and fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueLength);
        WinInetHttpClient client;
        EXPECT_EQ(getAnsweredWith(client, "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(c.valueLength, 'p') + "\r\n\r\n"), c.status);
        if (c.status < 0) {
            EXPECT_EQ(client.lastErrorText(), "response header too large");
        }
    }
}

TEST_F(HttpClient, TwoWordStatusLineGivesEmptyStatusText)
{
    WinInetHttpClient client;
    // With no text after the code the status text is empty, and with no length the body runs to
    // the close.
    EXPECT_EQ(getAnsweredWith(client, "HTTP/1.0 404\r\n\r\nmissing"), 404);
    EXPECT_EQ(client.statusText(), u"");
    EXPECT_EQ(contentOf(client), "missing");
}

TEST_F(HttpClient, BodiesAgainstTheirContentLength)
{
    struct Case {
        const char* response;
        int32_t status;
        const char* body;
    };
    const Case cases[] = {
        { "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello" },
        // HTTP/1.0: without a length the body ends when the server closes.
        { "HTTP/1.0 200 OK\r\n\r\nuntil close", 200, "until close" },
        // The announced length bounds the body: what the server sends after it is not kept, and
        // after a length of 0 no body is read.
        { "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nlonger body", 200, "lon" },
        { "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nnot the body", 200, "(no content)" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyHTTP/1.1 200 OK\r\n\r\n", 200, "body" },
        { "HTTP/1.0 200 OK\r\n\r\n", 200, "(no content)" },
        // The length is read as a decimal number: white space around it, a sign, the leading
        // digits; no digits read as 0, so no body. A negative one sizes nothing: the body runs
        // to the close.
        { "HTTP/1.0 200 OK\r\nContent-Length: 5 \r\n\r\nhelloXX", 200, "hello" },
        { "HTTP/1.0 200 OK\r\nContent-Length: \t5\r\n\r\nhelloXX", 200, "hello" },
        { "HTTP/1.0 200 OK\r\nContent-Length:+5\r\n\r\nhelloXX", 200, "hello" },
        { "HTTP/1.0 200 OK\r\nContent-Length: 3x\r\n\r\nabcdef", 200, "abc" },
        { "HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\nnot the body", 200, "(no content)" },
        { "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nto the close", 200, "to the close" },
        // The same length twice is one length; two that differ leave the body's end unknown.
        { "HTTP/1.0 200 OK\r\nContent-Length: 3\r\ncontent-length: 03\r\n\r\nabcdef", 200, "abc" },
        { "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 10\r\n\r\n0123456789", -1, "(no content)" },
        // These statuses have no body, whatever length they give.
        { "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", 304, "(no content)" },
        { "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, "(no content)" },
        // A body short of its length, and a length beyond the cap, fail the request.
        { "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc", -1, "(no content)" },
        { "HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n0123456789", -1, "(no content)" },
        { "garbage without a status line", -1, "(no content)" },
    };
    for (const Case& c : cases) {
        WinInetHttpClient client;
        // Each case has a fresh client and server, so one case's state cannot leak into the next.
        EXPECT_EQ(getAnsweredWith(client, c.response), c.status) << c.response;
        EXPECT_EQ(contentOf(client), c.body) << c.response;
        if (c.status < 0) {
            // Every failed case must leave an error code behind, not just -1.
            EXPECT_NE(client.lastError(), 0u) << c.response;
        }
    }
}

TEST_F(HttpClient, TheAnnouncedLengthEndsTheBodyWhileTheServerKeepsTheConnection)
{
    wince::NetworkSettings settings = testSettings();
    // Shorter than the fixture's 2 s; a client that waited for the close instead of stopping at
    // the length would time out and fail.
    settings.transferTimeoutMs = 500;
    wince::ScopedNetworkSettings quick(settings);
    struct Case {
        const char* response;
        const char* body;
    };
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "(no content)" },
    };
    for (const Case& c : cases) {
        // Answers, then keeps the connection open until the client drops it.
        LoopbackServer server([&c](int fd) {
            readHead(fd);
            writeAll(fd, c.response);
            // Blocks until the client sends a byte or drops the connection, so the server never
            // closes first.
            readBytes(fd, 1);
        });
        WinInetHttpClient client;
        ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
        // A 200 within the 500 ms shows the body ended at its length.
        EXPECT_EQ(client.SendByGet(u"/", u""), 200) << client.lastErrorText();
        EXPECT_EQ(contentOf(client), c.body);
    }
}

TEST_F(HttpClient, ChunkedBodiesEndAtTheirLastChunk)
{
    struct Case {
        const char* response;
        int32_t status;
        const char* body;
    };
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Trailer: t\r\n\r\n", 200, "hello" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n5\r\nab", -1, "(no content)" },
        // The chunks decide the body, whatever a Content-Length beside them says (shorter,
        // longer, two that differ) and wherever the coding stands in the list.
        { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
          200, "hello world" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 50\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200, "hello" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
          200, "hello" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\ntransfer-encoding: identity, CHUNKED\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200,
          "hello" },
    };
    for (const Case& c : cases) {
        WinInetHttpClient client;
        EXPECT_EQ(getAnsweredWith(client, c.response), c.status) << c.response;
        EXPECT_EQ(contentOf(client), c.body);
        if (c.status == 200) {
            // The head ends at its blank line: the trailer is not part of it.
            const std::string response = c.response;
            // The +4 keeps the blank line that ends the head; a trailer such as X-Trailer lies
            // after it and is not included.
            EXPECT_EQ(client.rawHeaders(), u16(response.substr(0, response.find("\r\n\r\n") + 4)));
        } else {
            EXPECT_EQ(client.lastErrorText(), "chunked body cut short before its last chunk");
        }
    }
}

TEST_F(HttpClient, BodyBeyondTheCapFails)
{
    wince::NetworkSettings settings = testSettings();
    settings.maxResponseBytes = 1000;
    wince::ScopedNetworkSettings capped(settings);
    WinInetHttpClient client;
    // 5000 bytes with no length announced exceed the 1000-byte cap while they arrive.
    EXPECT_EQ(getAnsweredWith(client, "HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'x')), -1);
    EXPECT_EQ(client.lastErrorText(), "body larger than the limit");
}

TEST_F(HttpClient, RedirectIsHandedBackNotFollowed)
{
    WinInetHttpClient client;
    EXPECT_EQ(getAnsweredWith(client, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n"), 302);
    // The 302 comes back as the result and the Location stays readable for the caller to act on.
    EXPECT_EQ(client.responseHeader(u"Location"), u"http://127.0.0.1:1/elsewhere");
}

TEST_F(HttpClient, SilentServerTimesOut)
{
    wince::NetworkSettings settings = testSettings();
    // Shorter than the fixture's 2000 ms, so the 1500 ms upper bound shows this setting is the one
    // used.
    settings.transferTimeoutMs = 300;
    wince::ScopedNetworkSettings quick(settings);
    // Reads the request, then waits for the client to give up.
    LoopbackServer server([](int fd) {
        readHead(fd);
        // Never answers: blocks until the client closes.
        readBytes(fd, 1);
    });
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SendByGet(u"/", u""), -1);
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 50 ms of slack under the 300 ms time-out; the upper one tolerates
    // slow scheduling.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_FALSE(client.connected()) << "a failed request closes the client";
}

TEST_F(HttpClient, ConnectRefusesOnlyUrlsThatNameNoHostOrPort)
{
    // A host that cannot stand in a URL would be read as a user name, an escape or a path and
    // reach another host; a port above 65535 names none.
    const char16_t* refused[] = {
        u"no separator",        u"http:///p",         u"http://user@127.0.0.1/", u"http://a%41/",
        u"http://h?x=1",        u"http://a b/",       u"http://127.0.0.1:70000/",
    };
    for (const char16_t* url : refused) {
        const std::u16string text = url;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        WinInetHttpClient client;
        EXPECT_FALSE(client.Connect(url));
        // A refused Connect leaves the client unusable: a request fails with -1.
        EXPECT_EQ(client.SendByGet(u"/", u""), -1);
    }
    WinInetHttpClient client;
    EXPECT_FALSE(client.Connect(nullptr));
    // Everything else is served, as HTTP unless it is https; port 0 is no port.
    const char16_t* served[] = {
        u"HTTP://127.0.0.1/", u"ftp://127.0.0.1/", u"httpx://127.0.0.1/", u"http://127.0.0.1:0/",
        u"http://127.0.0.1:80x/", u"http://my_host/", u"http://\u0161.test/",
    };
    for (const char16_t* url : served) {
        const std::u16string text = url;
        // One client takes each URL in turn; only Connect's result is checked and no request is
        // sent.
        EXPECT_TRUE(client.Connect(url)) << std::string(text.begin(), text.end());
    }
}

TEST_F(HttpClient, RequestHeaderNamesIgnoreCase)
{
    WinInetHttpClient client;
    client.SetRequestHeader(u"X-Key", u"first");
    // Differs only in case, so it is ignored and "first" stays.
    client.SetRequestHeader(u"x-key", u"second");
    client.SetRequestHeader(u"X-Empty", u"");
    client.SetRequestHeader(u"", u"no name");
    char16_t value[16];
    ASSERT_TRUE(client.GetRequestHeader(u"X-KEY", value, 16));
    EXPECT_EQ(std::u16string(value), u"first");
    // A header set with an empty value reads as absent.
    EXPECT_FALSE(client.GetRequestHeader(u"X-Empty", value, 16));
    // A null buffer makes the read fail.
    EXPECT_FALSE(client.GetRequestHeader(u"X-Key", nullptr, 16));
}

namespace {

// Records every progress report, to be checked after SendByGet returns.
struct Progress final : wince::HttpProgressListener {
    std::vector<std::pair<int32_t, int32_t>> calls;
    // Atomic because the server's script polls it to know when the first report has come in, while
    // the client is still receiving.
    std::atomic<int> heard { 0 };
    void onProgress(int32_t bytesRead, int32_t bufferSize) override
    {
        calls.emplace_back(bytesRead, bufferSize);
        ++heard;
    }
};

}

TEST_F(HttpClient, ListenerHearsTheBodyArrive)
{
    Progress progress;
    LoopbackServer server([&](int fd) {
        readHead(fd);
        // No length: the body runs to the close, so the buffer grows as it arrives.
        writeAll(fd, "HTTP/1.0 200 OK\r\n\r\nabcd");
        // The rest follows once the listener heard the first part.
        for (int i = 0; i < 2000 && progress.heard.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writeAll(fd, "efghij");
    });
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port()).c_str()));
    client.SetListener(&progress);
    ASSERT_EQ(client.SendByGet(u"/", u""), 200);
    // Exactly two reports: the server holds back the second part until the first is heard, so the
    // two parts cannot arrive together.
    ASSERT_EQ(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls[0], std::make_pair(4, 4));
    // Worked: after 4 bytes the capacity is 4; the second part brings 10 in all, so the capacity
    // grows to 3 × 4 + 10 = 22.
    EXPECT_EQ(progress.calls[1], std::make_pair(10, 3 * 4 + 10)) << "capacity grows to 3 x capacity + total";
    EXPECT_EQ(contentOf(client), "abcdefghij");
}

namespace {

// Sets one environment variable for a scope and on destruction puts back the earlier value, or
// removes the variable if it had none.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        // The final 1 makes setenv overwrite an existing value.
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Keeps the pointer, not a copy: the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    // Empty when the variable did not exist, so the destructor knows to unset it rather than
    // restore it.
    std::optional<std::string> m_old;
};

}

TEST_F(HttpClient, SystemProxySettingIsHonoured)
{
    Responder proxy("HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
    LoopbackServer proxyServer(proxy.script());
    ScopedEnvironment httpProxy("http_proxy", "http://127.0.0.1:" + std::to_string(proxyServer.port()));
    // Both spellings are set empty, so no exclusion list from the surrounding environment can send
    // the request direct.
    ScopedEnvironment noProxy("no_proxy", "");
    ScopedEnvironment noProxyUpper("NO_PROXY", "");
    {
        wince::NetworkSettings settings = testSettings();
        settings.proxyMode = wince::ProxyMode::System;
        wince::ScopedNetworkSettings system(settings);
        WinInetHttpClient client;
        // The name is never looked up here: the proxy gets the whole URL.
        ASSERT_TRUE(client.Connect(u"http://far.example/x?y=1"));
        EXPECT_EQ(client.SendByGet(u"/x", u"?y=1"), 200);
        EXPECT_EQ(contentOf(client), "proxied");
        // Through a proxy the request line carries the absolute URL, query included.
        EXPECT_TRUE(proxy.request.starts_with("GET http://far.example/x?y=1 HTTP/1.0\r\n")) << proxy.request;
    }

    // Told to go direct, the client ignores the environment.
    Responder direct("HTTP/1.0 200 OK\r\n\r\ndirect");
    LoopbackServer server(direct.script());
    WinInetHttpClient client;
    // http_proxy still points at the proxy server; only the fixture's ProxyMode::None keeps this
    // request direct.
    ASSERT_TRUE(client.Connect(loopbackUrl(server.port(), "/d").c_str()));
    EXPECT_EQ(client.SendByGet(u"/d", u""), 200);
    EXPECT_TRUE(direct.request.starts_with("GET /d HTTP/1.0\r\n")) << direct.request;
}

TEST_F(HttpClient, NamesGoThroughTheInstalledResolver)
{
    // Names beyond ASCII are asked for as they stand (UTF-8) and sent in their ASCII form.
    struct Case {
        const char16_t* host;
        std::string asked;
        std::string sent;
    };
    const Case cases[] = {
        { u"service.test", "service.test", "service.test" },
        { u"b\u00fccher.test", "b\xC3\xBC" "cher.test", "xn--bcher-kva.test" },
        { u"\u4f8b\u3048.\u30c6\u30b9\u30c8", "\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "xn--r8jz45g.xn--zckzah" },
    };
    for (const Case& c : cases) {
        // The resolver only knows the name in the form the client should ask for, so any other
        // form would fail to resolve.
        LoopbackResolver resolver({ c.asked });
        Responder responder("HTTP/1.0 200 OK\r\n\r\nnamed");
        LoopbackServer server(responder.script());
        WinInetHttpClient client;
        const std::string port = std::to_string(server.port());
        ASSERT_TRUE(client.Connect((u"http://" + std::u16string(c.host) + u16(":" + port + "/")).c_str()));
        EXPECT_EQ(client.SendByGet(u"/", u""), 200) << c.sent;
        EXPECT_EQ(contentOf(client), "named");
        // The Host header carries the ASCII form of the name plus the port.
        EXPECT_NE(responder.request.find("\r\nHost: " + c.sent + ":" + port + "\r\n"), std::string::npos) << responder.request;
        EXPECT_EQ(resolver.asked(), std::vector<std::string> { c.asked });
    }
}

TEST(WideTextHelpers, TrailingAndLeadingRuns)
{
    // A writable array: removeTrailing cuts the text in place, so the following skipLeading sees "
    // a b" and gives "a b".
    char16_t text[] = u"  a b  ";
    EXPECT_EQ(std::u16string(wince::removeTrailing(text, u' ')), u"  a b");
    EXPECT_EQ(std::u16string(wince::skipLeading(text, u' ')), u"a b");
    char16_t only[] = u"xxx";
    EXPECT_EQ(std::u16string(wince::removeTrailing(only, u'x')), u"");
    // A null text is handed back as null.
    EXPECT_EQ(wince::removeTrailing(nullptr, u'x'), nullptr);
    // skipLeading takes a constant literal here, so it only moves a pointer forward; a run
    // covering the whole text leaves the empty string at its end.
    EXPECT_EQ(std::u16string(wince::skipLeading(u"yyy", u'y')), u"");
}
