// The web service's worker pool and its HTTP jobs: one reply per request on the message thread,
// retries of what a retry can change, and a shutdown that leaves nothing running.
#include "LoopbackHttpServer.h"
#include "UpdateTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace updatetest;
using Reply = LoopbackHttpServer::Reply;

namespace
{
    // The tests share the members below, and gtest builds a new fixture for each test, so replies
    // and pending work do not carry over from one test to the next.
    struct WebserviceJobTest : ::testing::Test
    {
        // Runs after the test body's locals, such as its loopback server, are gone, but while the
        // members still exist. The reply callbacks hold `this`, so the service has to stop before
        // `replies` is destroyed, which happens ahead of the service itself because it is declared
        // later.
        void TearDown() override { service.shutdown(); }

        /** Sends one request and collects its replies (there must be exactly one). */
        void send (const QKHttpRequest& request, QKHttpProgressCallback progress = {})
        {
            service.sendRequestAsync (request, [this] (const QKHttpResponse& r)
            {
                // Once one reply has arrived on another thread the flag stays false, whatever
                // thread later replies come on.
                onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
                replies.push_back (r);
            }, std::move (progress));
        }

        // Returns at the first reply, so it cannot notice a second one. The tests call
        // drainMessages() afterwards and then check that `replies` holds just one entry.
        bool waitForReply (int timeoutMs = 10000)
        {
            return dispatchUntil ([this] { return ! replies.empty(); }, timeoutMs);
        }

        /** Shuts the service down; the time it took, in milliseconds. */
        long long timedShutdown()
        {
            const auto start = std::chrono::steady_clock::now();
            service.shutdown();
            return msSince (start);
        }

        // Declared first, so JUCE's message manager exists before the service is built and
        // outlives it.
        juce::ScopedJuceInitialiser_GUI juce;
        TestWebservice service;
        std::vector<QKHttpResponse> replies;
        bool onMessageThread = true;
    };

    // A status line followed at once by the blank line. Although it says 200, the tests expect the
    // client to treat it as a failed transfer and try again.
    Reply noHeadersNoBody()
    {
        Reply r;
        r.bytes = "HTTP/1.0 200 OK\r\n\r\n";
        return r;
    }

    // The URL parameter travels as the request body, so the server sees "a=1".
    QKHttpRequest post (const LoopbackHttpServer& server)
    {
        return QKHttpRequest (juce::URL (server.url ("/ws")).withParameter ("a", "1"));
    }
}

TEST_F (WebserviceJobTest, OneReplyOnTheMessageThread)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{\"success\":true}"); });
    // Atomic because the progress callback is expected to run on a worker thread while the test
    // reads the flag here.
    std::atomic<bool> progressOnMessageThread { false };

    send (post (server), [&] (int, juce::int64, juce::int64)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            progressOnMessageThread = true;
        // True lets the transfer go on; returning false cancels it, as the "a cancelled transfer"
        // case further down does.
        return true;
    });

    ASSERT_TRUE (waitForReply());
    // Gives a surplus reply the chance to arrive before the count is checked.
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_TRUE (onMessageThread);
    EXPECT_FALSE (progressOnMessageThread.load());
    EXPECT_EQ (replies[0].result, QKHttpResult::ok);
    EXPECT_EQ (replies[0].getBodyAsString(), "{\"success\":true}");
    EXPECT_EQ (server.numRequests(), 1);
}

TEST_F (WebserviceJobTest, FailedTransferIsTriedFourTimesInAll)
{
    LoopbackHttpServer server ([] (auto&, int) { return noHeadersNoBody(); });

    send (post (server));

    ASSERT_TRUE (waitForReply());
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::noConnection);
    // The first try and three retries.
    EXPECT_EQ (server.numRequests(), 4);

    // A retry has to send the parameters again in full, not an empty or doubled body.
    for (auto& request : server.getRequests())
        EXPECT_EQ (request.body, "a=1");
}

TEST_F (WebserviceJobTest, RefusedConnectionIsTriedFourTimes)
{
    const auto url = "http://127.0.0.1:" + std::to_string (LoopbackHttpServer::unusedPort()) + "/";
    std::atomic<int> attempts { 0 };

    // No server is there to count requests, so the attempts are counted by the start stage that
    // each one reports.
    send (QKHttpRequest (juce::URL (url)), [&] (int stage, juce::int64, juce::int64)
    {
        attempts += stage == QKHttpRequest::stageStarted ? 1 : 0;
        return true;
    });

    ASSERT_TRUE (waitForReply());
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::noConnection);
    EXPECT_EQ (attempts.load(), 4);
}

TEST_F (WebserviceJobTest, ARetryThatSucceedsDeliversTheGoodReply)
{
    LoopbackHttpServer server ([] (auto&, int index)
    {
        // The index counts requests from 0, so only the first attempt fails. Its failure must not
        // reach the callback.
        return index == 0 ? noHeadersNoBody() : LoopbackHttpServer::reply ("second");
    });

    send (post (server));

    ASSERT_TRUE (waitForReply());
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::ok);
    EXPECT_EQ (replies[0].getBodyAsString(), "second");
    EXPECT_EQ (server.numRequests(), 2);
}

namespace
{
    /** A server that sends a head announcing 50 bytes and 3 of them, then holds the connection.
        Served concurrently: where the platform's stack keeps a closed connection open until its
        time-out (Wine's), a retry must not wait behind the attempt that gave up. */
    std::unique_ptr<LoopbackHttpServer> stalledBodyServer()
    {
        return std::make_unique<LoopbackHttpServer> ([] (auto&, int)
        {
            Reply r;
            r.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc";
            r.holdOpenMs = 20000;
            return r;
        }, 90000, 64, LoopbackHttpServer::Serving::concurrently);
    }
}

TEST_F (WebserviceJobTest, StalledServerIsRetriedAndEndsTimedOut)
{
    ScopedLimits limits (quickLimits (400));
    auto stalled = stalledBodyServer();
    auto& server = *stalled;

    const auto start = std::chrono::steady_clock::now();
    send (post (server));

    ASSERT_TRUE (waitForReply (20000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::timedOut);
    EXPECT_EQ (server.numRequests(), 4);
    EXPECT_GE (took, 4 * 400);
    EXPECT_LT (took, 4 * 400 + 4000);
}

TEST_F (WebserviceJobTest, EveryFailureIsRetriedAndTheLastAttemptAnswers)
{
    // Every result but 0 is tried again, at most 3 more times, also those that another attempt
    // cannot change; the reply carries the last attempt's result.
    auto stopAt = [] (int stopCall)
    {
        auto calls = std::make_shared<int> (0);
        return QKHttpProgressCallback ([calls, stopCall] (int stage, juce::int64, juce::int64)
        {
            if (stage == QKHttpRequest::stageStarted)
                *calls = 0;
            return (*calls)++ != stopCall;
        });
    };

    struct Case { const char* name; std::function<Reply()> reply; QKHttpProgressCallback progress; int expected; int expectedRequests; };

    const Case cases[] {
        { "an oversized body", [] { return LoopbackHttpServer::reply (std::string ((1 << 20) + 10, 'o')); }, {}, QKHttpResult::bodyTooLarge, 4 },
        { "a stop right after connecting", [] { return LoopbackHttpServer::reply ("{}"); }, stopAt (1), QKHttpResult::cancelled, 4 },
        { "a stop while the body is read", [] { Reply r = LoopbackHttpServer::reply ("{}"); r.bytes.resize (r.bytes.size() - 1); r.holdOpenMs = 20000; return r; },
          stopAt (3), QKHttpResult::timedOut, 4 },
        { "an HTTP error status", [] { return LoopbackHttpServer::reply ("<html/>", 500, "text/html"); }, {}, QKHttpResult::ok, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        replies.clear();
        LoopbackHttpServer server ([&] (auto&, int) { return c.reply(); }, 90000, 64, LoopbackHttpServer::Serving::concurrently);

        send (post (server), c.progress);

        ASSERT_TRUE (waitForReply());
        drainMessages();

        ASSERT_EQ (replies.size(), 1u);
        EXPECT_EQ (replies[0].result, c.expected);
        EXPECT_EQ (server.numRequests(), c.expectedRequests);
    }
}

TEST_F (WebserviceJobTest, ATargetFileThatExistsIsRetriedWithoutAnyConnection)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    juce::TemporaryFile existing ("exists");
    ASSERT_TRUE (existing.getFile().replaceWithText ("keep me"));

    send (QKHttpRequest (juce::URL (server.url ("/")), false, existing.getFile().getFullPathName()));

    ASSERT_TRUE (waitForReply());
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::targetExists);
    EXPECT_EQ (server.numRequests(), 0);
    EXPECT_EQ (existing.getFile().loadFileAsString(), "keep me");
}

TEST_F (WebserviceJobTest, ADownloadThatGaveUpLeavesItsFileSoTheRetriesEndWithTargetExists)
{
    // The first attempt times out with part of the body written; its file is left behind, so
    // each of the 3 retries ends at once with result 4, which is the reply's.
    ScopedLimits limits (quickLimits (400));
    auto stalled = stalledBodyServer();
    auto& server = *stalled;
    juce::TemporaryFile folder;
    const auto target = folder.getFile().getChildFile ("download.bin");

    send (QKHttpRequest (juce::URL (server.url ("/")), false, target.getFullPathName()));

    ASSERT_TRUE (waitForReply (10000));
    drainMessages();

    ASSERT_EQ (replies.size(), 1u);
    EXPECT_EQ (replies[0].result, QKHttpResult::targetExists);
    EXPECT_EQ (server.numRequests(), 1);
    EXPECT_TRUE (target.existsAsFile());
    folder.getFile().deleteRecursively();
}

TEST_F (WebserviceJobTest, RequestsRunOneAfterTheOtherInOrder)
{
    // Echoes the body, so each reply shows which request it belongs to.
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request& r, int) { return LoopbackHttpServer::reply (r.body); });

    for (int i = 0; i < 3; ++i)
        send (QKHttpRequest (juce::URL (server.url ("/")).withParameter ("n", juce::String (i))));

    ASSERT_TRUE (dispatchUntil ([this] { return replies.size() == 3; }, 10000));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (replies[(size_t) i].getBodyAsString(), "n=" + juce::String (i));
}

TEST_F (WebserviceJobTest, ShutdownStopsTheRunningRequestDropsTheQueuedOneAndLeavesNoThread)
{
    const int threadsBefore = countThreads();
    LoopbackHttpServer server ([] (auto&, int)
    {
        Reply r;
        r.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc";
        r.holdOpenMs = 30000;
        return r;
    });
    const int serverThreads = 1;

    send (post (server));
    send (post (server));
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    juce::Thread::sleep (200);   // the first is now reading its stalled body
    EXPECT_EQ (service.getNumPendingRequests(), 2);

    const auto shutdownStart = std::chrono::steady_clock::now();
    EXPECT_LT (timedShutdown(), 2000);
    EXPECT_EQ (service.getNumPendingRequests(), 0);

    if (runningUnderWine())
    {
        // Wine's stack reads on with the closed request until its 30-second time-out: the pool's
        // thread and the read task are gone, what the one request keeps meanwhile is bounded.
        EXPECT_TRUE (threadsSettleAt (threadsBefore + serverThreads + wineThreadsPerAbandonedRequest, 1000));
        const bool hungUp = server.waitForClientHangUps (1, 500);
        reportWhatWineDid ("after the shutdown " + std::to_string (countThreads() - threadsBefore - serverThreads)
                           + " more threads ran on; the server " + (hungUp ? "saw" : "had not seen")
                           + " the hang-up " + std::to_string (msSince (shutdownStart)) + " ms after the shutdown began");
    }
    else
    {
        EXPECT_TRUE (server.waitForClientHangUps (1, 2000));

        // Neither the pool's thread nor a read task is left; only the server's own thread remains.
        EXPECT_TRUE (threadsSettleAt (threadsBefore + serverThreads, 1000));
    }

    drainMessages();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (replies.empty());
    EXPECT_EQ (server.numRequests(), 1);   // the queued request never ran
}

TEST_F (WebserviceJobTest, ShutdownWithinItsBoundWhileARequestHangsBeforeAnyReply)
{
    // The module's unload while offline: the check is still connecting (or waiting for the
    // reply) with the product's own 30-second connection time-out. Shutdown must stop it within
    // its 2000 ms, so that nothing has to be killed and no thread is left running module code.
    LoopbackHttpServer silentServer ([] (auto&, int) { Reply r; r.holdOpenMs = 60000; return r; });
    StalledLoopbackPort neverAccepts (StalledLoopbackPort::Mode::neverAccepts);

    struct Case { const char* name; std::string url; };
    const Case cases[] {
        { "a server that never accepts", neverAccepts.url ("/ws") },
        { "a server that never answers", silentServer.url ("/ws") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int threadsBefore = countThreads();

        send (QKHttpRequest (juce::URL (c.url).withParameter ("a", "1")));
        juce::Thread::sleep (500);   // the pool's thread is now inside the transfer
        ASSERT_EQ (service.getNumPendingRequests(), 1);

        EXPECT_LT (timedShutdown(), 2000);
        EXPECT_EQ (service.getNumPendingRequests(), 0);

        // Under Wine the closed request goes on until its time-out; what it keeps is bounded.
        EXPECT_TRUE (threadsSettleAt (threadsBefore + (runningUnderWine() ? wineThreadsPerAbandonedRequest : 0), 1000));

        if (runningUnderWine())
            reportWhatWineDid (std::string (c.name) + ": after the shutdown " + std::to_string (countThreads() - threadsBefore)
                               + " more threads ran on");

        drainMessages();
        EXPECT_TRUE (replies.empty());
    }

    if (runningUnderWine())
        reportWhatWineDid (std::string ("the server that never answers ")
                           + (silentServer.waitForClientHangUps (1, 500) ? "saw" : "had not yet seen") + " the hang-up");
    else
        EXPECT_TRUE (silentServer.waitForClientHangUps (1, 2000));
}

TEST_F (WebserviceJobTest, ShutdownWithoutAnyRequestAndTwice)
{
    // No request has been sent, so there is no work to stop. TearDown() then calls shutdown a
    // third time.
    service.shutdown();
    service.shutdown();
    EXPECT_EQ (service.getNumPendingRequests(), 0);
}

TEST (HttpAsyncResponseMessage, DeliversTheResponseOnceAndSwallowsAThrowingHandler)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int calls = 0;
    bool after = false;

    QKHttpResponse response;
    // A value the handler can recognise, to show that the response survives its move into the
    // message.
    response.statusCode = 201;
    (new QKHttpAsyncResponseMessage (std::move (response), [&] (const QKHttpResponse& r)
    {
        ++calls;
        EXPECT_EQ (r.statusCode, 201);
        throw std::runtime_error ("handler failed");
    }))->post();
    (new QKHttpAsyncResponseMessage (QKHttpResponse(), nullptr))->post();   // an empty callback does nothing
    // Posted last, so when it runs the two messages before it have been handled, and the exception
    // has not broken the message loop.
    juce::MessageManager::callAsync ([&] { after = true; });

    ASSERT_TRUE (dispatchUntil ([&] { return after; }, 5000));
    EXPECT_EQ (calls, 1);
}
