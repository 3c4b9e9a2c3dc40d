/*
 * Checks a socket client over loopback. It covers connecting by dotted address or by a name from a
 * test resolver, the error notices it raises, sending to a peer that has gone, receive time-outs
 * and line reading. Line reading is run both on a real socket and on a subclass whose Receive
 * hands out scripted bytes. Closing that forgets the descriptor and the bind, listen and accept
 * path on the server side are checked too. Every fixture test runs with 1-second timeouts and a
 * capture that gathers each notice as "caption|text".
 */
#include "tests/net/LoopbackServer.h"

#include "wince/NetworkReport.h"
#include "wince/NetworkSettings.h"
#include "wince/WinSocketClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace net_test;
using wince::WinSocketClient;

namespace {

// One second keeps failing connects and receives short.
wince::NetworkSettings socketSettings()
{
    wince::NetworkSettings settings;
    settings.connectTimeoutMs = 1000;
    settings.transferTimeoutMs = 1000;
    return settings;
}

// Collects the error notices for the lifetime of a scope.
class ReportCapture {
public:
    ReportCapture()
    {
        // Installed globally, so notices from any client reach this capture until the destructor
        // clears the reporter. The lambda captures this, so the capture must not outlive that
        // reset.
        wince::setNetworkReporter([this](const std::string& caption, const std::string& text) {
            // Locked because notices can be raised on another thread, such as a peer thread, while
            // the test reads them.
            std::lock_guard lock(m_mutex);
            m_lines.push_back(caption + "|" + text);
        });
    }
    ~ReportCapture() { wince::setNetworkReporter(nullptr); }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A loopback port that nothing listens on.
uint16_t closedPort()
{
    // Binding to port 0 with no address port set lets the kernel pick a free loopback port; it is
    // read back and the socket closed, so nothing listens there afterwards.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}

class SocketClient : public ::testing::Test {
protected:
    wince::ScopedNetworkSettings m_settings { socketSettings() };
    // Declared after the settings, so notices are captured for the whole test body.
    ReportCapture m_reports;
};

TEST_F(SocketClient, ConnectsByDottedAddressAndByResolvedName)
{
    LoopbackResolver resolver({ "echo.test" });
    // Two connections, one per host form.
    LoopbackServer server([](int fd) { writeAll(fd, "hi"); }, 2);
    for (const char* host : { "127.0.0.1", "echo.test" }) {
        WinSocketClient client;
        ASSERT_TRUE(client.Create());
        ASSERT_TRUE(client.Connect(host, server.port())) << host;
        char buffer[8] = {};
        EXPECT_EQ(client.Receive(buffer, 8, 0), 2) << host;
        EXPECT_EQ(std::string(buffer), "hi");
    }
    // The dotted address never needed the resolver.
    EXPECT_EQ(resolver.asked(), (std::vector<std::string> { "127.0.0.1", "echo.test" }));
    EXPECT_TRUE(m_reports.lines().empty());
}

TEST_F(SocketClient, ConnectFailuresAreReported)
{
    LoopbackResolver resolver({});
    struct Case {
        const char* host;
        int32_t port;
        const char* notice;
    };
    const uint16_t closed = closedPort();
    // An unknown name and a port above 65535 fail before connecting; the closed port fails at the
    // connect, with the error given in hex then decimal (6F is 111).
    const Case cases[] = {
        { "unknown.test", 80, "WinSocketClient::Connect-> Invalid address|" },
        { "127.0.0.1", 70000, "WinSocketClient::Connect-> Invalid address|" },
        { "127.0.0.1", closed, "WinSocketClient::Connect|Unable to connect: 6F / 111" },
    };
    for (const Case& c : cases) {
        WinSocketClient client;
        ASSERT_TRUE(client.Create());
        EXPECT_FALSE(client.Connect(c.host, c.port)) << c.host;
        ASSERT_FALSE(m_reports.lines().empty());
        EXPECT_EQ(m_reports.lines().back(), c.notice);
        char byte;
        // A failed connect leaves no connection to receive on.
        EXPECT_EQ(client.Receive(&byte, 1, 0), -1) << "an unconnected socket receives nothing";
    }
    WinSocketClient quiet;
    // With notices turned off, the same failure adds no line to the capture.
    quiet.setShowErrors(false);
    size_t before = m_reports.lines().size();
    EXPECT_FALSE(quiet.Connect("unknown.test", 80));
    EXPECT_EQ(m_reports.lines().size(), before);
}

TEST_F(SocketClient, SendsEverythingAndSurvivesAClosedPeer)
{
    std::string received;
    LoopbackServer server([&](int fd) { received = readBytes(fd, 5); });
    WinSocketClient client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    EXPECT_EQ(client.SendText("hello"), 5);
    ASSERT_TRUE(server.waitDone());
    EXPECT_EQ(received, "hello");
    // The peer is gone: sending fails with an error instead of a SIGPIPE ending the process.
    std::string block(64 * 1024, 'x');
    int32_t result = 0;
    // Up to 64 blocks of 64 KiB, enough to fill the socket buffers and meet the error once the
    // peer has closed.
    for (int i = 0; i < 64 && result != -1; ++i)
        result = client.Send(block.data(), static_cast<int32_t>(block.size()), 0);
    EXPECT_EQ(result, -1);
    char byte;
    // Zero (peer closed) or -1 (error) are both accepted.
    EXPECT_LE(client.Receive(&byte, 1, 0), 0);
}

TEST_F(SocketClient, ReceiveWaitsOnlyAsLongAsTheTimeOut)
{
    wince::NetworkSettings settings = socketSettings();
    settings.transferTimeoutMs = 200;
    wince::ScopedNetworkSettings quick(settings);
    LoopbackServer server([](int fd) { readBytes(fd, 1); });
    WinSocketClient client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    char byte;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Receive(&byte, 1, 0), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // The failure reason is kept as the platform's time-out code.
    EXPECT_EQ(client.lastError(), static_cast<wince::DWORD>(ETIMEDOUT));
}

TEST_F(SocketClient, ReceiveLineStoresTheLineWithoutItsEnd)
{
    std::string echoed;
    LoopbackServer server([&](int fd) {
        writeAll(fd, "ab\r\nlonger line\n");
        echoed = readBytes(fd, 4);
    });
    WinSocketClient client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    char line[8];
    // The true argument echoes every received byte back, line end included, which the server reads
    // below.
    EXPECT_EQ(client.ReceiveLine(line, 7, true), 2);
    EXPECT_EQ(std::string(line), "ab");
    // With a maximum of 4, "long" is stored and terminated, and the rest of the line stays unread.
    EXPECT_EQ(client.ReceiveLine(line, 4, false), 4) << "stops when max bytes are stored";
    EXPECT_EQ(std::string(line), "long");
    ASSERT_TRUE(server.waitDone());
    EXPECT_EQ(echoed, "ab\r\n") << "echo sends back every received byte";
}

namespace {

// A client whose receives hand out `bytes` one call at a time and then give `end` (0: the peer
// closed, -1: a failure or time-out).
class ScriptedReceiveClient final : public WinSocketClient {
public:
    ScriptedReceiveClient(std::string bytes, int32_t end)
        : m_bytes(std::move(bytes))
        , m_end(end)
    {
    }
    // Overrides the virtual Receive, so ReceiveLine in the base class reads through this one byte
    // per call.
    int32_t Receive(void* buf, int32_t len, int32_t) override
    {
        if (m_next >= m_bytes.size() || len < 1)
            return m_end;
        static_cast<char*>(buf)[0] = m_bytes[m_next++];
        return 1;
    }

private:
    std::string m_bytes;
    size_t m_next = 0;
    int32_t m_end;
};

}

TEST(SocketClientLines, HowALineEndsDecidesWhatReceiveLineGives)
{
    struct Case {
        const char* bytes;
        int32_t end;
        int32_t result;
        const char* line; // null: the buffer is not read
    };
    const Case cases[] = {
        { "ab\r\n", -1, 2, "ab" },
        // An empty line: nothing stored, the last receive result (the line feed's 1).
        { "\r\n", -1, 1, nullptr },
        // A failure part-way through a line is a failure, not a shorter line.
        { "ab", -1, -1, nullptr },
        { "", -1, -1, nullptr },
        // The peer closing after part of a line hands that part over as the last line.
        { "ab", 0, 2, "ab" },
        { "", 0, 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " then " + std::to_string(c.end));
        ScriptedReceiveClient client(c.bytes, c.end);
        char line[8];
        // Seven is the most bytes stored; the 8-byte buffer leaves room for the terminator.
        EXPECT_EQ(client.ReceiveLine(line, 7, false), c.result);
        if (c.line) {
            EXPECT_EQ(std::string(line), c.line);
        }
    }
}

TEST_F(SocketClient, CloseForgetsTheDescriptor)
{
    WinSocketClient client;
    ASSERT_TRUE(client.Create());
    EXPECT_TRUE(client.Close());
    // The freed number is likely to be reused at once; a second close must not reach it.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A second close reports failure instead of closing the number again; the pipe ends checked
    // below stay open.
    EXPECT_FALSE(client.Close());
    EXPECT_NE(fcntl(pipeEnds[0], F_GETFD), -1);
    EXPECT_NE(fcntl(pipeEnds[1], F_GETFD), -1);
    // After closing, sending fails.
    EXPECT_EQ(client.Send("x", 1, 0), -1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST_F(SocketClient, ServerSideAcceptsOneConnection)
{
    WinSocketClient listener;
    ASSERT_TRUE(listener.Create());
    // A free port: the kernel picks one for a probe socket on loopback.
    uint16_t port = closedPort();
    ASSERT_TRUE(listener.Bind(port));
    ASSERT_TRUE(listener.Listen(1));
    // Accept needs somewhere to put the connection: a null target is refused.
    EXPECT_FALSE(listener.Accept(nullptr));
    // Connects from another thread, since Accept below blocks the test thread until a connection
    // arrives.
    std::thread peer([port] {
        WinSocketClient client;
        client.Create();
        if (client.Connect("127.0.0.1", port))
            client.SendText("ping");
    });
    WinSocketClient accepted;
    EXPECT_TRUE(listener.Accept(&accepted));
    char buffer[8] = {};
    // MSG_WAITALL waits for all 4 bytes even if they arrive in parts.
    EXPECT_EQ(accepted.Receive(buffer, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(buffer), "ping");
    // The peer thread is joined before the sockets leave scope.
    peer.join();
}
