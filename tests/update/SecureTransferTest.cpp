// https on Linux, against in-process TLS servers on 127.0.0.1 under the name "localhost", with the
// connection pointed at a test root of the tests' own (the product uses the system's store): which
// certificates and protocol versions are accepted, and where a redirect may lead.
#include "LoopbackHttpServer.h"
#include "LoopbackSockets.h"
#include "QKHttpTestTrust.h"
#include "TlsLoopbackServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <csignal>
#include <cstdlib>

using namespace updatetest;
using Reply = LoopbackHttpServer::Reply;

namespace
{
    const std::string fixtures = GLANCEWAY_TLS_FIXTURES;

    // Before anything in this process starts OpenSSL: the certificates, and a configuration under
    // which OpenSSL speaks TLS 1.0 and 1.1 at all, so that refusing them is the connection's doing.
    const bool fixturesMade = []
    {
        const auto command = std::string ("sh '") + GLANCEWAY_TLS_FIXTURE_SCRIPT + "' '" + fixtures + "'";
        const bool made = std::system (command.c_str()) == 0;
        // OpenSSL writes to the test servers' sockets without MSG_NOSIGNAL: a client that hangs up
        // in the handshake must not end the program.
        ::signal (SIGPIPE, SIG_IGN);
        ::setenv ("OPENSSL_CONF", (fixtures + "/legacy-openssl.cnf").c_str(), 1);
        return made;
    }();

    std::string fixture (const std::string& name) { return fixtures + "/" + name; }

    struct SecureTransferTest : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (fixturesMade);
            trustTestRoot();
        }

        void TearDown() override { QKHttpTestTrust::set ({}); }

        static void trustTestRoot()
        {
            QKHttpTestTrust trust;
            trust.caFile = fixture ("root.pem");
            trust.crlFile = fixture ("root.crl");
            QKHttpTestTrust::set (trust);
        }

        static TlsLoopbackServer::Options serving (const std::string& certificate, int minVersion = 0, int maxVersion = 0)
        {
            return { fixture (certificate + ".pem"), fixture (certificate + ".key"), minVersion, maxVersion };
        }

        static QKHttpResponse get (const std::string& url)
        {
            return QKHttpRequest (juce::URL (url), false, {}).perform ({});
        }
    };

    LoopbackHttpServer::Handler answering (const std::string& body)
    {
        return [body] (auto&, int) { return LoopbackHttpServer::reply (body); };
    }

    Reply redirectTo (const std::string& location)
    {
        Reply r;
        r.bytes = "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return r;
    }

    /** The protocol version that a plain OpenSSL client of this process agrees with the server. */
    int versionAPlainClientGets (int port)
    {
        SSL_CTX* context = SSL_CTX_new (TLS_client_method());
        SSL_CTX_set_security_level (context, 0);
        SSL_CTX_set_min_proto_version (context, TLS1_VERSION);
        const int fd = loopback::connectLoopback (port);
        SSL* ssl = SSL_new (context);
        SSL_set_fd (ssl, fd);
        const int version = SSL_connect (ssl) == 1 ? SSL_version (ssl) : 0;
        SSL_free (ssl);
        loopback::closeSocket (fd);
        SSL_CTX_free (context);
        ERR_clear_error();
        return version;
    }
}

TEST_F (SecureTransferTest, OnlyAChainToATrustedRootForTheRightNameThatIsCurrentAndNotRevoked)
{
    struct Case { const char* name; const char* certificate; int expected; };
    const Case cases[] {
        { "issued by the trusted root",                 "valid",       QKHttpResult::ok },
        { "issued by a root nobody trusts, sent alone", "unknownroot", QKHttpResult::noConnection },
        { "self-signed",                                "selfsigned",  QKHttpResult::noConnection },
        { "for another name",                           "wrongname",   QKHttpResult::noConnection },
        { "expired",                                    "expired",     QKHttpResult::noConnection },
        { "revoked",                                    "revoked",     QKHttpResult::noConnection },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TlsLoopbackServer server (serving (c.certificate), answering ("{\"secure\":true}"));
        ASSERT_TRUE (server.isReady());

        const auto response = get (server.url ("/"));

        EXPECT_EQ (response.result, c.expected);

        if (c.expected == QKHttpResult::ok)
        {
            EXPECT_EQ (response.getBodyAsString(), "{\"secure\":true}");
            EXPECT_EQ (server.numRequests(), 1);
        }
        else
        {
            // Refused in the handshake: no request went out.
            EXPECT_EQ (server.numRequests(), 0);
            EXPECT_EQ (response.body.getSize(), 0u);
        }
    }
}

TEST_F (SecureTransferTest, TheSystemsStoreDoesNotKnowTheTestRoot)
{
    // The seam is what trusts the test root: without it, the same valid chain is refused.
    TlsLoopbackServer server (serving ("valid"), answering ("{}"));
    ASSERT_TRUE (server.isReady());

    QKHttpTestTrust::set ({});
    EXPECT_EQ (get (server.url ("/")).result, QKHttpResult::noConnection);

    trustTestRoot();
    EXPECT_EQ (get (server.url ("/")).result, QKHttpResult::ok);
    EXPECT_EQ (server.numRequests(), 1);
}

TEST_F (SecureTransferTest, TlsBelowOnePointTwoIsRefused)
{
    struct Case { const char* name; int minVersion, maxVersion; int expected; };
    const Case cases[] {
        { "TLS 1.0 only",          TLS1_VERSION,   TLS1_VERSION,   QKHttpResult::noConnection },
        { "TLS 1.0 and 1.1 only",  TLS1_VERSION,   TLS1_1_VERSION, QKHttpResult::noConnection },
        { "TLS 1.2 only",          TLS1_2_VERSION, TLS1_2_VERSION, QKHttpResult::ok },
        { "TLS 1.3 only",          TLS1_3_VERSION, TLS1_3_VERSION, QKHttpResult::ok },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TlsLoopbackServer server (serving ("valid", c.minVersion, c.maxVersion), answering ("{}"));
        ASSERT_TRUE (server.isReady());

        // OpenSSL in this process speaks the server's versions with a client that allows them.
        EXPECT_EQ (versionAPlainClientGets (server.getPort()), c.maxVersion);

        const auto response = get (server.url ("/"));

        EXPECT_EQ (response.result, c.expected);
        EXPECT_EQ (server.numRequests(), c.expected == QKHttpResult::ok ? 1 : 0);
    }
}

TEST_F (SecureTransferTest, ARedirectFromHttpsGoesOnlyToHttps)
{
    LoopbackHttpServer plain (answering ("in clear text"));
    std::string secureBase;
    TlsLoopbackServer secure (serving ("valid"), [&] (const LoopbackHttpServer::Request& r, int)
    {
        if (r.path == "/to-http")   return redirectTo ("http://localhost:" + std::to_string (plain.getPort()) + "/");
        if (r.path == "/to-https")  return redirectTo (secureBase + "/arrived");
        return LoopbackHttpServer::reply ("arrived securely");
    });
    ASSERT_TRUE (secure.isReady());
    secureBase = secure.url ("");

    const auto followed = get (secure.url ("/to-https"));
    EXPECT_EQ (followed.result, QKHttpResult::ok);
    EXPECT_EQ (followed.getBodyAsString(), "arrived securely");

    const auto refused = get (secure.url ("/to-http"));
    EXPECT_EQ (refused.result, QKHttpResult::noConnection);
    EXPECT_EQ (refused.body.getSize(), 0u);
    EXPECT_EQ (plain.numRequests(), 0);

    // The other way up is allowed.
    LoopbackHttpServer upgrading ([&] (auto&, int) { return redirectTo (secureBase + "/arrived"); });
    const auto upgraded = get (upgrading.url ("/"));
    EXPECT_EQ (upgraded.result, QKHttpResult::ok);
    EXPECT_EQ (upgraded.getBodyAsString(), "arrived securely");
}
