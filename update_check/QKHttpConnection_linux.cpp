// QKHttpConnection on Linux: libcurl's multi interface, driven on the reading thread. JUCE's own
// curl stream cannot be used here: its cancel() frees the transfer but leaves the reading thread
// inside select() until curl's next deadline, which while connecting is the whole connection
// time-out. Here every wait is curl_multi_poll, which cancel() wakes at once (curl_multi_wakeup).
#include "QKHttpConnection.h"
#include "QKHttpTestTrust.h"
#include "QKHttpWireFormat.h"

#if JUCE_LINUX

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // What one exchange may keep of reply heads (interim ones and redirects included).
    constexpr int maxReplyHeads = 16;
    constexpr size_t maxHeaderBytes = 64 * 1024;

    std::mutex& testTrustLock()
    {
        static std::mutex lock;
        return lock;
    }

    QKHttpTestTrust& testTrust()
    {
        static QKHttpTestTrust trust;
        return trust;
    }

    // curl_multi_init may initialise libcurl, which older versions do not do thread-safely.
    std::mutex& curlInitialisationLock()
    {
        static std::mutex lock;
        return lock;
    }

    /** libcurl looks names up on a thread of its own. A transfer stopped meanwhile is told not
        to wait for that thread (CURLOPT_QUICK_EXIT: the lookup may take as long as the system's
        resolver likes, and the module's unload must not), so the thread finishes by itself and
        then runs libcurl's code once more, possibly after the module was unloaded. libcurl is
        therefore kept loaded for the life of the process; the thread runs nothing of ours. */
    void keepLibcurlLoaded()
    {
        static std::once_flag once;

        std::call_once (once, []
        {
            Dl_info info {};

            if (::dladdr ((void*) &curl_multi_init, &info) != 0 && info.dli_fname != nullptr)
                ::dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        });
    }
}

//==============================================================================
struct QKHttpConnection::Native
{
    Native (const QKHttpRequest& request, int timeoutMs)
    {
        keepLibcurlLoaded();

        {
            const std::lock_guard<std::mutex> guard (curlInitialisationLock());
            multi = curl_multi_init();
        }

        easy = curl_easy_init();

        ready = multi != nullptr && easy != nullptr
                 && configure (request, timeoutMs)
                 && curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    ~Native()
    {
        if (ready)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        curl_slist_free_all (requestHeaders);

        const std::lock_guard<std::mutex> guard (curlInitialisationLock());

        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    bool configure (const QKHttpRequest& request, int timeoutMs)
    {
        auto outgoing = QKHttpWireFormat::describe (request);
        const bool post = outgoing.post;

        address = outgoing.address.toStdString();
        postData = std::move (outgoing.body);

        for (const auto& field : outgoing.headerFields)
            requestHeaders = curl_slist_append (requestHeaders, field.toRawUTF8());

        if (post && requestHeaders == nullptr)
            return false;

        const auto* version = curl_version_info (CURLVERSION_NOW);
        userAgent = std::string ("curl/") + (version != nullptr ? version->version : "");

        // A secure request stays secure: its redirects go to https only.
        const bool secure = juce::String (address).startsWithIgnoreCase ("https:");
        idleLimit = std::chrono::milliseconds (juce::jmax (1, timeoutMs));

        {
            const std::lock_guard<std::mutex> guard (testTrustLock());
            caFile = testTrust().caFile.toStdString();
            crlFile = testTrust().crlFile.toStdString();
        }

        bool ok = curl_easy_setopt (easy, CURLOPT_URL, address.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, 5L) == CURLE_OK
               // A redirect repeats the POST: curl would otherwise fetch the new place with a GET
               // that still carries the form's header fields, Content-length included.
               && curl_easy_setopt (easy, CURLOPT_POSTREDIR, (long) CURL_REDIR_POST_ALL) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_SSLVERSION, (long) CURL_SSLVERSION_TLSv1_2) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Native::onBody) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &Native::onHeader) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, &Native::onProgress) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_XFERINFODATA, this) == CURLE_OK;

        if (ok && ! caFile.empty())
            ok = curl_easy_setopt (easy, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;

        if (ok && ! crlFile.empty())
            ok = curl_easy_setopt (easy, CURLOPT_CRLFILE, crlFile.c_str()) == CURLE_OK;

        if (ok && post)
            ok = curl_easy_setopt (easy, CURLOPT_POST, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) postData.getSize()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_POSTFIELDS, postData.isEmpty() ? "" : postData.getData()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_HTTPHEADER, requestHeaders) == CURLE_OK;

        // A time-out of 0 would mean none at all to curl. After the connection, the time-out
        // bounds each wait for the other side (runUntil), not a rate: curl's low-speed limit
        // would cut a reply that trickles in slowly but steadily.
        if (ok && timeoutMs > 0)
            ok = curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeoutMs) == CURLE_OK;

        return ok;
    }

    void madeHeadway() { lastHeadway = Clock::now(); }

    /** Lets curl work until the condition holds, the exchange has ended, it was cancelled or it
        made no headway for the time-out. Each wait lasts until the sockets are ready, curl's own
        next deadline, the end of the time-out or a cancel. */
    template <typename Condition>
    void runUntil (Condition&& isMet)
    {
        while (! cancelled.load())
        {
            int running = 0;

            if (curl_multi_perform (multi, &running) != CURLM_OK)
            {
                broken = true;
                return;
            }

            int left = 0;

            while (auto* message = curl_multi_info_read (multi, &left))
            {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                {
                    result = message->data.result;
                    done = true;
                }
            }

            if (done || isMet())
                return;

            const auto idle = Clock::now() - lastHeadway;

            if (idle >= idleLimit)
            {
                broken = true;
                return;
            }

            const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds> (idleLimit - idle).count() + 1;

            if (curl_multi_poll (multi, nullptr, 0, (int) juce::jlimit<long long> (1, 1000, waitMs), nullptr) != CURLM_OK)
            {
                broken = true;
                return;
            }
        }
    }

    bool hasFailed() const
    {
        return ! ready || broken || cancelled.load() || (done && result != CURLE_OK);
    }

    static size_t onBody (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Native*> (user);
        const auto numBytes = size * count;
        self.pending.insert (self.pending.end(), data, data + numBytes);
        self.bodyStarted = true;
        self.madeHeadway();
        return numBytes;
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Native*> (user);
        const auto numBytes = size * count;

        // A server that sends head after head ("100 Continue" without end) or endless header
        // lines is cut off: returning less than was given makes curl fail the exchange.
        self.headerBytes += numBytes;

        if (self.headerBytes > maxHeaderBytes)
            return 0;

        const auto line = juce::String::fromUTF8 (data, (int) numBytes).trimEnd();
        self.madeHeadway();

        // Each response (a redirect, an interim "100 Continue") starts with its status line;
        // only the last one's fields are kept.
        if (line.startsWithIgnoreCase ("HTTP/") && ! line.containsChar (':'))
        {
            if (++self.numHeads > maxReplyHeads)
                return 0;

            self.headerLines.clear();
        }
        else if (line.isNotEmpty())
        {
            self.headerLines.add (line);
        }

        return numBytes;
    }

    /** Counts what goes out as headway too: a large request that the server takes slowly is
        not a stall. */
    static int onProgress (void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        auto& self = *static_cast<Native*> (user);

        if (downloaded != self.downloadedSoFar || uploaded != self.uploadedSoFar)
        {
            self.downloadedSoFar = downloaded;
            self.uploadedSoFar = uploaded;
            self.madeHeadway();
        }

        return self.cancelled.load() ? 1 : 0;
    }

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;   // curl keeps pointers to these and to postData
    std::string address, userAgent, caFile, crlFile;
    juce::MemoryBlock postData;
    bool ready = false;

    // The reading thread's alone.
    std::vector<char> pending;
    size_t pendingStart = 0;
    juce::StringArray headerLines;
    size_t headerBytes = 0;
    int numHeads = 0;
    curl_off_t downloadedSoFar = 0, uploadedSoFar = 0;
    Clock::duration idleLimit {};
    Clock::time_point lastHeadway = Clock::now();
    bool bodyStarted = false, done = false, broken = false;
    CURLcode result = CURLE_OK;

    std::atomic<bool> cancelled { false };
};

//==============================================================================
QKHttpConnection::QKHttpConnection (const QKHttpRequest& request, int timeoutMs)
    : native (std::make_unique<Native> (request, timeoutMs))
{
}

QKHttpConnection::~QKHttpConnection() = default;

bool QKHttpConnection::open()
{
    if (! native->ready)
        return false;

    native->madeHeadway();
    native->runUntil ([this] { return native->bodyStarted; });
    return ! native->hasFailed() && (native->bodyStarted || native->done);
}

int QKHttpConnection::read (void* buffer, int maxBytes)
{
    auto& n = *native;

    if (! n.ready || maxBytes <= 0)
        return 0;

    if (n.pendingStart == n.pending.size())
    {
        n.pending.clear();
        n.pendingStart = 0;
        n.runUntil ([&n] { return ! n.pending.empty(); });
    }

    const auto numBytes = juce::jmin ((size_t) maxBytes, n.pending.size() - n.pendingStart);

    if (numBytes == 0 || n.cancelled.load())
        return 0;

    std::memcpy (buffer, n.pending.data() + n.pendingStart, numBytes);
    n.pendingStart += numBytes;
    return (int) numBytes;
}

bool QKHttpConnection::hasFailed() const
{
    return native->hasFailed();
}

int QKHttpConnection::getStatusCode() const
{
    long code = 0;

    if (native->easy == nullptr || curl_easy_getinfo (native->easy, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;

    return (int) code;
}

juce::StringPairArray QKHttpConnection::getResponseHeaders() const
{
    return QKHttpWireFormat::parseHeaderLines (native->headerLines);
}

juce::int64 QKHttpConnection::getTotalLength() const
{
    curl_off_t length = -1;

    if (native->easy == nullptr
         || curl_easy_getinfo (native->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;

    return (juce::int64) length;
}

void QKHttpConnection::cancel()
{
    native->cancelled = true;

    if (native->multi != nullptr)
        curl_multi_wakeup (native->multi);
}

//==============================================================================
void QKHttpTestTrust::set (const QKHttpTestTrust& trust)
{
    const std::lock_guard<std::mutex> guard (testTrustLock());
    testTrust() = trust;
}

QKHttpTestTrust QKHttpTestTrust::get()
{
    const std::lock_guard<std::mutex> guard (testTrustLock());
    return testTrust();
}

#endif
