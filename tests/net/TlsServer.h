/*
 * Makes a throwaway self-signed certificate with OpenSSL and serves TLS on top of LoopbackServer
 * for the HTTPS tests. TestCertificate owns a P-256 key and an X509 and keeps a PEM copy, which
 * tests pass to the client as trust. TlsLoopbackServer loads that certificate and key into an
 * SSL_CTX, then hands LoopbackServer a script. For each accepted socket the script runs the
 * handshake and, only if it completes, passes the session to the test's own script. Destruction
 * stops the server thread before the context is freed.
 */
#pragma once
// A TLS server for the HTTPS tests, on loopback inside the test process: a certificate for
// "localhost" and 127.0.0.1 made and self-signed when the test runs (no key is stored
// anywhere), and a LoopbackServer whose script talks through an OpenSSL session.

#include "tests/net/LoopbackServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace net_test {

class TestCertificate {
public:
    TestCertificate()
    {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        // Valid from an hour ago until a day from now, so small clock differences do not make it
        // not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 86400);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer equals subject and the certificate is signed with its own key, making it
        // self-signed.
        X509_set_issuer_name(m_cert, name);
        // CA:TRUE lets the certificate serve as its own trust anchor when its PEM is trusted.
        addExtension(NID_basic_constraints, "critical,CA:TRUE");
        // Covers both hosts the tests use: "localhost" and 127.0.0.1.
        addExtension(NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        X509_sign(m_cert, m_key, EVP_sha256());

        // A memory BIO collects the PEM text, which is copied into m_pem before the BIO is freed.
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, m_cert);
        char* data = nullptr;
        long length = BIO_get_mem_data(out, &data);
        m_pem.assign(data, static_cast<size_t>(length));
        BIO_free(out);
    }
    ~TestCertificate()
    {
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    const std::string& pem() const { return m_pem; }
    X509* cert() const { return m_cert; }
    EVP_PKEY* key() const { return m_key; }

private:
    void addExtension(int nid, const char* value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The certificate is both issuer and subject in the extension context, matching the
        // self-signing.
        X509V3_set_ctx(&context, m_cert, m_cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(m_cert, extension, -1);
        X509_EXTENSION_free(extension);
    }

    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
    std::string m_pem;
};

// Serves `connections` connections: a TLS handshake, then the script with the session. A
// client that refuses the certificate ends the handshake; `handshakes()` counts the ones that
// completed.
class TlsLoopbackServer {
public:
    using Script = std::function<void(SSL* session)>;

    TlsLoopbackServer(const TestCertificate& certificate, Script script, int connections = 1)
        : m_context(SSL_CTX_new(TLS_server_method()))
        , m_script(std::move(script))
    {
        SSL_CTX_use_certificate(m_context, certificate.cert());
        SSL_CTX_use_PrivateKey(m_context, certificate.key());
        // The context is fully set up before this line, because LoopbackServer starts its
        // accepting thread at once.
        m_server = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); }, connections);
    }
    ~TlsLoopbackServer()
    {
        // Resetting the server first joins its thread, so no session still uses the context when
        // it is freed.
        m_server.reset();
        SSL_CTX_free(m_context);
    }

    uint16_t port() const { return m_server->port(); }
    int handshakes() const { return m_handshakes.load(); }
    bool waitDone() { return m_server->waitDone(); }

    // Reads until "\r\n\r\n" or the end.
    static std::string readHead(SSL* session)
    {
        std::string data;
        char chunk[1024];
        while (data.find("\r\n\r\n") == std::string::npos) {
            int n = SSL_read(session, chunk, sizeof chunk);
            if (n <= 0)
                break;
            data.append(chunk, static_cast<size_t>(n));
        }
        return data;
    }
    // The result of SSL_write is not checked; a failed write shows up on the client side.
    static void write(SSL* session, std::string_view bytes) { SSL_write(session, bytes.data(), static_cast<int>(bytes.size())); }

private:
    void serve(int fd)
    {
        // A 2 s receive timeout keeps SSL_accept and reads from blocking forever when the client
        // gives up mid-handshake.
        timeval limit { kServerWaitMs / 1000, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* session = SSL_new(m_context);
        SSL_set_fd(session, fd);
        // SSL_accept returns 1 only for a completed handshake; a client that rejects the
        // certificate makes it fail, and the script never runs.
        if (SSL_accept(session) == 1) {
            ++m_handshakes;
            m_script(session);
            SSL_shutdown(session);
        }
        SSL_free(session);
        // Clears this thread's OpenSSL error queue, so a failed handshake leaves no errors behind
        // for the next connection.
        ERR_clear_error();
    }

    SSL_CTX* m_context;
    Script m_script;
    std::atomic<int> m_handshakes { 0 };
    std::unique_ptr<LoopbackServer> m_server;
};

}
