#include "tests/net/NetFixture.h"

#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/InputStream.h"
#include "classlib/io/OutputStream.h"
#include "net/SocketConnectionImpl.h"
#include "net/SocketStreams.h"
#include "wince/HeadlessBackend.h"
#include "wince/User.h"
#include "wince/WinSocketClient.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace net_test;

namespace {

// Each char becomes an int8_t, so bytes above 0x7F are stored as negative values.
ByteArray* bytes(std::string_view values)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(values[i]));
    return array;
}

// Reads back only the first n elements, so n must not exceed the array's count.
std::string stringOf(ByteArray* array, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>(array->get(i)));
    return out;
}

}

class SocketConnection : public NetTest {
protected:
    // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a null result is reported and still returned.
    SocketConnectionImpl* open(uint16_t port, const std::string& host = "127.0.0.1")
    {
        Object* connection = net::openConnection(text(u16("socket://" + host + ":" + std::to_string(port))), 3, false);
        EXPECT_NE(connection, nullptr);
        return static_cast<SocketConnectionImpl*>(connection);
    }
};

TEST_F(SocketConnection, ReadServesEveryReceivedByte)
{
    // Atomic because the test thread sets it while the server thread polls it.
    std::atomic<bool> firstChunkTaken { false };
    LoopbackServer server([&](int fd) {
        writeAll(fd, "abcdefgh");
        // The second part goes out once the first chunk was taken.
        for (int i = 0; i < 2000 && !firstChunkTaken; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writeAll(fd, "ijkl");
    });
    SocketConnectionImpl* connection = open(server.port());
    java_io_InputStream* in = connection->openInputStream();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->read(), 'a') << "read() takes one byte of the chunk";
    firstChunkTaken = true;
    ByteArray* buffer = ByteArray::create(16);
    EXPECT_EQ(in->read(buffer, 0, 3), 3) << "the rest of the chunk is still there";
    EXPECT_EQ(stringOf(buffer, 3), "bcd");
    EXPECT_EQ(in->read(), 'e');
    // Only the 3 buffered bytes come back although 16 were asked for: a bulk read hands over what
    // the current chunk holds.
    EXPECT_EQ(in->read(buffer, 0, 16), 3);
    EXPECT_EQ(stringOf(buffer, 3), "fgh");
    // An empty buffer makes a bulk read receive instead of reporting the end.
    EXPECT_EQ(in->read(buffer, 0, 16), 4);
    EXPECT_EQ(stringOf(buffer, 4), "ijkl");
    // The peer has closed.
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->read(buffer, 0, 16), -1);
    EXPECT_EQ(takePending(), 0);
}

namespace {

// A client whose peer has `waiting` bytes ready (byte i is i mod 251): each receive takes as
// many as it is allowed, and the lengths asked for are noted.
class WaitingBytesClient final : public wince::WinSocketClient {
public:
    explicit WaitingBytesClient(int32_t waiting)
        : m_waiting(waiting)
    {
    }
    // Fills up to len bytes with the pattern and returns 0 once all `waiting` bytes are taken; the
    // third argument is ignored. With 1,500,000 waiting and 1,048,576 asked, it returns 1,048,576.
    int32_t Receive(void* buf, int32_t len, int32_t) override
    {
        m_asked.push_back(len);
        const int32_t n = std::min(len, m_waiting - m_taken);
        auto* out = static_cast<uint8_t*>(buf);
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>((m_taken + i) % 251);
        m_taken += n;
        return n;
    }
    const std::vector<int32_t>& asked() const { return m_asked; }

private:
    int32_t m_waiting;
    int32_t m_taken = 0;
    std::vector<int32_t> m_asked;
};

}

TEST_F(SocketConnection, OneReceiveTakesUpToAMebibyte)
{
    // 1,500,000 bytes waiting: a chunk of 1,048,576, then the 451,424 left.
    auto client = std::make_shared<WaitingBytesClient>(1500000);
    java_io_InputStream* in = SocketInputStream::create(client);
    ASSERT_NE(in, nullptr);
    // Byte 0 of the pattern is 0 % 251 = 0.
    EXPECT_EQ(in->read(), 0);
    EXPECT_EQ(client->asked(), std::vector<int32_t> { 1048576 });
    EXPECT_EQ(in->available(), 1048575);
    EXPECT_EQ(in->skip(1048574), 1048574);
    // After the read and the skip, 1,048,575 bytes of the first chunk are used: the last is
    // 1,048,575 % 251 = 148, and the next chunk starts with 149.
    EXPECT_EQ(in->read(), 1048575 % 251) << "the chunk's last byte";
    EXPECT_EQ(in->read(), 1048576 % 251) << "the next chunk's first byte";
    EXPECT_EQ(client->asked(), (std::vector<int32_t> { 1048576, 1048576 }));
    // The second chunk holds 1,500,000 − 1,048,576 = 451,424 bytes, one of which was just read.
    EXPECT_EQ(in->available(), 451423);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(SocketConnection, DataStreamsRoundTrip)
{
    // Six bytes are echoed back: four for the int and two for the short.
    LoopbackServer server([](int fd) { writeAll(fd, readBytes(fd, 6)); });
    SocketConnectionImpl* connection = open(server.port());
    java_io_DataOutputStream* out = connection->openDataOutputStream();
    java_io_DataInputStream* in = connection->openDataInputStream();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    // writeInt and writeShort go through write(int), byte by byte.
    out->writeInt(0x01020304);
    out->writeShort(0x0506);
    EXPECT_EQ(in->readInt(), 0x01020304);
    EXPECT_EQ(in->readShort(), 0x0506);
    EXPECT_EQ(takePending(), 0);
}

// From "0123456789": (0,3) gives "012", (5,2) gives "56", then 'x', then "yz!", and (8,0) adds
// nothing, for 9 bytes in all.
TEST_F(SocketConnection, WritesSendExactlyTheirRange)
{
    std::string received;
    LoopbackServer server([&](int fd) { received = readBytes(fd, 9); });
    SocketConnectionImpl* connection = open(server.port());
    java_io_OutputStream* out = connection->openOutputStream();
    ByteArray* data = bytes("0123456789");
    out->write(data, 0, 3);
    out->write(data, 5, 2);
    out->write('x');
    out->write(bytes("yz!"));
    out->write(data, 8, 0);
    EXPECT_EQ(takePending(), 0);
    ASSERT_TRUE(server.waitDone());
    EXPECT_EQ(received, "01256xyz!");

    // 8 + 3 = 11 runs past the 10-element array.
    out->write(data, 8, 3);
    EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException) << "a range past the end sends nothing";
    tolv::LogCapture log;
    // The null array is reported in the log; the pending exception is then cleared so it does not
    // leak into later checks.
    out->write(static_cast<ByteArray*>(nullptr));
    EXPECT_TRUE(log.contains("NullPointer"));
    takePending();
}

TEST_F(SocketConnection, StreamsKeepTheirSocketWhenTheConnectionIsCollected)
{
    // As with Connector.openDataInputStream, nothing keeps the connection once its streams are
    // open: the collector releases it while they are still in use.
    LoopbackServer server([](int fd) { writeAll(fd, readBytes(fd, 2) + "!"); });
    java_io_DataInputStream* in = nullptr;
    java_io_DataOutputStream* out = nullptr;
    // Hidden from the stack scan: only the streams could keep the connection.
    uintptr_t hiddenConnection = 0;
    std::thread opener([&] {
        m_runtime->threads().attachCurrentThread();
        SocketConnectionImpl* connection = open(server.port());
        in = connection->openDataInputStream();
        out = connection->openDataOutputStream();
        // Storing the complement keeps a recognisable pointer off every scanned stack, so only the
        // streams can reach the connection.
        hiddenConnection = ~reinterpret_cast<uintptr_t>(static_cast<Object*>(connection));
        m_runtime->threads().detachCurrentThread();
    });
    m_runtime->threads().safeRegion([&] { opener.join(); });
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    objects().gc(ObjectManager::kFlagForce);
    // Complementing again recovers the address just to ask whether the object is still registered.
    ASSERT_FALSE(objects().isRegistered(reinterpret_cast<Object*>(~hiddenConnection))) << "the connection was released";

    out->writeByte('o');
    out->writeByte('k');
    EXPECT_EQ(in->readByte(), 'o');
    EXPECT_EQ(in->readByte(), 'k');
    EXPECT_EQ(in->readByte(), '!');
    EXPECT_EQ(takePending(), 0);
}

TEST_F(SocketConnection, ClosedPeerRaisesIOExceptionWithoutSigpipe)
{
    // The peer reads one byte and then closes, so later writes meet a closed socket.
    LoopbackServer server([](int fd) { readBytes(fd, 1); });
    SocketConnectionImpl* connection = open(server.port());
    java_io_OutputStream* out = connection->openOutputStream();
    out->write('a');
    ASSERT_TRUE(server.waitDone());
    ByteArray* block = ByteArray::create(64 * 1024);
    int32_t raised = 0;
    // Up to 64 writes of 64 KiB, stopping at the first pending exception; the first writes may
    // still succeed, since the close is seen only once buffered data is rejected.
    for (int i = 0; i < 64 && raised == 0; ++i) {
        out->write(block, 0, block->count());
        raised = takePending();
    }
    EXPECT_EQ(raised, tolv::exc::IOException);
}

TEST_F(SocketConnection, SilentPeerTimesOutAndClosedConnectionFails)
{
    wince::NetworkSettings settings = loopbackSettings();
    // 200 ms is far shorter than the 2 s the silent peer keeps the socket open, so the read times
    // out first.
    settings.transferTimeoutMs = 200;
    wince::ScopedNetworkSettings quick(settings);
    LoopbackServer server([](int fd) { readBytes(fd, 1); });
    SocketConnectionImpl* connection = open(server.port());
    java_io_InputStream* in = connection->openInputStream();
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(takePending(), tolv::exc::IOException);

    // A second close is tolerated, and streams used or opened afterwards fail with IOException.
    connection->close();
    connection->close();
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    connection->openOutputStream()->write('a');
    EXPECT_EQ(takePending(), tolv::exc::IOException);
}

TEST_F(SocketConnection, EveryAddressTheUrlGivesConnects)
{
    LoopbackResolver resolver({ "peer.test", "my_host", "\xC5\xA1.test" });
    // "{P}" stands for the server's port; whatever follows its digits up to the first '/' is
    // dropped, and the path is no concern of a socket.
    const char16_t* urls[] = {
        u"socket://peer.test:{P}", u"socket://127.0.0.1:{P}", u"socket://127.0.0.1:{P}/a b",
        u"socket://127.0.0.1:{P}?x", u"socket://127.0.0.1:{P}x", u"socket://my_host:{P}",
        u"socket://\u0161.test:{P}",
    };
    // The server accepts one connection per URL, in the loop's order.
    LoopbackServer server([](int fd) { writeAll(fd, "k"); }, static_cast<int>(std::size(urls)));
    for (const char16_t* pattern : urls) {
        std::u16string url = pattern;
        // Substitutes the real port for the "{P}" placeholder.
        url.replace(url.find(u"{P}"), 3, u16(std::to_string(server.port())));
        SCOPED_TRACE(std::string(url.begin(), url.end()));
        tolv::LogCapture log;
        auto* connection = static_cast<SocketConnectionImpl*>(net::openConnection(text(url), 3, false));
        ASSERT_NE(connection, nullptr);
        EXPECT_FALSE(log.contains("Invalid address"));
        EXPECT_EQ(connection->openInputStream()->read(), 'k');
        EXPECT_EQ(connection->getPort(), server.port());
    }
    // Dotted addresses are passed to the resolver as well, once per URL that holds them.
    EXPECT_EQ(resolver.asked(), (std::vector<std::string> { "peer.test", "127.0.0.1", "127.0.0.1", "127.0.0.1",
                                                            "127.0.0.1", "my_host", "\xC5\xA1.test" }));
    EXPECT_EQ(takePending(), 0);
}

TEST_F(SocketConnection, HostsNobodyKnowsLeaveTheConnectionUnconnected)
{
    LoopbackResolver resolver({});
    // Names the resolver does not know, a name a 0 would cut short and a port above 65535
    // leave the connection unconnected: it is still returned and its streams fail.
    struct Case {
        std::u16string url;
        // The NUL case and the port above 65535 are rejected before any lookup.
        const char* asked; // null: the resolver is not asked
    };
    const Case cases[] = {
        { u"socket://nobody.test:80", "nobody.test" },
        { u"socket://a@b:80", "a@b" },
        { u"socket://127.0.0.1" + std::u16string(1, u'\0') + u".evil:80", nullptr },
        { u"socket://127.0.0.1:70000", nullptr },
    };
    std::vector<std::string> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
        tolv::LogCapture log;
        Object* connection = net::openConnection(text(c.url), 3, false);
        ASSERT_NE(connection, nullptr);
        EXPECT_TRUE(log.contains("WinSocketClient::Connect-> Invalid address"));
        EXPECT_EQ(static_cast<SocketConnectionImpl*>(connection)->openInputStream()->read(), -1);
        EXPECT_EQ(takePending(), tolv::exc::IOException);
        if (c.asked)
            asked.push_back(c.asked);
        // The list is cumulative, so a case that should not ask leaves it unchanged.
        EXPECT_EQ(resolver.asked(), asked);
    }
}

TEST_F(SocketConnection, ConnectFailuresAreShownInErrorBoxes)
{
    // The headless backend records each message box as a question, so the boxes can be inspected
    // in order.
    wince::HeadlessBackend backend;
    wince::ScopedBackend scoped(backend);
    LoopbackResolver resolver({});
    // A port nothing listens on: the connect is refused.
    uint16_t closedPort = 0;
    {
        // A server expecting no connections binds a free port and releases it at the end of this
        // block, leaving a port with no listener.
        LoopbackServer server([](int) { }, 0);
        closedPort = server.port();
    }
    tolv::LogCapture log;
    Object* refused = net::openConnection(text(u16("socket://127.0.0.1:" + std::to_string(closedPort))), 3, false);
    ASSERT_NE(refused, nullptr);
    Object* unknown = net::openConnection(text(u"socket://nobody.test:80"), 3, false);
    ASSERT_NE(unknown, nullptr);
    std::vector<wince::HeadlessBackend::Question> boxes = backend.questions();
    // One box per failed open, the refused connect first and the unknown name second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"WinSocketClient::Connect");
    EXPECT_EQ(boxes[0].text, u16("Unable to connect: " + std::string("6F / 111")));
    EXPECT_EQ(boxes[0].type, wince::MB_ICONERROR);
    EXPECT_EQ(boxes[1].caption, u"WinSocketClient::Connect-> Invalid address");
    EXPECT_EQ(boxes[1].text, u"");
    EXPECT_EQ(boxes[1].type, wince::MB_ICONERROR);
    EXPECT_TRUE(log.contains("WinSocketClient::Connect: Unable to connect: 6F / 111"));
}

TEST_F(SocketConnection, UnusedOperationsGiveTheirFixedAnswers)
{
    SocketConnectionImpl* connection = open(1);
    connection->setSocketOption(1, 5);
    EXPECT_EQ(connection->getSocketOption(1), 0);
    EXPECT_EQ(connection->getLocalAddress(), nullptr);
    EXPECT_EQ(connection->getAddress(), nullptr);
    EXPECT_EQ(connection->getLocalPort(), 0);
    EXPECT_EQ(connection->getPort(), 1);
}
