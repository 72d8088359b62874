// QKHttpRequest::perform against a loopback server: what a transfer reports, how it fails, and
// that it leaves no thread behind.
#include "LoopbackHttpServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace updatetest;
using Reply = LoopbackHttpServer::Reply;

namespace
{
    struct Stage
    {
        int stage;
        juce::int64 position, total;
    };

    // Records the progress calls of one transfer in the order they come. No lock guards the list,
    // so the tests read it after perform has returned. The callback holds a pointer to this
    // object, so the log must outlive the transfer and stay where it is.
    struct StageLog
    {
        // answer decides whether the transfer goes on; false asks it to stop. It gets the index of
        // the call, counted from 0, so a test can stop at an exact call whatever the timing.
        QKHttpProgressCallback callback (std::function<bool (int stage, int index)> answer = {})
        {
            return [this, answer] (int stage, juce::int64 position, juce::int64 total)
            {
                stages.push_back ({ stage, position, total });
                // The entry is already in the list, so size() - 1 is the index of this very call:
                // the first one gives 0. Without an answer function the transfer is told to go on.
                return answer == nullptr || answer (stage, (int) stages.size() - 1);
            };
        }

        // Drops positions and totals, so a test can compare the whole order of stages with one
        // expected list.
        std::vector<int> stageNumbers() const
        {
            std::vector<int> numbers;
            for (auto& s : stages)
                numbers.push_back (s.stage);
            return numbers;
        }

        std::vector<Stage> stages;
    };

    // false asks for a GET, and the empty last argument names no target file, so the body stays in
    // memory. A QKHttpRequest built from a URL alone sends a POST instead, which the redirect test
    // relies on.
    QKHttpRequest getRequest (const LoopbackHttpServer& server, const std::string& path = "/")
    {
        return QKHttpRequest (juce::URL (server.url (path)), false, {});
    }

    /** Headers promising `promised` bytes, then only the first `sent` of them, then silence. */
    Reply stallingReply (int promised, int sent, int holdMs)
    {
        Reply r;
        r.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (promised)
                  + "\r\n\r\n" + std::string ((size_t) sent, 'x');
        // With 0 the server skips the hold and ends the connection straight after the bytes, which
        // cuts the body short; a positive value keeps the connection open and silent, so the body
        // stalls.
        r.holdOpenMs = holdMs;
        return r;
    }
}

// An HTTP error is still a finished exchange: result tells how the transfer went and statusCode
// what the server said, so a caller has to look at both.
TEST (HttpTransfer, HttpErrorStatusWithBodyIsACompleteTransfer)
{
    const std::string html = "<html><body>Not here</body></html>";
    LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (html, 404, "text/html"); });

    const auto response = getRequest (server, "/missing").perform ({});

    EXPECT_EQ (response.result, QKHttpResult::ok);
    EXPECT_EQ (response.statusCode, 404);
    EXPECT_EQ (response.getBodyAsString(), juce::String (html));
    // Every field of the reply, the first one included; keys compare without case.
    EXPECT_EQ (response.headers["content-type"], "text/html");
    EXPECT_EQ (response.headers["content-length"], juce::String ((int) html.size()));
    EXPECT_EQ (response.headers["CONTENT-LENGTH"], juce::String ((int) html.size()));
    EXPECT_EQ (response.headers["Connection"], "close");
    ASSERT_EQ (server.numRequests(), 1);
    EXPECT_EQ (server.getRequests()[0].method, "GET");
}

TEST (HttpTransfer, ParametersGoFormEncodedIntoAPostBodyOrAGetQuery)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    const auto withParameters = juce::URL (server.url ("/p")).withParameter ("q", juce::String::fromUTF8 ("a b&c=d/\xc3\xa9(1)"))
                                                              .withParameter ("empty", {});
    // A space becomes %20, & is %26, = is %3D and / is %2F, while the accented letter goes as its
    // two UTF-8 bytes, %C3%A9. The brackets stay as they are, and a parameter with an empty value
    // is sent as its bare name, without =.
    const std::string encoded = "q=a%20b%26c%3Dd%2F%C3%A9(1)&empty";

    struct Case { const char* name; QKHttpRequest request; const char* method; std::string path, body; };
    const Case cases[] {
        { "a POST with parameters",    QKHttpRequest (withParameters),                 "POST", "/p",               encoded },
        { "a POST without parameters", QKHttpRequest (juce::URL (server.url ("/p"))),   "POST", "/p",               "" },
        { "a GET with parameters",     QKHttpRequest (withParameters, false, {}),       "GET",  "/p?" + encoded,    "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one server, so the count is taken afresh and each case must add exactly
        // one request.
        const int before = server.numRequests();
        ASSERT_EQ (c.request.perform ({}).result, QKHttpResult::ok);
        ASSERT_EQ (server.numRequests(), before + 1);

        // The server stores a request before it sends the reply, so once perform reports ok the
        // last entry belongs to this case.
        auto received = server.getRequests().back();
        EXPECT_EQ (received.method, c.method);
        EXPECT_EQ (received.path, c.path);
        EXPECT_EQ (received.body, c.body);

        EXPECT_EQ (received.headers["host"], "127.0.0.1:" + std::to_string (server.getPort()));
        EXPECT_EQ (received.headers["accept"], "*/*");
        // The user agent each platform's JUCE stream sent: curl's on Linux, "juce" on Windows.
       #ifdef _WIN32
        EXPECT_EQ (received.headers["user-agent"], "juce");
       #else
        // rfind with position 0 can match at the start alone, which makes this a prefix test that
        // holds for whatever version follows.
        EXPECT_EQ (received.headers["user-agent"].rfind ("curl/", 0), 0u) << received.headers["user-agent"];
       #endif

        if (std::string (c.method) == "POST")
        {
            EXPECT_EQ (received.headers["content-type"], "application/x-www-form-urlencoded");
            EXPECT_EQ (received.headers["content-length"], std::to_string (c.body.size()));
        }
        else
        {
            // count tells a field that was not sent from one that was sent empty.
            EXPECT_EQ (received.headers.count ("content-type"), 0u);
            EXPECT_EQ (received.headers.count ("content-length"), 0u);
        }
    }
}

TEST (HttpTransfer, RedirectsAreFollowedUpToFiveAndRepeatTheRequest)
{
    // "/hop/N" sends the client on to "/hop/N-1" with the status of the case; "/hop/0" answers.
    // Every redirect repeats the POST with its body and fields, as the module always sent it
    // (a GET after a 301, 302 or 303 would still carry the form's Content-length, and a server
    // would wait for a body that never comes).
    struct Case { const char* name; int status, hops; const char* location; int expected; };
    // hops is how many redirects come before the answer. Six stands just past the limit; the other
    // rows vary the status and the form of the Location field.
    const Case cases[] {
        { "five hops",             302, 5, "absolute", QKHttpResult::ok },
        { "six hops are too many", 302, 6, "absolute", QKHttpResult::noConnection },
        { "a relative location",   301, 2, "relative", QKHttpResult::ok },
        { "303",                   303, 1, "path",     QKHttpResult::ok },
        { "307",                   307, 1, "path",     QKHttpResult::ok },
        { "308",                   308, 2, "absolute", QKHttpResult::ok },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the server, because the handler holds a reference to it and may run on
        // the server's side until the server is destroyed.
        std::string base;
        LoopbackHttpServer server ([&] (const LoopbackHttpServer::Request& r, int)
        {
            const int left = std::stoi (r.path.substr (r.path.rfind ('/') + 1));

            if (left == 0)
                return LoopbackHttpServer::reply ("arrived");

            const auto next = std::to_string (left - 1);
            // For a request to /hop/2 the three forms are the full URL ending in /hop/1, the path
            // /hop/1, and a bare 1, which the client resolves against /hop/ to reach the same
            // place.
            const std::string location = std::string (c.location) == "absolute" ? base + "/hop/" + next
                                       : std::string (c.location) == "path"     ? "/hop/" + next
                                                                                 : next;
            Reply reply;
            reply.bytes = "HTTP/1.1 " + std::to_string (c.status) + " Moved\r\nLocation: " + location
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            return reply;
        });
        // The port is known once the server exists, so base is filled in here, still before the
        // first request can call the handler.
        base = server.url ("");

        const auto start = std::chrono::steady_clock::now();
        const auto response = QKHttpRequest (juce::URL (server.url ("/hop/" + std::to_string (c.hops))).withParameter ("a", "1")).perform ({});

        EXPECT_EQ (response.result, c.expected);
        EXPECT_LT (msSince (start), 3000);
        const auto requests = server.getRequests();
        // One request for the start and one for each redirect followed. Five hops make 6 requests,
        // and so do six: /hop/6 down to /hop/1, whose redirect to /hop/0 is received but not
        // followed.
        ASSERT_EQ ((int) requests.size(), juce::jmin (c.hops, 5) + 1);

        // Covers the repeats as well as the first request: a hop that turned into a GET or lost
        // its body would fail here.
        for (const auto& r : requests)
        {
            EXPECT_EQ (r.method, "POST");
            EXPECT_EQ (r.body, "a=1");
            EXPECT_EQ (r.headers.at ("content-type"), "application/x-www-form-urlencoded");
        }

        if (c.expected == QKHttpResult::ok)
        {
            EXPECT_EQ (response.statusCode, 200);
            EXPECT_EQ (response.getBodyAsString(), "arrived");
            EXPECT_EQ (requests.back().path, "/hop/0");
        }
    }
}

TEST (HttpTransfer, RedirectsLeadOnlyToHttpAddresses)
{
    // A redirect to another scheme is not followed: nothing connects to the port it names.
    ConnectionCounter ftpPort;
    // Lives outside the loop, so its count at the end covers the three cases together.
    LoopbackHttpServer elsewhere ([] (auto&, int) { return LoopbackHttpServer::reply ("arrived"); });

    struct Case { const char* name; std::string location; int expected; };
    const Case cases[] {
        { "to http",     elsewhere.url ("/"),                                              QKHttpResult::ok },
        { "to ftp",      "ftp://127.0.0.1:" + std::to_string (ftpPort.getPort()) + "/x",   QKHttpResult::noConnection },
        { "to a file",   "file:///etc/hostname",                                           QKHttpResult::noConnection },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server ([&] (auto&, int)
        {
            Reply r;
            r.bytes = "HTTP/1.1 302 Found\r\nLocation: " + c.location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            return r;
        });

        const auto response = getRequest (server).perform ({});

        // A redirect that is refused is reported as a failed transfer, not as a 302 for the caller
        // to handle.
        EXPECT_EQ (response.result, c.expected);
        EXPECT_EQ (response.getBodyAsString(), c.expected == QKHttpResult::ok ? "arrived" : "");
    }

    EXPECT_EQ (elsewhere.numRequests(), 1);
    // The counter goes up for an accepted connection whether or not a request follows, so a client
    // that connected and sent nothing would show too.
    EXPECT_EQ (ftpPort.numConnections(), 0);
}

TEST (HttpTransfer, BodiesFramedEveryWayArriveWhole)
{
    const std::string text = "{\"success\":true,\"result\":{\"plugin\":{}}}";

    struct Case { const char* name; std::string reply; };
    // Chunk sizes are hexadecimal: 5, 1A (26) and 8 add up to the 39 bytes of text, cut at 5 and
    // 31. A change to text needs new sizes here, or the framing no longer fits. The extension ;x=y
    // and the trailer field must not end up in the body.
    const Case cases[] {
        { "chunked, with an extension and a trailer",
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
          "5;x=y\r\n" + text.substr (0, 5) + "\r\n" "1A\r\n" + text.substr (5, 26) + "\r\n"
          + "8\r\n" + text.substr (31) + "\r\n" "0\r\nX-Trailer: t\r\n\r\n" },
        { "up to the end of the connection",
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + text },
        { "after an interim 100 Continue",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
          + std::to_string (text.size()) + "\r\n\r\n" + text },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reply goes out raw, without the helper that adds a Content-Length, and the server
        // ends its sending side afterwards. For the second case that end is what marks the end of
        // the body.
        LoopbackHttpServer server ([&] (auto&, int) { Reply r; r.bytes = c.reply; return r; });

        const auto response = getRequest (server).perform ({});

        // Wine's WinHttpReceiveResponse fails a reply that begins with an interim head
        // (ERROR_WINHTTP_INVALID_SERVER_RESPONSE), which Windows skips: there it must at least
        // be a clean failure.
        if (runningUnderWine() && juce::String (c.name).contains ("100 Continue") && response.result != QKHttpResult::ok)
        {
            reportWhatWineDid (std::string ("a reply ") + c.name + ": result " + std::to_string (response.result)
                               + ", status " + std::to_string (response.statusCode));
            EXPECT_EQ (response.result, QKHttpResult::noConnection);
            EXPECT_EQ (response.body.getSize(), 0u);
            EXPECT_EQ (response.headers.size(), 0);
            continue;
        }

        EXPECT_EQ (response.result, QKHttpResult::ok);
        EXPECT_EQ (response.statusCode, 200);
        EXPECT_EQ (response.getBodyAsString(), juce::String (text));
        EXPECT_EQ (response.headers["Content-Type"], "application/json");
    }
}

TEST (HttpTransfer, ChunkedBodyCutShortIsAFailedTransfer)
{
    LoopbackHttpServer server ([] (auto&, int)
    {
        Reply r;
        // The chunk size 10 is hexadecimal and promises 16 bytes, but 9 follow, and the connection
        // ends without the closing chunk of size 0.
        r.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nonly part";
        return r;
    });

    const auto response = getRequest (server).perform ({});

    // Wine's WinHTTP ends a chunked body at the peer's close as if it were complete, and says
    // nothing of the missing bytes; what it hands on must still be only what was sent.
    if (runningUnderWine() && response.result == QKHttpResult::ok)
    {
        reportWhatWineDid ("a chunked body cut short came as complete: " + std::to_string (response.body.getSize())
                           + " bytes \"" + response.getBodyAsString().toStdString() + "\"");
        EXPECT_EQ (response.getBodyAsString(), "only part");
        return;
    }

    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    // The 9 bytes that did arrive are dropped, so a caller cannot mistake them for a reply.
    EXPECT_EQ (response.body.getSize(), 0u);
}

TEST (HttpTransfer, ProgressStagesOfACompleteTransfer)
{
    const std::string body (5000, 'b');
    LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (body); });
    StageLog log;

    const auto response = getRequest (server).perform (log.callback());

    ASSERT_EQ (response.result, QKHttpResult::ok);
    // The shortest run is a start, the call right after connecting, one poll and the finish. More
    // polls may come, depending on how fast the body arrives.
    ASSERT_GE (log.stages.size(), 4u);

    EXPECT_EQ (log.stages.front().stage, QKHttpRequest::stageStarted);
    EXPECT_EQ (log.stages.front().position, 0);
    EXPECT_EQ (log.stages[1].stage, QKHttpRequest::stageTransferring);   // right after connecting
    EXPECT_EQ (log.stages[1].position, 0);
    // reply() announces the length, so the total is known before any of the body is counted.
    EXPECT_EQ (log.stages[1].total, 5000);

    // The bound leaves out the last entry, which is the finish. The number of polls in between
    // varies from run to run, so their stage is checked and not their count.
    for (size_t i = 2; i + 1 < log.stages.size(); ++i)
        EXPECT_EQ (log.stages[i].stage, QKHttpRequest::stageTransferring);

    EXPECT_EQ (log.stages[log.stages.size() - 2].position, 5000);        // the last poll saw it all
    EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFinished);
    EXPECT_EQ (log.stages.back().position, 5000);
    EXPECT_EQ (log.stages.back().total, 5000);
}

TEST (HttpTransfer, BodyTextFollowsItsByteOrderMark)
{
    // The literal is split before the e because a hex escape takes in as many hex digits as
    // follow: \x9fe would be read as one oversized character.
    const auto text = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 {\"a\":1}");
    const auto utf8 = std::string (text.toRawUTF8());

    auto utf16 = [&] (bool littleEndian)
    {
        // The byte order mark U+FEFF comes first, in the byte order of the text: FF FE for
        // little-endian, FE FF for big-endian.
        std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";
        for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
        {
            const auto unit = (juce::uint16) *p;   // all of this text is in the basic plane
            const char lo = (char) (unit & 0xff), hi = (char) (unit >> 8);
            // The check mark U+2713, for example, becomes 13 27 in little-endian order and 27 13
            // in big-endian order.
            bytes += littleEndian ? std::string { lo, hi } : std::string { hi, lo };
        }
        return bytes;
    };

    const std::vector<std::pair<std::string, std::string>> bodies {
        { "UTF-8",             utf8 },
        { "UTF-8 with BOM",    "\xef\xbb\xbf" + utf8 },
        { "UTF-16 LE with BOM", utf16 (true) },
        { "UTF-16 BE with BOM", utf16 (false) },
    };

    for (const auto& [name, bytes] : bodies)
    {
        SCOPED_TRACE (name);
        // The content type names no charset, so the bytes themselves are what tells the encodings
        // apart; without a mark they must be read as UTF-8.
        LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (bytes, 200, "text/plain"); });

        const auto response = getRequest (server).perform ({});

        ASSERT_EQ (response.result, QKHttpResult::ok);
        // The stored body keeps the mark: the second one is 3 bytes longer than the first, though
        // both give the same text.
        EXPECT_EQ (response.body.getSize(), bytes.size());
        EXPECT_EQ (response.getBodyAsString(), text);
    }
}

TEST (HttpTransfer, BodyInMemoryIsCappedAtOneMebibyte)
{
    // 1 << 20 is 1048576 bytes, and a body of just that size must still pass.
    constexpr size_t limit = 1 << 20;

    struct Case { const char* name; size_t size; bool announced; int expected; };
    // The two failing rows differ in what gives the size away: one states it in Content-Length,
    // the other leaves the client to count bytes as they come.
    const Case cases[] {
        { "exactly the limit",            limit,     true,  QKHttpResult::ok },
        { "one byte over, announced",     limit + 1, true,  QKHttpResult::bodyTooLarge },
        { "far over, length not given",   3 * limit, false, QKHttpResult::bodyTooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server ([&] (auto&, int)
        {
            Reply r;
            r.bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            if (c.announced)
                r.bytes += "Content-Length: " + std::to_string (c.size) + "\r\n";
            r.bytes += "Connection: close\r\n\r\n" + std::string (c.size, 'z');
            return r;
        });
        StageLog log;

        const auto response = getRequest (server).perform (log.callback());

        EXPECT_EQ (response.result, c.expected);

        if (c.expected == QKHttpResult::ok)
        {
            EXPECT_EQ (response.body.getSize(), c.size);
            EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFinished);
        }
        else
        {
            // A body over the limit is not handed on in part, and the headers are withheld with
            // it: the caller gets the result code instead of the first mebibyte.
            EXPECT_EQ (response.body.getSize(), 0u);
            EXPECT_EQ (response.headers.size(), 0);
            EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFailed);
        }
    }
}

TEST (HttpTransfer, ReplyWithoutHeaderFieldsOrBodyCountsAsNoConnection)
{
    LoopbackHttpServer server ([] (auto&, int) { Reply r; r.bytes = "HTTP/1.0 200 OK\r\n\r\n"; return r; });

    const auto response = getRequest (server).perform ({});

    EXPECT_EQ (server.numRequests(), 1);
    // The server did answer, and statusCode keeps its 200, but the result still says there was no
    // connection. A caller that looked at the status alone would take this for a success.
    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_EQ (response.statusCode, 200);
}

TEST (HttpTransfer, BodyCutShortIsAFailedTransfer)
{
    // The server promises 1000 bytes, sends 10 and hangs up: a partial body is not a reply.
    LoopbackHttpServer server ([] (auto&, int) { return stallingReply (1000, 10, 0); });
    StageLog log;

    const auto response = getRequest (server).perform (log.callback());

    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_EQ (response.body.getSize(), 0u);
    EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFailed);
}

TEST (HttpTransfer, RefusedConnection)
{
    // The port was bound a moment ago and then released, so it is a valid number on which nothing
    // should be listening.
    const auto url = "http://127.0.0.1:" + std::to_string (LoopbackHttpServer::unusedPort()) + "/";
    StageLog log;

    const auto response = QKHttpRequest (juce::URL (url)).perform (log.callback());

    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_EQ (response.statusCode, 0);
    // Stage 3 is first reported once a connection is made, so it must not appear between the start
    // and the failure.
    EXPECT_EQ (log.stageNumbers(), (std::vector<int> { QKHttpRequest::stageStarted, QKHttpRequest::stageFailed }));
}

TEST (HttpTransfer, StalledBodyGivesUpAfterTheTransferLimitAndHangsUp)
{
    // The whole transfer gets 600 ms, while the server below stays silent for 20 s, so it is the
    // client that has to end this.
    ScopedLimits limits (quickLimits (600));
    LoopbackHttpServer server ([] (auto&, int) { return stallingReply (100, 10, 20000); });
    // Taken after the server has started its own thread, so that this thread is in both counts.
    const int threadsBefore = countThreads();
    StageLog log;

    const auto start = std::chrono::steady_clock::now();
    const auto response = getRequest (server).perform (log.callback());
    const auto took = msSince (start);

    EXPECT_EQ (response.result, QKHttpResult::timedOut);
    // The head did arrive, so the status is known even though the headers and the 10 bytes of body
    // are withheld.
    EXPECT_EQ (response.statusCode, 200);
    EXPECT_EQ (response.headers.size(), 0);
    EXPECT_EQ (response.body.getSize(), 0u);
    EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFailed);
    EXPECT_GE (took, 550);
    EXPECT_LT (took, 3000);

    // 600 ms in 50 ms polls: 12 progress calls while reading, after the first stage 3.
    int polls = 0;
    // Index 0 is the start and index 1 the call right after connecting, so counting begins at 2.
    // The last entry is the failure and adds nothing.
    for (size_t i = 2; i < log.stages.size(); ++i)
        polls += log.stages[i].stage == QKHttpRequest::stageTransferring ? 1 : 0;
    EXPECT_EQ (polls, 12);

    // The stream was cancelled, not abandoned: the connection is closed and the reader is gone.
    // Under Wine the closed request reads on until its own time-out (10 s here): the server sees
    // the hang-up then, and the threads it kept are gone once Wine's pool lets its idle threads go
    // (up to another 10 s seen on a loaded machine).
    if (runningUnderWine())
    {
        const auto gaveUp = std::chrono::steady_clock::now();
        const int lingering = countThreads() - threadsBefore;
        EXPECT_LE (lingering, wineThreadsPerAbandonedRequest);
        // The 10 s time-out of the closed request plus 3 s of slack.
        EXPECT_TRUE (server.waitForClientHangUps (1, 10000 + 3000));
        const auto hungUpAfter = msSince (gaveUp);
        EXPECT_TRUE (threadsSettleAt (threadsBefore, 30000));
        reportWhatWineDid ("after the give-up " + std::to_string (lingering) + " more threads ran; the server saw the hang-up "
                           + std::to_string (hungUpAfter) + " ms later, the threads were gone " + std::to_string (msSince (gaveUp))
                           + " ms later (connection time-out 10000 ms)");
        return;
    }

    EXPECT_TRUE (server.waitForClientHangUps (1, 2000));
    // An exact match: a single reader thread left behind would make the count one higher.
    EXPECT_EQ (countThreads(), threadsBefore);
}

TEST (HttpTransfer, ServerThatNeverAnswersEndsWithTheConnectionTimeout)
{
    // The transfer may take 60 s but the connection 1 s, so an end within 5 s points to the
    // connection time-out and not to the transfer limit.
    ScopedLimits limits (quickLimits (60000, 1000));
    // The reply has no bytes: the server reads the request, then stays silent for up to 20 s
    // without sending even a status line.
    LoopbackHttpServer server ([] (auto&, int) { Reply r; r.holdOpenMs = 20000; return r; });

    const auto start = std::chrono::steady_clock::now();
    const auto response = getRequest (server).perform ({});

    // No reply ever began, so this is noConnection; timedOut is the result for a body that takes
    // too long or is given up.
    EXPECT_EQ (response.result, QKHttpResult::noConnection);
    EXPECT_LT (msSince (start), 5000);
}

TEST (HttpTransfer, ProgressCallbackStops)
{
    // A stop before the body is read (at the start, or right after connecting) is a cancel; a
    // stop while it is read is a give-up: result 2, reported as stage 5.
    struct Case { const char* name; int stopAtCall; bool expectRequest; int expected; };
    // stopAtCall is the index of the progress call that answers false: 0 is the start, 1 the call
    // after connecting, 2 the first poll and 4 the third.
    const Case cases[] {
        { "at the start, before connecting", 0, false, QKHttpResult::cancelled },
        { "right after connecting",          1, true,  QKHttpResult::cancelled },
        { "after the first wait",            2, true,  QKHttpResult::timedOut },
        { "while the body is read",          4, true,  QKHttpResult::timedOut },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedLimits limits (quickLimits (5000));
        LoopbackHttpServer server ([] (auto&, int) { return stallingReply (100, 10, 20000); });
        StageLog log;

        const auto start = std::chrono::steady_clock::now();
        const auto response = getRequest (server).perform (log.callback ([&] (int, int index) { return index != c.stopAtCall; }));

        EXPECT_EQ (response.result, c.expected);
        // Half of the 5 s transfer limit, so a transfer that ignored the stop and ran into the
        // limit would fail here.
        EXPECT_LT (msSince (start), 2500);
        EXPECT_EQ (server.numRequests(), c.expectRequest ? 1 : 0);
        EXPECT_EQ (response.body.getSize(), 0u);
        EXPECT_EQ (response.headers.size(), 0);

        if (c.stopAtCall >= 2)
        {
            // Stopping at call 4 leaves calls 0 to 4 and then the failure, 6 entries in all.
            ASSERT_EQ ((int) log.stages.size(), c.stopAtCall + 2);
            EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFailed);
            // The failure reports position 0, although the server did send 10 bytes.
            EXPECT_EQ (log.stages.back().position, 0);
        }
        else
        {
            // A cancel has no closing call: the entry answered with false is the last one, so a
            // stop at call 1 leaves 2 entries.
            EXPECT_EQ ((int) log.stages.size(), c.stopAtCall + 1);
        }
    }
}

TEST (HttpTransfer, AStopInTheWaitThatCompletedTheBodyIsNotObeyed)
{
    // The body arrives within the first wait (a long one here); the stage 3 after it says stop,
    // but the body is already whole: the transfer succeeded.
    auto quick = quickLimits (20000);
    // A wait of 3 s gives the five bytes ample time to arrive before the poll that says stop. With
    // a short wait the body might still be incomplete at that poll, and the stop would count.
    quick.pollIntervalMs = 3000;
    ScopedLimits limits (quick);
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("whole"); });
    StageLog log;

    // Calls 0 and 1 go on; the poll at index 2 and the finish at index 3 both answer false, and
    // neither changes the result.
    const auto response = getRequest (server).perform (log.callback ([] (int, int index) { return index < 2; }));

    EXPECT_EQ (response.result, QKHttpResult::ok);
    EXPECT_EQ (response.getBodyAsString(), "whole");
    EXPECT_EQ (log.stageNumbers(), (std::vector<int> { QKHttpRequest::stageStarted, QKHttpRequest::stageTransferring,
                                                       QKHttpRequest::stageTransferring, QKHttpRequest::stageFinished }));
}

TEST (HttpTransfer, ABodyThatTricklesInIsPolledForTheTransferLimitNotCutByItsRate)
{
    // The product's figures scaled down 30 times: a connection time-out of 1000 ms (30000), a
    // transfer limit of 4000 ms (120000) in 100 ms polls. The body comes a byte every 300 ms,
    // about 3 bytes/s, far below 100 bytes/s: no single wait is as long as the time-out, so
    // only the transfer limit ends it, with result 2 and stage 5. A gap longer than the time-out
    // ends the transfer at once with result 1.
    struct Case { const char* name; int gapMs; int expected; long long atLeastMs, below; };
    // The first row must last about the 4000 ms of the transfer limit, the second about the 1000
    // ms of the time-out. The second row's upper bound of 2400 lies below its gap of 2500, so the
    // transfer has to fail before the next byte is due.
    const Case cases[] {
        { "a byte every 300 ms",     300,  QKHttpResult::timedOut,     3900, 6000 },
        { "a silence of 2500 ms",    2500, QKHttpResult::noConnection, 900,  2400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto quick = quickLimits (4000, 1000);
        quick.pollIntervalMs = 100;
        ScopedLimits limits (quick);

        LoopbackHttpServer server ([&] (auto&, int)
        {
            Reply r;
            r.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx";
            // 200 pieces of one byte, 300 ms apart, would take 60 s and still fall short of the
            // promised 1000, so the body cannot complete and the server does not end first. An
            // empty piece ends the stream.
            r.stream = [] (int index) { return index < 200 ? std::string ("x") : std::string(); };
            r.streamIntervalMs = c.gapMs;
            return r;
        });
        StageLog log;

        const auto start = std::chrono::steady_clock::now();
        const auto response = getRequest (server).perform (log.callback());
        const auto took = msSince (start);

        EXPECT_EQ (response.result, c.expected);
        EXPECT_GE (took, c.atLeastMs);
        EXPECT_LT (took, c.below);
        EXPECT_EQ (response.body.getSize(), 0u);
        EXPECT_EQ (log.stages.back().stage, QKHttpRequest::stageFailed);

        if (c.expected == QKHttpResult::timedOut)
        {
            // 4000 ms in 100 ms polls: 40 stage 3 calls after the first, the last seeing bytes.
            int polls = 0;
            for (size_t i = 2; i < log.stages.size(); ++i)
                polls += log.stages[i].stage == QKHttpRequest::stageTransferring ? 1 : 0;
            EXPECT_EQ (polls, 40);
            // At one byte every 300 ms about 13 can follow the first within 4000 ms. Asking for
            // more than 5 leaves room for a slow machine and still proves that the body kept
            // moving.
            EXPECT_GT (log.stages[log.stages.size() - 2].position, 5);
        }
    }
}

TEST (HttpTransfer, AnAbortStopsTheTransferPromptlyInEveryStage)
{
    // With the product's own limits: nothing here would end by itself within 30 seconds.
    LoopbackHttpServer silentServer ([] (auto&, int) { Reply r; r.holdOpenMs = 60000; return r; });
    LoopbackHttpServer stallingServer ([] (auto&, int) { return stallingReply (100, 10, 60000); });
    // The queue of this port is already full, so a connect to it does not complete. The port below
    // lets the connect complete, but nobody reads from it, so a large enough body gets stuck on
    // the way.
    StalledLoopbackPort neverAccepts (StalledLoopbackPort::Mode::neverAccepts);
    StalledLoopbackPort neverReads (StalledLoopbackPort::Mode::neverReads);

    // More than the loopback sockets can hold while nobody reads.
    const auto hugeForm = juce::URL (neverReads.url ("/")).withParameter ("blob", juce::String::repeatedString ("x", 16 << 20));

    // hangsUpOn is the server that must notice the client leaving. It is null where there is none
    // to ask: the stalled ports do not count hang-ups, and an HTTP server does so only after it
    // has read a request, which a TLS handshake is not.
    struct Case { const char* name; QKHttpRequest request; LoopbackHttpServer* hangsUpOn; };
    const Case cases[] {
        { "connecting to a server that never accepts", QKHttpRequest (juce::URL (neverAccepts.url ("/"))), nullptr },
        { "shaking hands with a server that never answers",
          QKHttpRequest (juce::URL (juce::String (silentServer.url ("/")).replace ("http://", "https://"))),   nullptr },
        { "sending to a server that never reads",      QKHttpRequest (hugeForm),                            nullptr },
        { "waiting for a reply that never comes",      getRequest (silentServer),                           &silentServer },
        { "reading a body that stalls",                getRequest (stallingServer),                         &stallingServer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int threadsBefore = countThreads();
        const auto start = std::chrono::steady_clock::now();

        // There is no progress callback here: the second argument is asked during the transfer,
        // and true ends it. The 300 ms let each request get as far as the stage its case names.
        const auto response = c.request.perform ({}, [&] { return msSince (start) > 300; });

        EXPECT_EQ (response.result, QKHttpResult::cancelled);
        EXPECT_LT (msSince (start), 1000);
        EXPECT_EQ (response.body.getSize(), 0u);

        // Under Wine the closed request goes on until its 30-second time-out: the caller is
        // back at once all the same, and what the request keeps running meanwhile is bounded.
        if (runningUnderWine())
        {
            const auto took = msSince (start);
            const int lingering = countThreads() - threadsBefore;
            EXPECT_LE (lingering, wineThreadsPerAbandonedRequest);
            // With no server to ask, the wait is skipped and the report leaves the hang-up out.
            const bool hungUp = c.hangsUpOn == nullptr || c.hangsUpOn->waitForClientHangUps (1, 500);
            reportWhatWineDid (std::string (c.name) + ": back after " + std::to_string (took) + " ms, "
                               + std::to_string (lingering) + " more threads ran on"
                               + (c.hangsUpOn != nullptr ? (hungUp ? ", the server saw the hang-up" : ", the server saw no hang-up yet") : ""));
            continue;
        }

        // Checked right after the return, so a helper thread must have ended by then and not
        // merely be on its way out.
        EXPECT_EQ (countThreads(), threadsBefore);

        // A server's count runs on through the cases, but each server is named in one row, so
        // waiting for 1 is enough.
        if (c.hangsUpOn != nullptr)
            EXPECT_TRUE (c.hangsUpOn->waitForClientHangUps (1, 2000));
    }
}

TEST (HttpTransfer, DownloadIntoATargetFile)
{
    // The control bytes at the end show that the file gets the data as it came, not as cleaned-up
    // text.
    const std::string body = "file body \x01\x02\x03";
    LoopbackHttpServer server ([&] (auto&, int) { return LoopbackHttpServer::reply (body, 200, "application/octet-stream"); });
    // TemporaryFile picks an unused name and creates nothing, so neither this folder nor the one
    // inside it exists yet: the download has to make both.
    juce::TemporaryFile folder;
    const auto target = folder.getFile().getChildFile ("new folder").getChildFile ("download.bin");

    const auto response = QKHttpRequest (juce::URL (server.url ("/")), false, target.getFullPathName()).perform ({});

    EXPECT_EQ (response.result, QKHttpResult::ok);
    EXPECT_EQ (response.body.getSize(), 0u);   // the body went to the file
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written.toString(), juce::String::fromUTF8 (body.data(), (int) body.size()));
    // TemporaryFile deletes its path as a single item, which fails for a folder with contents, so
    // the tree is removed here first.
    folder.getFile().deleteRecursively();
}

// The target is checked first: an unusable one ends perform before the start is reported or a
// request is sent.
TEST (HttpTransfer, TargetFileChecksSendNothing)
{
    LoopbackHttpServer server ([] (auto&, int) { return LoopbackHttpServer::reply ("{}"); });
    juce::TemporaryFile existing ("exists");
    // The file has to exist for the first case, and its text shows at the end that nothing
    // overwrote it.
    ASSERT_TRUE (existing.getFile().replaceWithText ("keep me"));
    juce::TemporaryFile plainFile ("plain");
    ASSERT_TRUE (plainFile.getFile().replaceWithText ("a file, not a folder"));

    struct Case { const char* name; juce::String target; int expected; };
    // A folder in the target's place counts as existing, just like a file. In the third row the
    // parent of x.bin is a plain file, so no folder can be made there.
    const Case cases[] {
        { "an existing file",           existing.getFile().getFullPathName(),                          QKHttpResult::targetExists },
        { "an existing folder",         juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName(), QKHttpResult::targetExists },
        { "a folder that is a file",    plainFile.getFile().getChildFile ("x.bin").getFullPathName(),   QKHttpResult::targetNotWritable },
        { "a relative path",            "relative/x.bin",                                               QKHttpResult::targetNotWritable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StageLog log;
        const auto response = QKHttpRequest (juce::URL (server.url ("/")), false, c.target).perform (log.callback());

        EXPECT_EQ (response.result, c.expected);
        // Not even the start is reported, unlike a refused connection, which gives a start and a
        // failure.
        EXPECT_TRUE (log.stages.empty());
    }

    EXPECT_EQ (server.numRequests(), 0);
    EXPECT_EQ (existing.getFile().loadFileAsString(), "keep me");
}
