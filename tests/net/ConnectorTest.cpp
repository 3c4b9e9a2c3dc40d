/*
 * Checks how connection URLs are split and how connections are opened. A table of URLs goes
 * through ParseConnectionURL and every output part is compared; input without "://", and null
 * input, must log and clear the outputs. Connector::open must pick the HTTP or socket class from
 * the URL's prefix. Each connection must answer castInterface for exactly its listed ids. The
 * strings a connection holds must survive forced collections.
 */
#include "tests/net/NetFixture.h"

#include "classlib/io/Connector.h"
#include "net/HttpConnectionImpl.h"
#include "net/ParseConnectionUrl.h"
#include "net/SocketConnectionImpl.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"

using namespace net_test;

namespace {

// One expected parse; port is 0 when the URL gives no digits after ':', or only a minus sign.
struct UrlCase {
    const char16_t* url;
    const char16_t* scheme;
    const char16_t* host;
    int32_t port;
    const char16_t* path;
    const char16_t* query; // null: no query
};

// The port saturates instead of wrapping: 99999999999 gives 2147483647. "://h/" shows an empty
// scheme is accepted.
const UrlCase kUrls[] = {
    { u"http://h/a/b?x=1", u"http", u"h", 0, u"/a/b", u"?x=1" },
    { u"socket://192.168.0.1:5000", u"socket", u"192.168.0.1", 5000, u"", nullptr },
    { u"http://h:80", u"http", u"h", 80, u"", nullptr },
    // The '?' is searched for only after the first '/', so here it stays in the host.
    { u"http://h?x=1", u"http", u"h?x=1", 0, u"", nullptr },
    { u"http://h/p?a=1?b=2#f", u"http", u"h", 0, u"/p", u"?a=1?b=2#f" },
    // A ':' after the first '/' belongs to the path.
    { u"http://h/a:b", u"http", u"h", 0, u"/a:b", nullptr },
    { u"http://h:8080/a:b", u"http", u"h", 8080, u"/a:b", nullptr },
    // Ports: the leading digits; what follows them up to the first '/' is dropped.
    { u"http://h:70000/", u"http", u"h", 70000, u"/", nullptr },
    { u"http://h:/", u"http", u"h", 0, u"/", nullptr },
    { u"http://h:8x/", u"http", u"h", 8, u"/", nullptr },
    { u"socket://h:81?x", u"socket", u"h", 81, u"", nullptr },
    { u"http://h:-5/", u"http", u"h", 0, u"/", nullptr },
    { u"http://h:99999999999/", u"http", u"h", 2147483647, u"/", nullptr },
    { u"http://user@evil.example/", u"http", u"user@evil.example", 0, u"/", nullptr },
    { u"socket://\u0161.example:80", u"socket", u"\u0161.example", 80, u"", nullptr },
    { u"http:///p", u"http", u"", 0, u"/p", nullptr },
    { u"http://h/a b", u"http", u"h", 0, u"/a b", nullptr },
    { u"://h/", u"", u"h", 0, u"/", nullptr },
};

}

TEST_F(NetTest, ParseConnectionUrlTable)
{
    // ref is expected null in every case, so a '#' part stays inside the query or path here.
    for (const UrlCase& c : kUrls) {
        String* scheme;
        String* host;
        int32_t port;
        String* path;
        String* query;
        String* ref;
        ParseConnectionURL(text(c.url), scheme, host, port, path, query, ref);
        const std::u16string url = c.url;
        // The trace narrows each char16_t to a char, enough to tell the cases apart in a failure
        // message.
        SCOPED_TRACE(std::string(url.begin(), url.end()));
        EXPECT_EQ(textOf(scheme), c.scheme);
        EXPECT_EQ(textOf(host), c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(textOf(path), c.path);
        // A null query is compared through its text, "(null)".
        EXPECT_EQ(textOf(query), c.query ? c.query : u"(null)");
        EXPECT_EQ(ref, nullptr);
    }
    // No case may leave an exception pending.
    EXPECT_EQ(takePending(), 0);
}

TEST_F(NetTest, UrlWithoutSeparatorIsLogged)
{
    for (String* url : { text(u"http:/h/p"), static_cast<String*>(nullptr) }) {
        tolv::LogCapture log;
        // The outputs start non-null and the port at 7, so the checks below prove they were
        // overwritten rather than left as they were.
        String* scheme = text(u"stale");
        String* host = scheme;
        String* path = scheme;
        String* query = scheme;
        String* ref = scheme;
        int32_t port = 7;
        // "http:/h/p" has a single slash, so no "://" separator is found, just as with a null URL.
        ParseConnectionURL(url, scheme, host, port, path, query, ref);
        EXPECT_TRUE(log.contains("ParseConnectionURL"));
        EXPECT_TRUE(log.contains("stacktrace:"));
        EXPECT_EQ(scheme, nullptr);
        EXPECT_EQ(host, nullptr);
        EXPECT_EQ(path, nullptr);
        EXPECT_EQ(port, 0);
    }
}

TEST_F(NetTest, OpenDispatchesOnTheUrlPrefix)
{
    using C = javax_microedition_io_Connector;
    struct Case {
        const char16_t* url;
        int32_t classId; // 0: null
    };
    const Case cases[] = {
        { u"http://127.0.0.1:1/", HttpConnectionImpl::kClassId },
        { u"https://127.0.0.1:1/", HttpConnectionImpl::kClassId },
        { u"httpfoo", HttpConnectionImpl::kClassId },
        { u"socket://127.0.0.1:1", SocketConnectionImpl::kClassId },
        { u"file:///data/x", 0 },
        { u"HTTP://127.0.0.1:1/", 0 },
        { u"", 0 },
    };
    for (const Case& c : cases) {
        tolv::LogCapture log;
        Object* connection = C::open(text(c.url));
        EXPECT_EQ(connection ? connection->classId : 0, c.classId);
        EXPECT_EQ(takePending(), 0);
    }
    tolv::LogCapture log;
    // A null URL gives null and logs a NullPointer failure.
    EXPECT_EQ(C::open(nullptr), nullptr);
    EXPECT_TRUE(log.contains("NullPointer"));
}

TEST_F(NetTest, ConnectionsAnswerTheirInterfaces)
{
    Object* http = net::openConnection(text(u"http://127.0.0.1:1/x"), 3, false);
    Object* socket = net::openConnection(text(u"socket://127.0.0.1:1"), 3, false);
    ASSERT_NE(http, nullptr);
    ASSERT_NE(socket, nullptr);
    // The ids 72, 78 and 79 are answered by both classes.
    const int32_t httpIds[] = { 72, 75, 77, 78, 79 };
    const int32_t socketIds[] = { 72, 78, 79, 81, 82 };
    // Every id below 140 is tried, so an extra answered id fails as well as a missing one.
    for (int32_t id = 0; id < 140; ++id) {
        bool httpHas = std::find(std::begin(httpIds), std::end(httpIds), id) != std::end(httpIds);
        bool socketHas = std::find(std::begin(socketIds), std::end(socketIds), id) != std::end(socketIds);
        EXPECT_EQ(http->castInterface(id) != nullptr, httpHas) << id;
        EXPECT_EQ(socket->castInterface(id) != nullptr, socketHas) << id;
    }
    // Every interface word leads back to its object.
    EXPECT_EQ(tolv::objectOf(tolv::asInterface<javax_microedition_io_HttpConnection>(http)), http);
    EXPECT_EQ(tolv::objectOf(tolv::asInterface<javax_microedition_io_OutputConnection>(socket)), socket);
    auto* content = tolv::asInterface<javax_microedition_io_SocketConnection>(socket);
    // The port comes from the URL's ":1".
    EXPECT_EQ(content->getPort(), 1);
}

TEST_F(NetTest, CollectorKeepsTheConnectionsStrings)
{
    // Both classes have their own record with every reference field.
    ASSERT_NE(StaticClass::classById(HttpConnectionImpl::kClassId), nullptr);
    // refCount is the number of reference fields the class record gives the collector: 7 for HTTP,
    // 6 for socket.
    EXPECT_EQ(StaticClass::classById(HttpConnectionImpl::kClassId)->refCount(), 7);
    EXPECT_EQ(StaticClass::classById(SocketConnectionImpl::kClassId)->refCount(), 6);

    auto* http = HttpConnectionImpl::create(text(u"http://127.0.0.1:1/some/path?with=query"), 3, false);
    auto* socket = SocketConnectionImpl::create(text(u"socket://127.0.0.1:1"), 3, false);
    ASSERT_NE(http, nullptr);
    ASSERT_NE(socket, nullptr);
    // Three rounds of 2000 throwaway strings, each followed by a forced collection. Any string a
    // connection holds that the collector does not see could be reclaimed before the reads below.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2000; ++j)
            text(u"garbage that fills the heap between collections");
        objects().gc(ObjectManager::kFlagForce);
    }
    EXPECT_EQ(textOf(http->getURL()), u"http://127.0.0.1:1/some/path?with=query");
    EXPECT_EQ(textOf(http->getHost()), u"127.0.0.1");
    EXPECT_EQ(textOf(http->getFile()), u"/some/path");
    EXPECT_EQ(textOf(http->getQuery()), u"?with=query");
    EXPECT_EQ(textOf(http->getRequestMethod()), u"GET");
    // isRegistered shows the held strings are still live objects after the collections, not merely
    // readable memory.
    EXPECT_TRUE(objects().isRegistered(http->getHost()));
    EXPECT_TRUE(objects().isRegistered(socket->host));
    EXPECT_EQ(textOf(socket->host), u"127.0.0.1");
}
