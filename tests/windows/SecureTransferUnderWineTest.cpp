// The update check's transfer over https on Windows: the server's certificate is checked by the
// system (its chain engine and SSL policy), so a server whose certificate no trusted root vouches
// for gets no request. The TLS servers are Debian's openssl on 127.0.0.1, which Wine runs as the
// Linux program it is. (A trusted case cannot be made here: Wine's chain engine trusts only the
// Linux system's roots, and a test root added to the user's store is not used for chains.)
#include "LoopbackHttpServer.h"
#include "QKHttpRequest.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

namespace
{
    const juce::String fixtures = GLANCEWAY_TLS_FIXTURES;   // a Linux path

    /** openssl's test server on a free port of 127.0.0.1, answering a GET with a page of its own.
        It ends by itself after two connections (the test's probe and the transfer) or 30 s. */
    struct TlsServer
    {
        explicit TlsServer (const juce::String& certificate) : port (LoopbackHttpServer::unusedPort())
        {
            const auto path = [] (const juce::String& name) { return fixtures + "/" + name; };
            auto command = juce::String ("Z:\\usr\\bin\\timeout 30 /usr/bin/openssl s_server -quiet -www -naccept 2")
                         + " -accept 127.0.0.1:" + juce::String (port)
                         + " -cert " + path (certificate + ".pem") + " -key " + path (certificate + ".key");

            STARTUPINFOW startup {};
            startup.cb = sizeof (startup);
            PROCESS_INFORMATION process {};
            std::wstring line (command.toWideCharPointer());

            started = ::CreateProcessW (nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);

            if (started)
            {
                ::CloseHandle (process.hThread);
                ::CloseHandle (process.hProcess);
            }

            started = started && waitUntilListening();
        }

        std::string url (const std::string& path) const
        {
            return "https://127.0.0.1:" + std::to_string (port) + path;
        }

        bool waitUntilListening() const
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            address.sin_port = htons ((u_short) port);

            for (int attempt = 0; attempt < 200; ++attempt)
            {
                const auto probe = ::socket (AF_INET, SOCK_STREAM, IPPROTO_TCP);
                const bool connected = ::connect (probe, (const sockaddr*) &address, sizeof (address)) == 0;
                ::closesocket (probe);

                if (connected)
                    return true;

                ::Sleep (25);
            }

            return false;
        }

        const int port;
        bool started = false;
    };
}

TEST (SecureTransfer, AServerThatNoTrustedRootVouchesForGetsNoRequest)
{
    struct Case { const char* name; const char* certificate; };
    const Case cases[] {
        { "a certificate issued by itself",                  "selfsigned" },
        { "a certificate issued by a root nobody trusts",    "unknownroot" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TlsServer server (c.certificate);
        ASSERT_TRUE (server.started);

        const auto response = QKHttpRequest (juce::URL (server.url ("/")), false, {}).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::noConnection);
        EXPECT_EQ (response.statusCode, 0);   // no request was sent, so no reply came
        EXPECT_EQ (response.body.getSize(), 0u);
    }
}
