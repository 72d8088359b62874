// The update check's transfer over https on Windows, against loopback TLS servers named
// "localhost": the server's certificate must chain to a root the system trusts (here the test
// root, which the tests add to the user's Root store of the test prefix), be valid for the name,
// in its time and not revoked, and the server must speak TLS 1.2 or later; a redirect from https
// to http is not followed. Each refusal stands beside the accepted twin that differs from it in
// that one respect. Where a refused server still saw something of the request, the test says so.
#include "LoopbackServerProcess.h"
#include "QKHttpRequest.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <iostream>

using namespace updatetest;

namespace
{
    /** Trusts the test root for the user, as an administrator or the user would on Windows. */
    bool trustTestRoot()
    {
        juce::MemoryBlock der;

        if (! LoopbackServerProcess::windowsFile (LoopbackServerProcess::fixture ("root.der")).loadFileAsData (der))
            return false;

        const auto store = ::CertOpenSystemStoreW (0, L"ROOT");

        if (store == nullptr)
            return false;

        const bool added = ::CertAddEncodedCertificateToStore (store, X509_ASN_ENCODING, static_cast<const BYTE*> (der.getData()),
                                                               (DWORD) der.getSize(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        ::CertCloseStore (store, 0);
        return added;
    }

    /** An https server with a certificate of the kind given (see loopback_servers.py). */
    juce::StringArray tlsServer (const char* kind, juce::StringArray options = {})
    {
        options.insert (0, juce::String (GLANCEWAY_TLS_FIXTURES));
        options.insert (1, kind);
        options.insert (2, juce::String (LoopbackHttpServer::unusedPort()));
        return options;
    }

    QKHttpResponse postTo (const juce::String& address)
    {
        return QKHttpRequest (juce::URL (address).withParameter ("v", "1.1.0")).perform ({});
    }

    /** Whether the form's data reached the server, and what it saw, for the record. */
    bool formArrived (const LoopbackServerProcess& server, const char* caseName)
    {
        bool arrived = false;

        for (const auto& e : server.events())
        {
            if (e["event"].toString() != "listening")
                std::cout << "    [" << caseName << "] the server saw: " << juce::JSON::toString (e, true) << std::endl;

            arrived = arrived || e["body"].toString().contains ("v=1.1.0");
        }

        return arrived;
    }

    class SecureTransfer : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()   { rootTrusted = trustTestRoot(); }

        void SetUp() override          { ASSERT_TRUE (rootTrusted); }

        static inline bool rootTrusted = false;
    };
}

TEST_F (SecureTransfer, OnlyAChainToATrustedRootForTheServersNameInItsTimeGetsTheRequest)
{
    struct Case { const char* name; const char* certificate; bool accepted; };
    const Case cases[] {
        { "a chain to the trusted root, for localhost",              "valid",       true },
        { "a leaf from a root in no store, sent without it",         "unknownroot", false },
        { "a certificate issued by itself",                          "selfsigned",  false },
        { "a certificate from the trusted root for another name",    "wrongname",   false },
        { "a certificate from the trusted root that has expired",    "expired",     false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServerProcess server ("tls", tlsServer (c.certificate));
        ASSERT_TRUE (server.started);

        const auto response = postTo (server.url ("https", "/check"));

        if (c.accepted)
        {
            EXPECT_EQ (response.result, QKHttpResult::ok);
            EXPECT_EQ (response.statusCode, 200);
            EXPECT_EQ (response.getBodyAsString(), "{\"served\":\"tls\"}");
            EXPECT_TRUE (formArrived (server, c.certificate));
        }
        else
        {
            EXPECT_EQ (response.result, QKHttpResult::noConnection);
            EXPECT_EQ (response.statusCode, 0);
            EXPECT_EQ (response.body.getSize(), 0u);
            EXPECT_FALSE (formArrived (server, c.certificate));
        }
    }
}

TEST_F (SecureTransfer, ARevokedCertificateIsRefused)
{
    // The leaf names its issuer's revocation list at http://127.0.0.1:<port>/root.crl, served by
    // the test server; the list names the leaf, or (the twin) another certificate.
    struct Case { const char* name; bool revoked; };
    const Case cases[] {
        { "a leaf its list does not name", false },
        { "a leaf its list names",          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServerProcess server ("tls", tlsServer (c.revoked ? "revoked" : "valid"));
        ASSERT_TRUE (server.started);

        const auto response = postTo (server.url ("https", "/check"));

        EXPECT_EQ (response.result, c.revoked ? QKHttpResult::noConnection : QKHttpResult::ok);
        EXPECT_EQ (formArrived (server, c.revoked ? "revoked" : "not revoked"), ! c.revoked);
        EXPECT_FALSE (server.events ("crl").isEmpty()) << "the revocation list was never fetched";
    }
}

TEST_F (SecureTransfer, AServerOfferingOnlyTls10Or11IsRefused)
{
    struct Case { const char* name; bool onlyOldVersions; };
    const Case cases[] {
        { "TLS 1.2 and later offered", false },
        { "only TLS 1.0 and 1.1",      true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServerProcess server ("tls", tlsServer ("valid", c.onlyOldVersions ? juce::StringArray { "--max-tls" }
                                                                                   : juce::StringArray()));
        ASSERT_TRUE (server.started);

        const auto response = postTo (server.url ("https", "/check"));

        EXPECT_EQ (response.result, c.onlyOldVersions ? QKHttpResult::noConnection : QKHttpResult::ok);
        EXPECT_EQ (formArrived (server, c.onlyOldVersions ? "old versions" : "current versions"), ! c.onlyOldVersions);

        for (const auto& request : server.events ("request"))
        {
            const auto version = request["tls"].toString();
            EXPECT_TRUE (version == "TLSv1.2" || version == "TLSv1.3") << version;
        }
    }
}

TEST_F (SecureTransfer, ARedirectFromHttpsToHttpIsNotFollowed)
{
    LoopbackServerProcess plain ("http", {});
    ASSERT_TRUE (plain.started);

    struct Case { const char* name; bool toPlainHttp; };
    const Case cases[] {
        { "on to https", false },
        { "on to http",  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServerProcess secure ("tls", tlsServer ("valid"));
        ASSERT_TRUE (secure.started);

        const auto target = c.toPlainHttp ? plain.url ("http", "/final") : secure.url ("https", "/final");
        LoopbackServerProcess redirecting ("tls", tlsServer ("valid", { "--redirect", target }));
        ASSERT_TRUE (redirecting.started);

        const auto response = postTo (redirecting.url ("https", "/start"));

        if (c.toPlainHttp)
        {
            EXPECT_EQ (response.result, QKHttpResult::noConnection);
            EXPECT_TRUE (plain.events ("request").isEmpty());
        }
        else
        {
            EXPECT_EQ (response.result, QKHttpResult::ok);
            EXPECT_EQ (response.getBodyAsString(), "{\"served\":\"tls\"}");
            ASSERT_EQ (secure.events ("request").size(), 1);
            EXPECT_TRUE (secure.events ("request")[0]["body"].toString().contains ("v=1.1.0"));
        }
    }
}
