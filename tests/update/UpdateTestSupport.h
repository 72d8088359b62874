#pragma once

#include "QKHttpRequest.h"
#include "QKHttpTransferLimits.h"
#include "QKWebservice.h"
#include "MessageLoopSupport.h"

#include <juce_events/juce_events.h>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <tlhelp32.h>
#else
 #include <dirent.h>
#endif
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace updatetest
{
    using testloop::dispatchUntil;
    using testloop::drainMessages;

    /** The threads of this process. */
    inline int countThreads()
    {
        int count = 0;

       #ifdef _WIN32
        const auto snapshot = ::CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);

        if (snapshot == INVALID_HANDLE_VALUE)
            return -1;

        THREADENTRY32 entry {};
        entry.dwSize = sizeof (entry);

        for (auto more = ::Thread32First (snapshot, &entry); more; more = ::Thread32Next (snapshot, &entry))
            if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
                ++count;

        ::CloseHandle (snapshot);
       #else
        if (auto* dir = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (dir))
                if (entry->d_name[0] != '.')
                    ++count;

            ::closedir (dir);
        }
       #endif

        return count;
    }

    /** True when these tests run under Wine (its ntdll exports wine_get_version), whose HTTP
        stack goes on with a request that was closed until the request's own time-out or the
        peer's close, where Windows ends it at the close. */
    inline bool runningUnderWine()
    {
       #ifdef _WIN32
        static const bool wine = ::GetProcAddress (::GetModuleHandleW (L"ntdll.dll"), "wine_get_version") != nullptr;
        return wine;
       #else
        return false;
       #endif
    }

    /** Tells what Wine's own stack did where a test checks less under Wine than elsewhere. */
    inline void reportWhatWineDid (const std::string& text)
    {
        std::printf ("[ wine     ] %s\n", text.c_str());
        std::fflush (stdout);
    }

    /** Under Wine, what one abandoned request may leave running until its time-out: the
        connection's worker, waiting for WinHTTP to let the request go, the call Wine runs for it
        on a pool thread, and the spare threads Wine's pool starts beside it (2 to 4 were seen, the
        most on a loaded machine). A bound, so that a request that left more would still fail. */
    constexpr int wineThreadsPerAbandonedRequest = 4;

    /** The milliseconds since `start`. */
    inline long long msSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }

    /** Waits (without dispatching messages) until the condition holds or the time is up; true when it held. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    /** Waits (without dispatching) until the thread count has come down to `expected`. */
    inline bool threadsSettleAt (int expected, int timeoutMs)
    {
        return waitUntil ([expected] { return countThreads() <= expected; }, timeoutMs);
    }

    /** Shortens the transfer's timings for one test and restores them afterwards. */
    struct ScopedLimits
    {
        explicit ScopedLimits (QKHttpTransferLimits limits) : saved (QKHttpTransferLimits::get())
        {
            QKHttpTransferLimits::set (limits);
        }

        ~ScopedLimits() { QKHttpTransferLimits::set (saved); }

        QKHttpTransferLimits saved;
    };

    inline QKHttpTransferLimits quickLimits (int transferLimitMs, int connectionTimeoutMs = 10000)
    {
        QKHttpTransferLimits limits;
        limits.pollIntervalMs = 50;
        limits.transferLimitMs = transferLimitMs;
        limits.connectionTimeoutMs = connectionTimeoutMs;
        return limits;
    }

    /** The web-service base is abstract; the tests use it through this. */
    struct TestWebservice : QKWebservice
    {
        ~TestWebservice() override = default;
    };
}
