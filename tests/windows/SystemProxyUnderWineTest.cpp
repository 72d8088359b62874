// The update check's transfer through the user's proxy on Windows: http goes to the proxy naming
// the whole address, https through a tunnel the proxy opens on CONNECT, addresses that the
// settings send direct do not reach the proxy, and a proxy that never answers is left promptly.
//
// The settings are the ones WinHTTP hands out for the current user (WinINet's): Wine's
// WinHttpGetIEProxyConfigForCurrentUser reads them, as Windows does, from the connection record
// "DefaultConnectionSettings" under HKCU\Software\Microsoft\Windows\CurrentVersion\Internet
// Settings\Connections. Each test writes that record for its own process only: HKEY_CURRENT_USER
// is redirected (RegOverridePredefKey) to a volatile key of this process, so the test programs
// that run beside this one in the same Wine prefix keep seeing no proxy.
#include "LoopbackHttpServer.h"
#include "LoopbackProxy.h"
#include "LoopbackTlsServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <iterator>
#include <vector>

using namespace updatetest;

namespace
{
    // The connection record's flags (WinINet's PROXY_TYPE_...).
    constexpr DWORD direct = 1, manualProxy = 2, scriptAddress = 4, autoDetect = 8;

    /** The current user's proxy settings as this process sees them, for the life of the object. */
    class ScopedProxySettings
    {
    public:
        ScopedProxySettings (DWORD flags, const std::string& proxy, const std::string& bypass = {},
                             const std::string& scriptUrl = {})
        {
            DWORD disposition = 0;

            if (::RegCreateKeyExW (HKEY_CURRENT_USER, rootName().c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &root, &disposition) != ERROR_SUCCESS)
                return;

            HKEY connections = nullptr;

            if (::RegCreateKeyExW (root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
                                   0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &connections,
                                   &disposition) != ERROR_SUCCESS)
                return;

            // Version, change counter, flags, then the proxy list, the bypass list and the
            // script's address, each as a length and its characters, then reserved space.
            std::vector<unsigned char> record;
            auto word = [&record] (DWORD value) { for (int i = 0; i < 4; ++i) record.push_back ((unsigned char) (value >> (8 * i))); };
            auto text = [&] (const std::string& s) { word ((DWORD) s.size()); record.insert (record.end(), s.begin(), s.end()); };

            word (0x46);
            word (1);
            word (flags);
            text (proxy);
            text (bypass);
            text (scriptUrl);
            record.resize (record.size() + 32, 0);

            ready = ::RegSetValueExW (connections, L"DefaultConnectionSettings", 0, REG_BINARY, record.data(),
                                      (DWORD) record.size()) == ERROR_SUCCESS
                 && ::RegOverridePredefKey (HKEY_CURRENT_USER, root) == ERROR_SUCCESS;

            ::RegCloseKey (connections);
        }

        ~ScopedProxySettings()
        {
            ::RegOverridePredefKey (HKEY_CURRENT_USER, nullptr);

            if (root != nullptr)
            {
                ::RegCloseKey (root);
                ::RegDeleteTreeW (HKEY_CURRENT_USER, rootName().c_str());
            }
        }

        bool ready = false;

    private:
        static std::wstring rootName()
        {
            return L"Software\\Glanceway proxy test " + std::to_wstring (::GetCurrentProcessId());
        }

        HKEY root = nullptr;
    };

    /** The server's address under a name that only the proxy may look up (it takes every name
        for this machine; the system would find none). */
    std::string farAddress (int port, const std::string& path, bool secure = false)
    {
        return std::string (secure ? "https" : "http") + "://updates.invalid:" + std::to_string (port) + path;
    }
}

TEST (SystemProxy, HttpGoesToTheProxyNamingTheWholeAddress)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{\"via\":\"proxy\"}"); });
    LoopbackProxy proxy;
    const auto at = proxy.address();

    // The manual proxy is used also where automatic configuration is on beside it.
    struct Case { const char* name; DWORD flags; std::string proxyList, scriptUrl; };
    const Case cases[] {
        { "one proxy for every scheme",          manualProxy,                 at,                           "" },
        { "a proxy per scheme",                  manualProxy,                 "http=" + at + ";https=127.0.0.1:1", "" },
        { "given as an http address",            manualProxy,                 "http://" + at,               "" },
        { "with detection on too",               manualProxy | autoDetect,    at,                           "" },
        { "with a script address too",           manualProxy | scriptAddress, at, "http://127.0.0.1:1/proxy.pac" },
    };

    const auto address = farAddress (server.getPort(), "/check");

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        ScopedProxySettings settings (c.flags, c.proxyList, "", c.scriptUrl);
        ASSERT_TRUE (settings.ready);

        const auto response = QKHttpRequest (juce::URL (address).withParameter ("v", "1.2.0")).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::ok);
        EXPECT_EQ (response.statusCode, 200);
        EXPECT_EQ (response.getBodyAsString(), "{\"via\":\"proxy\"}");

        const auto seen = proxy.getConnections();
        ASSERT_EQ (seen.size(), i + 1);
        EXPECT_EQ (seen.back().requestLine, "POST " + address + " HTTP/1.1");
        EXPECT_EQ (seen.back().headers.at ("host"), "updates.invalid:" + std::to_string (server.getPort()));
        EXPECT_EQ (seen.back().headers.at ("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ (seen.back().body, "v=1.2.0");

        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), i + 1);
        EXPECT_EQ (requests.back().path, "/check");
        EXPECT_EQ (requests.back().body, "v=1.2.0");
    }
}

TEST (SystemProxy, OnlyAddressesTheSettingsSendThroughTheProxyReachIt)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    LoopbackProxy proxy;
    const auto at = proxy.address();
    const auto address = server.url ("/p");   // 127.0.0.1

    struct Case { const char* name; DWORD flags; std::string proxyList, bypass, scriptUrl; bool throughProxy; };
    const Case cases[] {
        { "loopback goes direct",                      manualProxy, at,                  "",                     "", false },
        { "unless the bypass list says <-loopback>",   manualProxy, at,                  "<-loopback>",          "", true },
        { "a matching bypass pattern",                 manualProxy, at,                  "<-loopback>;127.0.*",  "", false },
        { "a bypass pattern that does not match",      manualProxy, at,                  "<-loopback>;10.*",     "", true },
        { "a proxy for https only",                    manualProxy, "https=" + at,       "<-loopback>",          "", false },
        { "a proxy that is not switched on",           direct,      at,                  "<-loopback>",          "", false },
        { "detection alone",                           autoDetect,  "",                  "",                     "", false },
        { "a script address alone",                    scriptAddress, "",                "", "http://127.0.0.1:1/proxy.pac", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedProxySettings settings (c.flags, c.proxyList, c.bypass, c.scriptUrl);
        ASSERT_TRUE (settings.ready);
        const auto proxied = proxy.getConnections().size();
        const auto served = server.numRequests();

        const auto response = QKHttpRequest (juce::URL (address), false, {}).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::ok);
        EXPECT_EQ (server.numRequests(), served + 1);
        EXPECT_EQ (server.getRequests().back().path, "/p");
        ASSERT_EQ (proxy.getConnections().size(), proxied + (c.throughProxy ? 1 : 0));

        if (c.throughProxy)
            EXPECT_EQ (proxy.getConnections().back().requestLine, "GET " + address + " HTTP/1.1");
    }
}

TEST (SystemProxy, HttpsOpensATunnelToTheServerAndShakesHandsThroughIt)
{
    LoopbackTlsServer tls ("selfsigned");
    ASSERT_TRUE (tls.started);
    LoopbackProxy proxy;
    ScopedProxySettings settings (manualProxy, proxy.address());
    ASSERT_TRUE (settings.ready);
    const auto hostAndPort = "updates.invalid:" + std::to_string (tls.port);

    const auto response = QKHttpRequest (juce::URL (farAddress (tls.port, "/", true)), false, {}).perform ({});

    // The server's certificate vouches for nobody the system trusts: the handshake fails there,
    // and no request is sent (the same as without a proxy).
    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_EQ (response.statusCode, 0);

    const auto seen = proxy.getConnections();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].requestLine, "CONNECT " + hostAndPort + " HTTP/1.1");
    EXPECT_EQ (seen[0].headers.at ("host"), hostAndPort);
    EXPECT_EQ (seen[0].headers.at ("user-agent"), "juce");

    // Through the tunnel: a TLS handshake record that names the server, not the proxy, and the
    // server's answer back.
    ASSERT_FALSE (seen[0].fromClient.empty());
    EXPECT_EQ (seen[0].fromClient[0], '\x16');
    EXPECT_NE (seen[0].fromClient.find ("updates.invalid"), std::string::npos);
    EXPECT_EQ (seen[0].fromClient.find ("127.0.0.1"), std::string::npos);
    EXPECT_GT (seen[0].bytesFromServer, 0u);
}

TEST (SystemProxy, ATunnelTheProxyDoesNotOpenIsAFailedTransfer)
{
    LoopbackProxy refusing (LoopbackProxy::Answer::refuse);
    LoopbackProxy forwarding;
    const int nothingThere = LoopbackHttpServer::unusedPort();

    struct Case { const char* name; std::string proxyList; LoopbackProxy* proxy; };
    const Case cases[] {
        { "407, authentication wanted",        refusing.address(),   &refusing },
        { "502, the server is not there",      forwarding.address(), &forwarding },
        { "the proxy is not there",            "127.0.0.1:" + std::to_string (LoopbackHttpServer::unusedPort()), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedProxySettings settings (manualProxy, c.proxyList);
        ASSERT_TRUE (settings.ready);
        const auto start = std::chrono::steady_clock::now();

        const auto response = QKHttpRequest (juce::URL (farAddress (nothingThere, "/", true)), false, {}).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::noConnection);
        EXPECT_EQ (response.statusCode, 0);   // the proxy's answer is not the server's
        EXPECT_LT (msSince (start), 5000);

        if (c.proxy != nullptr)
        {
            const auto seen = c.proxy->getConnections();
            ASSERT_EQ (seen.size(), 1u);
            EXPECT_EQ (seen[0].requestLine.rfind ("CONNECT updates.invalid:", 0), 0u) << seen[0].requestLine;
            EXPECT_EQ (seen[0].fromClient, "");   // no handshake began
        }
    }
}

TEST (SystemProxy, AProxyThatNeverAnswersIsLeftPromptly)
{
    // With the product's own limits: nothing here would end by itself within 30 seconds.
    struct Case { const char* name; bool secure; };
    const Case cases[] {
        { "a CONNECT that is never answered",          true },
        { "a forwarded request that is never answered", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackProxy proxy (LoopbackProxy::Answer::never);
        ScopedProxySettings settings (manualProxy, proxy.address());
        ASSERT_TRUE (settings.ready);
        const int threadsBefore = countThreads();
        const auto start = std::chrono::steady_clock::now();

        const auto response = QKHttpRequest (juce::URL (farAddress (c.secure ? 443 : 80, "/", c.secure)), false, {})
                                  .perform ({}, [&] { return msSince (start) > 300; });

        EXPECT_EQ (response.result, QKHttpResult::cancelled);
        EXPECT_LT (msSince (start), 1000);
        EXPECT_EQ (countThreads(), threadsBefore);
        EXPECT_TRUE (proxy.waitForClientHangUps (1, 2000));
        ASSERT_EQ (proxy.getConnections().size(), 1u);
        EXPECT_EQ (proxy.getConnections()[0].requestLine.rfind (c.secure ? "CONNECT updates.invalid:443 " : "GET http://updates.invalid/ ", 0), 0u);
    }
}

TEST (SystemProxy, AnUnansweredConnectEndsWithTheConnectionTimeout)
{
    ScopedLimits limits (quickLimits (60000, 1000));
    LoopbackProxy proxy (LoopbackProxy::Answer::never);
    ScopedProxySettings settings (manualProxy, proxy.address());
    ASSERT_TRUE (settings.ready);
    const auto start = std::chrono::steady_clock::now();

    const auto response = QKHttpRequest (juce::URL (farAddress (443, "/", true)), false, {}).perform ({});

    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_GE (msSince (start), 900);
    EXPECT_LT (msSince (start), 5000);
    EXPECT_TRUE (proxy.waitForClientHangUps (1, 2000));
}
