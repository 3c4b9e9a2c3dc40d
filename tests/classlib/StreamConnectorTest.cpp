/*
 * Tests Connector's static wrappers against a fake native opener installed with setNativeOpen.
 * Every call to fakeOpen is recorded in g_calls with its URL, mode and timeouts flag. A "both:"
 * URL yields a FakeConnection with input and output sides, a "plain:" URL yields a String with
 * neither side, and any other URL yields null. SetUp clears the record and installs the opener,
 * and TearDown removes it again so no later test sees it. The tests check the mode each wrapper
 * passes, and that stream wrappers raise ConnectionNotFoundException where open itself only
 * answers null.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/Connector.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/InputConnection.h"
#include "classlib/io/OutputConnection.h"
#include "runtime/ObjectManager.h"

using namespace io_test;

namespace {

// A connection with both sides; its input holds the bytes 1 2 3 4.
class FakeConnection : public Object, public javax_microedition_io_InputConnection, public javax_microedition_io_OutputConnection {
public:
    // Answers this object cast to the requested connection interface, or null for any other id.
    void* castInterface(int32_t id) override
    {
        if (id == javax_microedition_io_InputConnection::kInterfaceId)
            return static_cast<javax_microedition_io_InputConnection*>(this);
        if (id == javax_microedition_io_OutputConnection::kInterfaceId)
            return static_cast<javax_microedition_io_OutputConnection*>(this);
        return nullptr;
    }
    void close() override { }
    // Every call builds a fresh stream over 1 2 3 4, so each opened input starts at the first
    // byte.
    java_io_InputStream* openInputStream() override { return java_io_ByteArrayInputStream::create(byteArray({ 1, 2, 3, 4 })); }
    java_io_DataInputStream* openDataInputStream() override { return java_io_DataInputStream::create(openInputStream()); }
    java_io_OutputStream* openOutputStream() override { return java_io_ByteArrayOutputStream::create(); }
    java_io_DataOutputStream* openDataOutputStream() override { return java_io_DataOutputStream::create(openOutputStream()); }
};

struct OpenCall {
    std::u16string url;
    int32_t mode;
    bool timeouts;
};
// A global, since fakeOpen is a plain function pointer with nowhere else to keep what it saw.
std::vector<OpenCall> g_calls;

Object* fakeOpen(String* url, int32_t mode, bool timeouts)
{
    g_calls.push_back({ url->toU16String(), mode, timeouts });
    if (url->toU16String().starts_with(u"both:"))
        return tolv::allocObject<FakeConnection>(0);
    if (url->toU16String().starts_with(u"plain:"))
        return tolv::newString(std::u16string_view(u"an object without connection sides"));
    return nullptr;
}

}

class StreamConnector : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // Without this, calls recorded by an earlier test would show up in this test's expected
        // list.
        g_calls.clear();
        javax_microedition_io_Connector::setNativeOpen(&fakeOpen);
    }
    void TearDown() override
    {
        javax_microedition_io_Connector::setNativeOpen(nullptr);
        RuntimeTest::TearDown();
    }
};

TEST_F(StreamConnector, WrappersPassModesToTheOpener)
{
    using C = javax_microedition_io_Connector;
    EXPECT_NE(C::open(text(u"both:a")), nullptr);
    EXPECT_NE(C::open(text(u"both:b"), C::WRITE), nullptr);
    java_io_DataInputStream* in = C::openDataInputStream(text(u"both:c"));
    ASSERT_NE(in, nullptr);
    // The four bytes read big-endian give 0x01020304.
    EXPECT_EQ(in->readInt(), 0x01020304);
    EXPECT_NE(C::openInputStream(text(u"both:d")), nullptr);
    java_io_DataOutputStream* out = C::openDataOutputStream(text(u"both:e"));
    ASSERT_NE(out, nullptr);
    out->writeShort(7);
    EXPECT_NE(C::openOutputStream(text(u"both:f")), nullptr);

    std::vector<std::pair<std::u16string, int32_t>> seen;
    for (const OpenCall& call : g_calls) {
        seen.emplace_back(call.url, call.mode);
        EXPECT_FALSE(call.timeouts);
    }
    // open with no mode passes 3, the WRITE constant is 2, the input wrappers pass 1 and the
    // output wrappers 2; none asks for timeouts.
    EXPECT_EQ(seen, (std::vector<std::pair<std::u16string, int32_t>> {
                        { u"both:a", 3 }, { u"both:b", 2 }, { u"both:c", 1 }, { u"both:d", 1 }, { u"both:e", 2 }, { u"both:f", 2 } }));
    EXPECT_EQ(takePending(), 0);
}

TEST_F(StreamConnector, MissingConnectionsRaise)
{
    using C = javax_microedition_io_Connector;
    EXPECT_EQ(C::open(text(u"ftp://x")), nullptr) << "open itself answers null and raises nothing";
    EXPECT_EQ(takePending(), 0);
    // Both a null result and an object without the needed side end in the same exception.
    for (const char16_t* url : { u"ftp://x", u"plain:x" }) {
        EXPECT_EQ(C::openDataInputStream(text(url)), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::ConnectionNotFoundException);
        EXPECT_EQ(C::openOutputStream(text(url)), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::ConnectionNotFoundException);
    }
    // Once no opener is installed, every URL counts as missing; TearDown's second reset does no
    // harm.
    C::setNativeOpen(nullptr);
    EXPECT_EQ(C::open(text(u"both:x")), nullptr) << "no network installed";
    EXPECT_EQ(C::openDataInputStream(text(u"both:x")), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::ConnectionNotFoundException);
}
