#pragma once

// openssl's test server for the https transfer tests under Wine: Debian's openssl (a Linux
// program, which Wine starts as such) with the certificates that the build made on Linux before
// the tests (GLANCEWAY_TLS_FIXTURES).
#include "LoopbackHttpServer.h"
#include "LoopbackSockets.h"

#include <juce_core/juce_core.h>

#include <windows.h>

/** openssl's test server on a free port of 127.0.0.1, answering a GET with a page of its own.
    It ends by itself after two connections (its own readiness probe and the transfer) or 30 s. */
struct LoopbackTlsServer
{
    explicit LoopbackTlsServer (const juce::String& certificate) : port (LoopbackHttpServer::unusedPort())
    {
        const juce::String fixtures = GLANCEWAY_TLS_FIXTURES;   // a Linux path
        const auto path = [&] (const juce::String& name) { return fixtures + "/" + name; };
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
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const auto probe = loopback::connectLoopback (port);

            if (probe >= 0)
            {
                loopback::closeSocket (probe);
                return true;
            }

            ::Sleep (25);
        }

        return false;
    }

    const int port;
    bool started = false;
};
