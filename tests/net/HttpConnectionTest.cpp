#include "tests/net/NetFixture.h"

#include "classlib/io/Connector.h"
#include "classlib/io/InputStream.h"
#include "net/HttpConnectionImpl.h"
#include "net/WaitAnimation.h"
#include "wince/HeadlessBackend.h"
#include "wince/ScreenOverlay.h"
#include "wince/Utf16.h"

#include <dirent.h>
#include <pthread.h>
#include <system_error>

using namespace net_test;
using wince::toUtf8;

namespace {

// Answers each request with `response` and keeps the request heads.
class HttpServer {
public:
    explicit HttpServer(std::string response, int connections = 1)
        : m_response(std::move(response))
        , m_server(
              [this](int fd) {
                  std::string head = readHead(fd);
                  {
                      std::lock_guard lock(m_mutex);
                      m_requests.push_back(head);
                  }
                  writeAll(fd, m_response);
              },
              connections)
    {
    }
    uint16_t port() const { return m_server.port(); }
    int accepted() const { return m_server.accepted(); }
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::u16string url(const std::string& rest) const { return u16("http://127.0.0.1:" + std::to_string(port()) + rest); }

private:
    std::string m_response;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    LoopbackServer m_server;
};

// The process's sockets whose peer is 127.0.0.1:port: the client ends of connections to a
// loopback server on that port (the server's own ends have the client's port as their peer).
int socketsConnectedTo(uint16_t port)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == dirfd(dir))
            continue;
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && ntohs(peer.sin_port) == port)
            ++count;
    }
    closedir(dir);
    return count;
}

// Waits (at most 2 s) for the peer to end the connection: true when it did.
bool waitForPeerClose(int fd)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd entry { fd, POLLIN, 0 };
        if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
            return false;
        char byte;
        ssize_t n = recv(fd, &byte, 1, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
    }
}

std::string readAll(java_io_InputStream* in)
{
    std::string out;
    for (int32_t b = in->read(); b >= 0; b = in->read())
        out.push_back(static_cast<char>(b));
    return out;
}

}

class HttpConnection : public NetTest {
protected:
    // The wait animation's frames then move only when a test advances the clock.
    void SetUp() override
    {
        NetTest::SetUp();
        m_clock.setAutoAdvance(false);
    }
    void TearDown() override
    {
        m_clock.setAutoAdvance(true);
        NetTest::TearDown();
    }

    HttpConnectionImpl* open(const std::u16string& url)
    {
        Object* connection = javax_microedition_io_Connector::open(text(url));
        EXPECT_NE(connection, nullptr);
        return static_cast<HttpConnectionImpl*>(connection);
    }
};

TEST_F(HttpConnection, SendsLazilyOnceAndReadsTheResponse)
{
    HttpServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello", 3);
    HttpConnectionImpl* connection = open(server.url("/a/b?x=1"));
    EXPECT_EQ(textOf(connection->getFile()), u"/a/b");
    EXPECT_EQ(textOf(connection->getQuery()), u"?x=1");
    EXPECT_EQ(connection->getPort(), server.port());
    EXPECT_EQ(textOf(connection->getProtocol()), u"http");
    // Another request in between: the connection's own comes after it, when it is needed.
    HttpConnectionImpl* marker = open(server.url("/marker"));
    EXPECT_EQ(marker->getResponseCode(), 200);

    EXPECT_EQ(connection->getResponseCode(), 200);
    EXPECT_EQ(textOf(connection->getResponseMessage()), u"OK");
    EXPECT_EQ(textOf(connection->getType()), u"text/plain");
    EXPECT_EQ(textOf(connection->getHeaderField(text(u"CONTENT-LENGTH"))), u"5");
    EXPECT_EQ(connection->getLength(), 5);
    java_io_InputStream* in = connection->openInputStream();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(in), "hello");
    ASSERT_EQ(server.requests().size(), 2u) << "sent once";
    EXPECT_TRUE(server.requests()[0].starts_with("GET /marker HTTP/1.0\r\n"));
    EXPECT_TRUE(server.requests()[1].starts_with("GET /a/b?x=1 HTTP/1.0\r\n"));

    // A new request property makes the next accessor send again, with the header.
    connection->setRequestProperty(text(u"X-Token"), text(u"t1"));
    EXPECT_EQ(connection->getResponseCode(), 200);
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_NE(server.requests()[2].find("\r\nX-Token: t1\r\n"), std::string::npos);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(HttpConnection, ResponsesThatGiveNoStream)
{
    struct Case {
        const char* response;
        int32_t code;
    };
    const Case cases[] = {
        { "HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", 404 },
        { "HTTP/1.0 200 OK\r\n\r\n", 200 },
        { "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nshort", -1 },
    };
    for (const Case& c : cases) {
        HttpServer server(c.response);
        HttpConnectionImpl* connection = open(server.url("/"));
        EXPECT_EQ(connection->openInputStream(), nullptr) << c.response;
        EXPECT_EQ(takePending(), tolv::exc::IOException) << c.response;
        EXPECT_EQ(connection->getResponseCode(), c.code) << c.response;
        EXPECT_EQ(takePending(), 0);
    }
}

TEST_F(HttpConnection, AbsentHeadersRaise)
{
    HttpServer server("HTTP/1.0 200 OK\r\nX-Empty:\r\n\r\nbody");
    HttpConnectionImpl* connection = open(server.url("/"));
    EXPECT_EQ(connection->getType(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException) << "no Content-Type";
    EXPECT_EQ(connection->getHeaderField(text(u"X-Missing")), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_EQ(textOf(connection->getHeaderField(text(u"x-empty"))), u"");
    EXPECT_EQ(connection->getHeaderField(1), nullptr);
    EXPECT_EQ(connection->getHeaderFieldKey(1), nullptr);
    EXPECT_EQ(connection->getHeaderFieldInt(text(u"X-Empty"), 9), 0);
    EXPECT_EQ(connection->getEncoding(), nullptr);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(HttpConnection, StatusTextMustFitItsBufferAndHeaderValuesAreCut)
{
    struct Case {
        size_t statusChars, valueChars;
        bool statusRaises;
        size_t valueExpected;
    };
    const Case cases[] = {
        { 1024, 8192, false, 8192 },
        { 1025, 8193, true, 8192 },
        { 3000, 20000, true, 8192 },
        { 2, 5, false, 5 },
    };
    for (const Case& c : cases) {
        const std::string status(c.statusChars, 's');
        const std::string value(c.valueChars, 'v');
        HttpServer server("HTTP/1.0 200 " + status + "\r\nX-Long: " + value + "\r\n\r\n");
        HttpConnectionImpl* connection = open(server.url("/"));
        // Lengths first, so a failure does not print thousands of letters.
        String* message = connection->getResponseMessage();
        EXPECT_EQ(takePending(), c.statusRaises ? tolv::exc::IOException : 0) << c.statusChars;
        EXPECT_EQ(message ? textOf(message).size() : 0, c.statusRaises ? 0 : c.statusChars) << c.statusChars;
        const std::u16string field = textOf(connection->getHeaderField(text(u"x-long")));
        EXPECT_EQ(field.size(), c.valueExpected) << c.valueChars;
        EXPECT_EQ(field, std::u16string(field.size(), u'v'));
        EXPECT_EQ(takePending(), 0);
    }
}

TEST_F(HttpConnection, OnlyTheWholeMethodGetSends)
{
    struct Case {
        const char16_t* method;
        bool sends;
    };
    const Case cases[] = {
        { u"", false }, { u"G", false }, { u"GE", false }, { u"GETS", false }, { u"GET ", false },
        { u" GET", false }, { u"get", true }, { u"gEt", true }, { u"GET", true },
    };
    HttpServer server("HTTP/1.0 200 OK\r\n\r\nbody", 3);
    size_t sent = 0;
    for (const Case& c : cases) {
        HttpConnectionImpl* connection = open(server.url("/m"));
        tolv::LogCapture log;
        connection->setRequestMethod(text(c.method));
        EXPECT_EQ(log.contains("only GET requests are sent"), !c.sends) << textOf(connection->getRequestMethod()).size();
        EXPECT_EQ(connection->getResponseCode(), c.sends ? 200 : -1) << "method of length " << textOf(connection->getRequestMethod()).size();
        sent += c.sends ? 1 : 0;
        EXPECT_EQ(server.requests().size(), sent);
    }
    EXPECT_EQ(takePending(), 0);
}

TEST_F(HttpConnection, EveryAddressIsSentWithWhatTheRequestLineCannotCarryEscaped)
{
    LoopbackResolver resolver({ "my_host", "\xC5\xA1.test" });
    struct Case {
        const char16_t* url; // "{P}" stands for the server's port
        const char* requestLine;
    };
    const Case cases[] = {
        { u"http://127.0.0.1:{P}/page#top", "GET /page%23top HTTP/1.0" },
        { u"http://127.0.0.1:{P}/p?a=1?b=2#f", "GET /p?a=1?b=2%23f HTTP/1.0" },
        { u"http://127.0.0.1:{P}/a b?q=x y", "GET /a%20b?q=x%20y HTTP/1.0" },
        { u"http://127.0.0.1:{P}/\u00e9t\u00e9?\u0161=1", "GET /%C3%A9t%C3%A9?%C5%A1=1 HTTP/1.0" },
        { u"http://127.0.0.1:{P}/a\r\nX-Evil: 1", "GET /a%0D%0AX-Evil:%201 HTTP/1.0" },
        // Everything else goes as it stands: dot segments, escapes, characters URLs frown on.
        { u"http://127.0.0.1:{P}/a/../b/./c", "GET /a/../b/./c HTTP/1.0" },
        { u"http://127.0.0.1:{P}/%41%zz|{}\\^", "GET /%41%zz|{}\\^ HTTP/1.0" },
        // The port is the leading digits; nothing after it stops the request.
        { u"http://127.0.0.1:{P}x/tail", "GET /tail HTTP/1.0" },
        { u"http://127.0.0.1:{P}?x", "GET / HTTP/1.0" },
        // Any scheme the opener hands over is served as HTTP; names go to the resolver.
        { u"httpx://127.0.0.1:{P}/s", "GET /s HTTP/1.0" },
        { u"http://my_host:{P}/n", "GET /n HTTP/1.0" },
        { u"http://\u0161.test:{P}/i", "GET /i HTTP/1.0" },
    };
    std::vector<std::string> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requestLine);
        const std::u16string written = c.url;
        const size_t hostStart = written.find(u"://") + 3;
        asked.push_back(toUtf8(written.substr(hostStart, written.find(u":{P}") - hostStart)));
        HttpServer server("HTTP/1.0 200 OK\r\n\r\nbody");
        const std::string port = std::to_string(server.port());
        std::u16string url = c.url;
        url.replace(url.find(u"{P}"), 3, u16(port));
        HttpConnectionImpl* connection = open(url);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->getResponseCode(), 200);
        const std::vector<std::string> requests = server.requests();
        if (requests.size() != 1) {
            ADD_FAILURE() << "no request";
            continue;
        }
        EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), c.requestLine);
        EXPECT_EQ(requests[0].find("\nX-Evil"), std::string::npos);
        const std::string host = toUtf8(connection->getHost()->toU16String());
        EXPECT_NE(requests[0].find("\r\nHost: " + (host == "\xC5\xA1.test" ? "xn--pga.test" : host) + ":" + port + "\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(resolver.asked(), asked);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(HttpConnection, OtherMethodsSendNothingAndSayWhy)
{
    HttpServer server("HTTP/1.0 200 OK\r\n\r\nbody");
    HttpConnectionImpl* connection = open(server.url("/form"));
    {
        tolv::LogCapture log;
        connection->setRequestMethod(text(u"POST"));
        EXPECT_TRUE(log.contains("only GET requests are sent"));
    }
    EXPECT_EQ(textOf(connection->getRequestMethod()), u"POST");
    // Nothing is sent: no response, so the code is -1 and nothing is raised for it.
    EXPECT_EQ(connection->getResponseCode(), -1);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(connection->getLength(), 0);
    EXPECT_EQ(takePending(), 0);
    // The accessors that need a response raise as they do for a failed request.
    EXPECT_EQ(connection->openInputStream(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_EQ(connection->getResponseMessage(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_EQ(connection->getType(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    EXPECT_TRUE(server.requests().empty());
    // No body can be written: no output stream, and a data stream is refused outright.
    EXPECT_EQ(connection->openOutputStream(), nullptr);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(connection->openDataOutputStream(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);

    // Back to GET (in any case), the request goes out: the first the server sees.
    connection->setRequestMethod(text(u"get"));
    EXPECT_EQ(connection->getResponseCode(), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /form HTTP/1.0\r\n"));

    // A method set after a response forgets it.
    connection->setRequestMethod(text(u"HEAD"));
    EXPECT_EQ(connection->getResponseCode(), -1);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpConnection, InjectedHeaderStopsTheRequest)
{
    HttpServer server("HTTP/1.0 200 OK\r\n\r\nbody");
    HttpConnectionImpl* connection = open(server.url("/refused"));
    connection->setRequestProperty(text(u"X-Note"), text(u"a\r\nX-Evil: 1"));
    tolv::LogCapture log;
    EXPECT_EQ(connection->getResponseCode(), -1);
    EXPECT_TRUE(log.contains("request header refused: X-Note"));
    // The first request the server sees is a later, valid one.
    EXPECT_EQ(open(server.url("/valid"))->getResponseCode(), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /valid HTTP/1.0\r\n"));
}

TEST_F(HttpConnection, FailedSetUpShowsWhenUsed)
{
    tolv::LogCapture log;
    HttpConnectionImpl* connection = open(u"http://user@127.0.0.1:1/");
    EXPECT_TRUE(log.contains("HttpConnection: bad host name"));
    EXPECT_EQ(connection->getResponseCode(), -1);
    EXPECT_EQ(connection->openInputStream(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    // https keeps its scheme for the transfer, though the protocol reads "http".
    HttpConnectionImpl* secure = open(u"https://127.0.0.1:1/");
    EXPECT_EQ(textOf(secure->getProtocol()), u"http");
    EXPECT_EQ(textOf(secure->getURL()), u"https://127.0.0.1:1/");
}

TEST_F(HttpConnection, ReleasedWithoutCloseLeavesNoSocketOpen)
{
    // A chunked HTTP/1.1 reply ends at its last chunk and leaves the connection fit for another
    // request, so the client keeps it (a reply with a length is cut off at its end, which ends
    // the connection at once); the server waits for the client to end it.
    std::atomic<bool> closedByClient { false };
    LoopbackServer server([&](int fd) {
        readHead(fd);
        writeAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        closedByClient = waitForPeerClose(fd);
    });
    // Used and dropped on a thread of its own, and hidden from the stack scan, so nothing but
    // the collector's release can end it.
    uintptr_t hiddenConnection = 0;
    std::thread user([&] {
        m_runtime->threads().attachCurrentThread();
        HttpConnectionImpl* connection = open(u16("http://127.0.0.1:" + std::to_string(server.port()) + "/"));
        EXPECT_EQ(connection->getResponseCode(), 200);
        hiddenConnection = ~reinterpret_cast<uintptr_t>(static_cast<Object*>(connection));
        m_runtime->threads().detachCurrentThread();
    });
    m_runtime->threads().safeRegion([&] { user.join(); });
    ASSERT_EQ(socketsConnectedTo(server.port()), 1) << "the client keeps the connection after the reply";

    objects().gc(ObjectManager::kFlagForce);
    ASSERT_FALSE(objects().isRegistered(reinterpret_cast<Object*>(~hiddenConnection))) << "the connection was released";
    ASSERT_TRUE(server.waitDone());
    EXPECT_TRUE(closedByClient) << "the server saw the connection end";
    EXPECT_EQ(socketsConnectedTo(server.port()), 0);
    EXPECT_EQ(takePending(), 0);
}

namespace {

// Stands in for the main thread: owns a headless back-end and serves it until told to stop,
// noting which frames of the animation it showed.
class MainThread {
public:
    MainThread()
    {
        m_thread = std::thread([this] { run(); });
    }
    ~MainThread()
    {
        m_stop = true;
        m_thread.join();
    }

    // Waits (at most 2 s) until the shown screen has the dots of `frame`.
    bool waitForFrame(int frame)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_seen[frame].load())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int dotsAfterStop() const { return m_dotsAfterStop.load(); }
    int servicesAfterStop() const { return m_servicesAfterStop.load(); }
    void markStopped() { m_stopped = true; }

private:
    // Which frame's dots the screen shows: -1 for none.
    static int frameShown(const std::vector<uint16_t>& screen, int width)
    {
        auto pixel = [&](int cell) {
            int x = WaitAnimation::kX + cell * WaitAnimation::kCellWidth + 3;
            int y = WaitAnimation::kY + 11;
            return screen[static_cast<size_t>(y) * width + x];
        };
        for (int frame = WaitAnimation::kFrameCount - 1; frame >= 0; --frame) {
            std::u16string_view text = WaitAnimation::frameText(frame);
            bool match = true;
            for (size_t cell = 0; cell < text.size() && match; ++cell) {
                uint16_t expected = text[cell] == u'.' ? WaitAnimation::frameColour(frame) : 0x1234;
                match = pixel(static_cast<int>(cell)) == expected;
            }
            if (match)
                return frame;
        }
        return -1;
    }

    void run()
    {
        wince::HeadlessBackend backend;
        std::vector<uint16_t> frame(480 * 640, 0x1234);
        backend.present(frame.data(), 480, 640, 480 * 2);
        while (!m_stop) {
            bool stopped = m_stopped.load();
            backend.service();
            int shown = frameShown(backend.shownScreen(), 480);
            if (shown >= 0)
                m_seen[shown] = true;
            if (stopped) {
                ++m_servicesAfterStop;
                if (shown >= 0)
                    ++m_dotsAfterStop;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_stopped { false };
    std::atomic<bool> m_seen[WaitAnimation::kFrameCount] {};
    std::atomic<int> m_dotsAfterStop { 0 };
    std::atomic<int> m_servicesAfterStop { 0 };
};

}

TEST_F(HttpConnection, WaitAnimationRunsWhileTheRequestWaits)
{
    MainThread main;
    std::atomic<bool> frameOneSeen { false };
    LoopbackServer server([&](int fd) {
        readHead(fd);
        // The first frame is up; 300 ms of the clock later the second one is.
        if (main.waitForFrame(0)) {
            m_clock.advance(WaitAnimation::kFrameMs);
            frameOneSeen = main.waitForFrame(1);
        }
        writeAll(fd, "HTTP/1.0 200 OK\r\n\r\ndone");
    });
    HttpConnectionImpl* connection = open(u16("http://127.0.0.1:" + std::to_string(server.port()) + "/"));
    EXPECT_EQ(connection->getResponseCode(), 200);
    main.markStopped();
    EXPECT_TRUE(frameOneSeen);
    EXPECT_FALSE(wince::screenOverlay().active());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (main.servicesAfterStop() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(main.servicesAfterStop(), 5);
    EXPECT_EQ(main.dotsAfterStop(), 0) << "nothing of the animation shows after the request returned";
}

namespace {

// While it lives the host refuses every new thread: the process's default thread stack is made
// larger than any address space, so creating a thread fails as it does when none are left.
class HostRefusesThreads {
public:
    HostRefusesThreads()
    {
        pthread_getattr_default_np(&m_previous);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 60);
        m_refusing = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~HostRefusesThreads()
    {
        pthread_setattr_default_np(&m_previous);
        pthread_attr_destroy(&m_previous);
    }
    HostRefusesThreads(const HostRefusesThreads&) = delete;
    HostRefusesThreads& operator=(const HostRefusesThreads&) = delete;
    bool refusing() const { return m_refusing; }

private:
    pthread_attr_t m_previous;
    bool m_refusing = false;
};

}

TEST(WaitAnimationStart, WithoutAThreadThereIsNoAnimationAndNothingThrown)
{
    {
        // The refusal itself is checked, so the test cannot pass by a thread that started.
        HostRefusesThreads refuse;
        ASSERT_TRUE(refuse.refusing());
        EXPECT_THROW(std::thread([] { }).join(), std::system_error);
    }
    WaitAnimation animation;
    {
        HostRefusesThreads refuse;
        EXPECT_NO_THROW(animation.start());
    }
    EXPECT_FALSE(wince::screenOverlay().active()) << "no frame is shown";
    EXPECT_NO_THROW(animation.stop());
    // With threads again, the next start animates.
    animation.start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!wince::screenOverlay().active() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(wince::screenOverlay().active());
    animation.stop();
    EXPECT_FALSE(wince::screenOverlay().active());
}

TEST(WaitAnimationFrames, FiveFramesOfTwentyOneCharacters)
{
    const char16_t* expected[] = {
        u"    . . . . . . .    ", u"          .          ", u"        . . .        ",
        u"      . . . . .      ", u"    . . . . . . .    ",
    };
    for (int frame = 0; frame < WaitAnimation::kFrameCount; ++frame) {
        EXPECT_EQ(WaitAnimation::frameText(frame), expected[frame]);
        EXPECT_EQ(WaitAnimation::frameText(frame).size(), 21u);
        EXPECT_EQ(WaitAnimation::frameColour(frame), frame == 0 ? 0xFFFF : 0xF800);
    }
    // Dots near the edge are clipped, not written outside the screen.
    std::vector<uint16_t> pixels(16 * 16, 0);
    WaitAnimation::paintText(pixels.data(), 16, 16, 16, u"...", 10, 2, 0xF800);
    int painted = static_cast<int>(std::count(pixels.begin(), pixels.end(), 0xF800));
    EXPECT_EQ(painted, 4) << "one whole dot at x 13..14; the others fall outside";
}
