// The update check's transfer through the user's proxy settings on Windows, as the system applies
// them: the manual proxy with its bypass list, an automatic configuration script served from
// loopback, detection of the network's proxy, a proxy that asks for a login, and a proxy that
// never answers, which is left promptly.
//
// The settings are the ones WinHTTP hands out for the current user (Internet Settings): Wine's
// WinHttpGetIEProxyConfigForCurrentUser reads them, as Windows does, from the connection record
// "DefaultConnectionSettings" under HKCU\Software\Microsoft\Windows\CurrentVersion\Internet
// Settings\Connections. Each test writes that record for its own process only: HKEY_CURRENT_USER
// is redirected (RegOverridePredefKey) to a volatile key of this process, so the test programs
// that run beside this one in the same Wine prefix keep seeing no proxy. The user's certificate
// stores live under HKEY_CURRENT_USER too (Software\Microsoft\SystemCertificates), and the chain
// engine opens them the first time a chain is built in the process, which may be while the
// redirection is in force: the redirected key links to the user's own stores, so that a server's
// certificate is judged against the roots the user trusts whichever test runs first.
#include "LoopbackHttpServer.h"
#include "LoopbackProxy.h"
#include "LoopbackServerProcess.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>
#include <sddl.h>

#include <chrono>
#include <iostream>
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
                 && linkCertificateStores()
                 && ::RegOverridePredefKey (HKEY_CURRENT_USER, root) == ERROR_SUCCESS;

            ::RegCloseKey (connections);
        }

        ~ScopedProxySettings()
        {
            ::RegOverridePredefKey (HKEY_CURRENT_USER, nullptr);

            if (root != nullptr)
            {
                // The link goes first, by itself: deleting the tree through it would delete the
                // user's own stores.
                if (unlinkCertificateStores())
                    ::RegDeleteTreeW (root, nullptr);

                ::RegCloseKey (root);
                ::RegDeleteKeyW (HKEY_CURRENT_USER, rootName().c_str());
            }
        }

        bool ready = false;

    private:
        static std::wstring rootName()
        {
            return L"Software\\Glanceway proxy test " + std::to_wstring (::GetCurrentProcessId());
        }

        static constexpr const wchar_t* storesPath = L"Software\\Microsoft\\SystemCertificates";

        /** The registry's own name of the user's stores: \Registry\User\<the user's SID>\... */
        static std::wstring userStoresName()
        {
            HANDLE token = nullptr;

            if (! ::OpenProcessToken (::GetCurrentProcess(), TOKEN_QUERY, &token))
                return {};

            std::vector<unsigned char> user (256);
            DWORD size = (DWORD) user.size();
            std::wstring name;
            LPWSTR sid = nullptr;

            if (::GetTokenInformation (token, TokenUser, user.data(), size, &size)
                 && ::ConvertSidToStringSidW (reinterpret_cast<TOKEN_USER*> (user.data())->User.Sid, &sid))
            {
                name = std::wstring (L"\\Registry\\User\\") + sid + L"\\" + storesPath;
                ::LocalFree (sid);
            }

            ::CloseHandle (token);
            return name;
        }

        bool linkCertificateStores()
        {
            const auto target = userStoresName();
            HKEY link = nullptr;
            DWORD disposition = 0;

            if (target.empty()
                 || ::RegCreateKeyExW (root, storesPath, 0, nullptr, REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK,
                                       KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, &disposition) != ERROR_SUCCESS)
                return false;

            linked = true;

            // The link's target, without a terminating null.
            const bool set = ::RegSetValueExW (link, L"SymbolicLinkValue", 0, REG_LINK,
                                               reinterpret_cast<const BYTE*> (target.data()),
                                               (DWORD) (target.size() * sizeof (wchar_t))) == ERROR_SUCCESS;
            ::RegCloseKey (link);
            return set;
        }

        bool unlinkCertificateStores()
        {
            if (! linked)
                return true;

            using DeleteKey = LONG (NTAPI*) (HANDLE);
            const auto deleteKey = reinterpret_cast<DeleteKey> (
                reinterpret_cast<void*> (::GetProcAddress (::GetModuleHandleW (L"ntdll.dll"), "NtDeleteKey")));
            HKEY link = nullptr;

            if (deleteKey == nullptr
                 || ::RegOpenKeyExW (root, storesPath, REG_OPTION_OPEN_LINK, DELETE, &link) != ERROR_SUCCESS)
                return false;

            const bool deleted = deleteKey (link) == 0;
            ::RegCloseKey (link);
            return deleted;
        }

        HKEY root = nullptr;
        bool linked = false;
    };

    /** The server's address under a name that only the proxy may look up (it takes every name
        for this machine; the system would find none). */
    std::string farAddress (int port, const std::string& path, bool secure = false)
    {
        return std::string (secure ? "https" : "http") + "://updates.invalid:" + std::to_string (port) + path;
    }
}

TEST (SystemProxy, TheManualProxyCarriesWhatItsBypassListDoesNotSendDirect)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    LoopbackProxy proxy;
    const auto at = proxy.address();
    const auto address = "http://localhost:" + std::to_string (server.getPort()) + "/p";

    struct Case { const char* name; DWORD flags; std::string proxyList, bypass; bool throughProxy; };
    const Case cases[] {
        { "a proxy for every address",                 manualProxy, at,            "",                    true },
        { "a bypass entry for the name",               manualProxy, at,            "localhost",           false },
        { "<local>: names without a dot",              manualProxy, at,            "<local>",             false },
        { "a bypass pattern that does not match",      manualProxy, at,            "*.example;10.*",      true },
        { "a proxy that is not switched on",           direct,      at,            "",                    false },
        { "detection on beside it, finding nothing",   manualProxy | autoDetect, at, "",                  true },
        { "detection alone, finding nothing",          autoDetect,  "",            "",                    false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedProxySettings settings (c.flags, c.proxyList, c.bypass);
        ASSERT_TRUE (settings.ready);
        const auto proxied = proxy.getConnections().size();
        const auto served = server.numRequests();
        const auto start = std::chrono::steady_clock::now();

        const auto response = QKHttpRequest (juce::URL (address).withParameter ("v", "1.1.0")).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::ok);
        EXPECT_LT (msSince (start), 5000);
        ASSERT_EQ (server.numRequests(), served + 1);
        EXPECT_EQ (server.getRequests().back().body, "v=1.1.0");
        ASSERT_EQ (proxy.getConnections().size(), proxied + (c.throughProxy ? 1 : 0));

        if (c.throughProxy)
        {
            const auto seen = proxy.getConnections().back();
            EXPECT_EQ (seen.requestLine, "POST " + address + " HTTP/1.1");
            EXPECT_EQ (seen.body, "v=1.1.0");
        }
    }
}

TEST (SystemProxy, AServerNameOnlyTheProxyKnowsIsReachedThroughIt)
{
    // The system never looks the name up: the proxy does (this one takes every name for loopback).
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{\"via\":\"proxy\"}"); });
    LoopbackProxy proxy;
    ScopedProxySettings settings (manualProxy, proxy.address());
    ASSERT_TRUE (settings.ready);
    const auto address = farAddress (server.getPort(), "/check");

    const auto response = QKHttpRequest (juce::URL (address).withParameter ("v", "1.1.0")).perform ({});

    EXPECT_EQ (response.result, QKHttpResult::ok);
    EXPECT_EQ (response.getBodyAsString(), "{\"via\":\"proxy\"}");
    const auto seen = proxy.getConnections();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].requestLine, "POST " + address + " HTTP/1.1");
    EXPECT_EQ (seen[0].headers.at ("host"), "updates.invalid:" + std::to_string (server.getPort()));
    EXPECT_EQ (seen[0].headers.at ("user-agent"), "juce");
}

// Wine's WinHTTP sends the tunnelled request's own header fields with its CONNECT, Content-Length
// among them; the loopback proxy, like a proxy should, takes no body with a CONNECT.
TEST (SystemProxy, HttpsRunsThroughATunnelWithTheServersCertificateCheckedEndToEnd)
{
    LoopbackServerProcess tls ("tls", { GLANCEWAY_TLS_FIXTURES, "valid", juce::String (LoopbackHttpServer::unusedPort()) });
    ASSERT_TRUE (tls.started);

    // The test root, trusted for the user as the secure-transfer tests do.
    {
        juce::MemoryBlock der;
        ASSERT_TRUE (LoopbackServerProcess::windowsFile (LoopbackServerProcess::fixture ("root.der")).loadFileAsData (der));
        const auto store = ::CertOpenSystemStoreW (0, L"ROOT");
        ASSERT_NE (store, nullptr);
        EXPECT_TRUE (::CertAddEncodedCertificateToStore (store, X509_ASN_ENCODING, static_cast<const BYTE*> (der.getData()),
                                                         (DWORD) der.getSize(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr));
        ::CertCloseStore (store, 0);
    }

    // The revocation list, at 127.0.0.1, is fetched direct (this proxy serves one connection at a time).
    LoopbackProxy proxy;
    ScopedProxySettings settings (manualProxy, proxy.address(), "127.0.0.1");
    ASSERT_TRUE (settings.ready);

    const auto response = QKHttpRequest (juce::URL (tls.url ("https", "/check")).withParameter ("v", "1.1.0")).perform ({});

    EXPECT_EQ (response.result, QKHttpResult::ok);
    EXPECT_EQ (response.getBodyAsString(), "{\"served\":\"tls\"}");
    const auto seen = proxy.getConnections();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].requestLine, "CONNECT localhost:" + std::to_string (tls.port) + " HTTP/1.1");
    ASSERT_FALSE (seen[0].fromClient.empty());
    EXPECT_EQ (seen[0].fromClient[0], '\x16');                      // a TLS handshake went through
    EXPECT_EQ (seen[0].fromClient.find ("v=1.1.0"), std::string::npos);   // and nothing in clear text
    ASSERT_EQ (tls.events ("request").size(), 1);
    EXPECT_EQ (tls.events ("request")[0]["body"].toString(), "v=1.1.0");
    EXPECT_FALSE (tls.events ("crl").isEmpty()) << "the revocation list was never fetched";
}

TEST (SystemProxy, TheUsersConfigurationScriptChoosesTheProxy)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    LoopbackProxy proxy;
    // The script sends names of the service's kind to the proxy and everything else direct.
    const auto script = "function FindProxyForURL(url, host) {\n"
                        "  if (shExpMatch(host, \"*.invalid\")) return \"PROXY " + proxy.address() + "\";\n"
                        "  return \"DIRECT\";\n}\n";
    LoopbackHttpServer scriptServer ([script] (auto&, int)
                                     { return LoopbackHttpServer::reply (script, 200, "application/x-ns-proxy-autoconfig"); });
    const auto scriptUrl = scriptServer.url ("/proxy.pac");

    struct Case { const char* name; DWORD flags; std::string proxyList, address; bool throughProxy; };
    const Case cases[] {
        { "a name the script sends to the proxy",      scriptAddress, "", farAddress (server.getPort(), "/s"), true },
        { "a name the script sends direct",            scriptAddress, "", "http://localhost:" + std::to_string (server.getPort()) + "/s", false },
        { "the script wins over the manual proxy",     scriptAddress | manualProxy, "127.0.0.1:1",
                                                       "http://localhost:" + std::to_string (server.getPort()) + "/s", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedProxySettings settings (c.flags, c.proxyList, "", scriptUrl);
        ASSERT_TRUE (settings.ready);
        const auto proxied = proxy.getConnections().size();
        const auto served = server.numRequests();

        const auto response = QKHttpRequest (juce::URL (c.address)).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::ok);
        EXPECT_EQ (server.numRequests(), served + 1);
        ASSERT_EQ (proxy.getConnections().size(), proxied + (c.throughProxy ? 1 : 0));

        if (c.throughProxy)
            EXPECT_EQ (proxy.getConnections().back().requestLine, "POST " + c.address + " HTTP/1.1");
    }

    EXPECT_GE (scriptServer.numRequests(), 1);
}

TEST (SystemProxy, AProxyThatAsksForALoginIsAnsweredWithTheUsersOwnWhereThePlatformCan)
{
    // The proxy offers Negotiate and NTLM, the logins Windows answers with the signed-in user's
    // credentials. Whatever the platform answers, the proxy's refusal is not the server's reply.
    LoopbackServerProcess proxy ("proxy-login", {});
    ASSERT_TRUE (proxy.started);
    ScopedProxySettings settings (manualProxy, "127.0.0.1:" + std::to_string (proxy.port));
    ASSERT_TRUE (settings.ready);

    struct Case { const char* name; bool secure; };
    const Case cases[] { { "http", false }, { "https, through a tunnel", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = proxy.events ("request").size();
        const auto start = std::chrono::steady_clock::now();

        const auto response = QKHttpRequest (juce::URL (farAddress (80, "/login", c.secure))).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::noConnection);
        EXPECT_EQ (response.statusCode, 0);
        EXPECT_LT (msSince (start), 5000);

        const auto requests = proxy.events ("request");
        ASSERT_GT (requests.size(), before);

        for (int i = before; i < requests.size(); ++i)
            std::cout << "    [" << c.name << "] the proxy saw " << requests[i]["request"].toString()
                      << ", login: \"" << requests[i]["login"].toString().substring (0, 40) << "\"" << std::endl;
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
        ASSERT_EQ (proxy.getConnections().size(), 1u);
        EXPECT_EQ (proxy.getConnections()[0].requestLine.rfind (c.secure ? "CONNECT updates.invalid:443 " : "GET http://updates.invalid", 0), 0u)
            << proxy.getConnections()[0].requestLine;

        // The request left behind ends by itself; where the platform's stack keeps its call
        // until the time-out, the connection stays open meanwhile.
        const bool hungUp = proxy.waitForClientHangUps (1, 2000);
        std::cout << "    [" << c.name << "] 2 s after the cancel: proxy connection "
                  << (hungUp ? "closed" : "still open") << ", threads " << countThreads() - threadsBefore
                  << " more than before" << std::endl;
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

    const bool hungUp = proxy.waitForClientHangUps (1, 3000);
    std::cout << "    3 s after the time-out the proxy connection is " << (hungUp ? "closed" : "still open") << std::endl;
}
