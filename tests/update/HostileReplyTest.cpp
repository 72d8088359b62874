// Replies made to wear the client down: heads without end, a head that drips, a body without
// end, header bombs. Each ends by itself as a failure after the client has taken a bounded
// amount of it (the server counts what it could push before the client hung up), and a stop
// from the requester is obeyed within a second wherever the transfer is.
#include "LoopbackHttpServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace updatetest;
using Reply = LoopbackHttpServer::Reply;

namespace
{
    struct Hostile
    {
        const char* name;
        std::function<Reply()> reply;
        long long mostBytesTaken;   // what the client may take before it hangs up
    };

    Reply streaming (std::string head, std::function<std::string (int)> piece, int intervalMs = 0)
    {
        Reply r;
        r.bytes = std::move (head);
        r.stream = std::move (piece);
        r.streamIntervalMs = intervalMs;
        return r;
    }

    std::vector<Hostile> hostileReplies()
    {
        const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        constexpr long long mebibyte = 1 << 20;

        return {
            { "interim 100 Continue heads without end",
              [] { return streaming ({}, [] (int) { std::string heads; for (int i = 0; i < 20; ++i) heads += "HTTP/1.1 100 Continue\r\n\r\n"; return heads; }); },
              8 * mebibyte },
            { "header lines without end",
              [ok] { return streaming (ok, [] (int i) { return "X-Filler-" + std::to_string (i) + ": " + std::string (200, 'h') + "\r\n"; }); },
              8 * mebibyte },
            { "one header line without end",
              [ok] { return streaming (ok + "X-Bomb: ", [] (int) { return std::string (16384, 'b'); }); },
              8 * mebibyte },
            { "a body without end",
              [ok] { return streaming (ok + "Connection: close\r\n\r\n", [] (int) { return std::string (16384, 'z'); }); },
              16 * mebibyte },
        };
    }

    QKHttpRequest getRequest (const LoopbackHttpServer& server)
    {
        return QKHttpRequest (juce::URL (server.url ("/")), false, {});
    }
}

TEST (HostileReply, EachEndsByItselfAsAFailureAfterABoundedAmount)
{
    // Wine's WinHTTP bounds no reply head by its size (it reads header lines on and on, also for
    // a request that was closed): there only the connection time-out, which bounds the wait for
    // the head, ends it, so it is shortened to 2000 ms.
    const bool wine = runningUnderWine();
    ScopedLimits limits (wine ? quickLimits (60000, 2000) : QKHttpTransferLimits::get());

    for (const auto& c : hostileReplies())
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server ([&] (auto&, int) { return c.reply(); });

        const auto start = std::chrono::steady_clock::now();
        const auto response = getRequest (server).perform ({});
        const auto took = msSince (start);

        EXPECT_NE (response.result, QKHttpResult::ok);
        EXPECT_EQ (response.body.getSize(), 0u);
        EXPECT_EQ (response.headers.size(), 0);

        if (wine)
        {
            EXPECT_LT (took, 2000 + 1500);
            const auto pushedWhenBack = server.bytesStreamed();
            const bool hungUp = server.waitForClientHangUps (1, 1000);
            reportWhatWineDid (std::string (c.name) + ": result " + std::to_string (response.result) + " after "
                               + std::to_string (took) + " ms; the server had pushed " + std::to_string (pushedWhenBack)
                               + " bytes then, " + std::to_string (server.bytesStreamed()) + " a second later, "
                               + (hungUp ? "and saw the hang-up" : "without a hang-up"));
            continue;
        }

        EXPECT_LT (took, 10000);
        ASSERT_TRUE (server.waitForClientHangUps (1, 5000));
        EXPECT_LT (server.bytesStreamed(), c.mostBytesTaken);
    }
}

TEST (HostileReply, AHeadThatDripsEndsWithinTwiceTheConnectionTimeOut)
{
    // A header line every 50 ms: each wait is short, but the head never ends.
    ScopedLimits limits (quickLimits (60000, 500));
    LoopbackHttpServer server ([] (auto&, int)
    {
        return streaming ("HTTP/1.1 200 OK\r\n", [] (int i) { return "X-Drip-" + std::to_string (i) + ": d\r\n"; }, 50);
    });

    const auto start = std::chrono::steady_clock::now();
    const auto response = getRequest (server).perform ({});

    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_GE (msSince (start), 500);
    EXPECT_LT (msSince (start), 2 * 500 + 1000 + 1000);

    // Under Wine the closed request reads the drip on (each byte within the time-out).
    if (runningUnderWine())
        reportWhatWineDid (std::string ("a dripping head: ended after ") + std::to_string (msSince (start)) + " ms; the server "
                           + (server.waitForClientHangUps (1, 2000) ? "saw" : "saw no") + " hang-up within 2 s");
    else
        EXPECT_TRUE (server.waitForClientHangUps (1, 2000));
}

TEST (HostileReply, AStopIsObeyedWithinASecond)
{
    // With the product's own limits, and the drip added: the requester stops after 300 ms.
    auto cases = hostileReplies();
    cases.push_back ({ "a head that drips",
                       [] { return streaming ("HTTP/1.1 200 OK\r\n", [] (int) { return std::string ("x"); }, 50); }, 1 << 20 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server ([&] (auto&, int) { return c.reply(); });
        const int threadsBefore = countThreads();

        const auto start = std::chrono::steady_clock::now();
        const auto response = getRequest (server).perform ({}, [&] { return msSince (start) > 300; });

        const auto took = msSince (start);
        EXPECT_LT (took, 300 + 1000);
        EXPECT_NE (response.result, QKHttpResult::ok);
        EXPECT_EQ (response.body.getSize(), 0u);

        // Under Wine the closed request goes on reading what the server pushes; what it keeps
        // running meanwhile is bounded.
        if (runningUnderWine())
        {
            const auto pushedWhenBack = server.bytesStreamed();
            const bool hungUp = server.waitForClientHangUps (1, 1000);
            EXPECT_TRUE (threadsSettleAt (threadsBefore + wineThreadsPerAbandonedRequest, 1000));
            reportWhatWineDid (std::string (c.name) + ": stopped, back after " + std::to_string (took) + " ms; the server had pushed "
                               + std::to_string (pushedWhenBack) + " bytes then, " + std::to_string (server.bytesStreamed())
                               + " a second later, " + (hungUp ? "and saw the hang-up" : "without a hang-up"));
            continue;
        }

        EXPECT_TRUE (server.waitForClientHangUps (1, 2000));
        EXPECT_LT (server.bytesStreamed(), c.mostBytesTaken);
        EXPECT_TRUE (threadsSettleAt (threadsBefore, 1000));
    }
}
