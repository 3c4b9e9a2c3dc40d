/*
 * Runs the HTTPS client against loopback servers inside the test process: a TLS server presenting
 * a certificate made at run time, and a plain TCP server reached through an https URL. Each test
 * installs scoped settings from tlsSettings, whose PEM string is what the client trusts besides
 * the system store. A trusted certificate lets one GET through. An untrusted one stops the
 * exchange before the server's script runs. An https address never gets a plaintext request.
 */
#include "tests/net/TlsServer.h"

#include "wince/NetworkSettings.h"
#include "wince/WinInetHttpClient.h"

#include <gtest/gtest.h>

using namespace net_test;
using wince::WinInetHttpClient;

namespace {

// No proxy and 2 s waits, the same bound the loopback servers use, so a failed handshake ends the
// test rather than hanging it.
wince::NetworkSettings tlsSettings(const std::string& trusted)
{
    wince::NetworkSettings settings;
    settings.proxyMode = wince::ProxyMode::None;
    settings.connectTimeoutMs = 2000;
    settings.transferTimeoutMs = 2000;
    settings.trustedCertificatesPem = trusted;
    return settings;
}

}

TEST(Https, TrustedCertificateServesTheRequestOverTls)
{
    TestCertificate certificate;
    wince::ScopedNetworkSettings settings(tlsSettings(certificate.pem()));
    LoopbackResolver resolver({ "localhost" });
    std::string request;
    // The script runs only after a completed handshake: it keeps the request head and answers with
    // a 6-byte body, which GetContentLength must then report.
    TlsLoopbackServer server(certificate, [&](SSL* session) {
        request = TlsLoopbackServer::readHead(session);
        TlsLoopbackServer::write(session, "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
    });
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(u16("https://localhost:" + std::to_string(server.port()) + "/s").c_str()));
    ASSERT_EQ(client.SendByGet(u"/s", u""), 200) << client.lastErrorText();
    EXPECT_EQ(server.handshakes(), 1);
    EXPECT_TRUE(request.starts_with("GET /s HTTP/1.0\r\n")) << request;
    EXPECT_EQ(client.GetContentLength(), 6);
}

TEST(Https, UntrustedCertificateFailsBeforeAnythingIsSent)
{
    TestCertificate served;
    TestCertificate other;
    struct Case {
        const char* what;
        std::string trusted;
    };
    // The system's store does not know the test certificate; another self-signed one is no
    // substitute for it.
    const Case cases[] = { { "system store", "" }, { "another certificate", other.pem() } };
    for (const Case& c : cases) {
        // Settings and server are rebuilt per case and torn down at the end of each pass.
        wince::ScopedNetworkSettings settings(tlsSettings(c.trusted));
        bool scriptRan = false;
        TlsLoopbackServer server(served, [&](SSL*) { scriptRan = true; });
        WinInetHttpClient client;
        ASSERT_TRUE(client.Connect(u16("https://127.0.0.1:" + std::to_string(server.port()) + "/").c_str()));
        EXPECT_EQ(client.SendByGet(u"/", u""), -1) << c.what;
        EXPECT_NE(client.lastError(), 0u) << c.what;
        // Waiting first makes the server thread's outcome visible, because the done counter is
        // raised only after its script and handshake have finished.
        server.waitDone();
        EXPECT_FALSE(scriptRan) << c.what << ": the handshake must not complete";
    }
}

TEST(Https, NeverFallsBackToPlainHttp)
{
    // A plain server behind an https URL sees a TLS handshake, never a readable request.
    wince::ScopedNetworkSettings settings(tlsSettings(""));
    std::string received;
    // Five bytes is the length of a TLS record header, enough to tell a handshake from a request
    // line.
    LoopbackServer server([&](int fd) {
        received = readBytes(fd, 5);
        writeAll(fd, "HTTP/1.0 200 OK\r\n\r\nplain");
    });
    WinInetHttpClient client;
    ASSERT_TRUE(client.Connect(u16("https://127.0.0.1:" + std::to_string(server.port()) + "/").c_str()));
    EXPECT_EQ(client.SendByGet(u"/", u""), -1);
    // The script has returned, so `received` is complete before it is inspected.
    ASSERT_TRUE(server.waitDone());
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(static_cast<uint8_t>(received[0]), 0x16) << "a TLS handshake record";
    EXPECT_EQ(received.find("GET"), std::string::npos);
}
