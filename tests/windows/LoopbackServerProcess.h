#pragma once

// The loopback servers of the Windows transfer tests (loopback_servers.py): Debian's python3, a
// Linux program that Wine starts as such, with the certificates the build made before the tests
// (GLANCEWAY_TLS_FIXTURES, a Linux path). Each logs what it saw as JSON lines, which the tests read.
#include "LoopbackHttpServer.h"
#include "LoopbackSockets.h"

#include <juce_core/juce_core.h>

#include <windows.h>

#include <atomic>

struct LoopbackServerProcess
{
    /** Starts `loopback_servers.py KIND PORT LOG ARGS...` on a free port of 127.0.0.1 and waits
        until it listens. Paths in the arguments are Linux paths. */
    LoopbackServerProcess (const juce::String& kind, const juce::StringArray& arguments)
        : port (LoopbackHttpServer::unusedPort())
    {
        static std::atomic<int> counter { 0 };
        logPath = "/tmp/glanceway-loopback-" + juce::String ((int) ::GetCurrentProcessId()) + "-"
                + juce::String (++counter) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)) + ".log";

        auto command = juce::String ("Z:\\usr\\bin\\timeout 75 /usr/bin/python3 -W ignore ")
                     + GLANCEWAY_LOOPBACK_SERVERS + " " + kind + " " + juce::String (port) + " " + logPath;

        for (const auto& a : arguments)
            command << " " << a;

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

    ~LoopbackServerProcess()
    {
        windowsFile (logPath + ".stop").create();
    }

    static juce::String fixture (const juce::String& name)   { return juce::String (GLANCEWAY_TLS_FIXTURES) + "/" + name; }

    /** The Windows name of a Linux path (Wine's drive Z: is the Linux root). */
    static juce::File windowsFile (const juce::String& linuxPath)   { return juce::File ("Z:" + linuxPath.replaceCharacter ('/', '\\')); }

    juce::String url (const juce::String& scheme, const juce::String& path) const
    {
        return scheme + "://localhost:" + juce::String (port) + path;
    }

    /** The events logged so far, each a JSON object. */
    juce::Array<juce::var> events() const
    {
        juce::Array<juce::var> all;

        for (const auto& line : juce::StringArray::fromLines (windowsFile (logPath).loadFileAsString()))
            if (line.isNotEmpty())
                all.add (juce::JSON::parse (line));

        return all;
    }

    /** The events of one kind ("request", "refused", "crl", "ended"). */
    juce::Array<juce::var> events (const juce::String& kind) const
    {
        juce::Array<juce::var> matching;

        for (const auto& e : events())
            if (e["event"].toString() == kind)
                matching.add (e);

        return matching;
    }

    bool waitForEvent (const juce::String& kind, int timeoutMs) const
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
             juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (25))
            if (! events (kind).isEmpty())
                return true;

        return ! events (kind).isEmpty();
    }

    bool waitUntilListening() const
    {
        for (int attempt = 0; attempt < 400; ++attempt)
        {
            if (! events ("listening").isEmpty())
                return true;

            ::Sleep (25);
        }

        return false;
    }

    const int port;
    juce::String logPath;
    bool started = false;
};
