#pragma once

#include "QKHttpClientAsyncRequest.h"

/** What went wrong with a web-service call. */
struct QKWebserviceError
{
    enum Code : int
    {
        httpError         = 2000,  // the transfer failed; `detail` holds its QKHttpResult
        couldNotParse     = 1001,
        badResponse       = 1002,
        unknownServerCode = -1
    };

    juce::String message;
    int code = 0;
    int detail = 0;
};

/** A web-service reply read from its envelope: "success", "result" and "error". */
struct QKWebserviceResult
{
    juce::var result;
    QKWebserviceError error;
    bool success = false;
};

/** Base of the product's web-service clients: runs requests one after the other on a worker pool
    of its own (one thread, made on the first request) and reads the service's JSON reply
    envelope. The plug-in object shuts it down before the module goes away. */
class QKWebservice
{
public:
    virtual ~QKWebservice() = 0;

    /** Message thread; returns at once. onResponse runs later on the message thread, once. */
    void sendRequestAsync (const QKHttpRequest& request,
                           QKHttpAsyncResponseMessage::Callback onResponse,
                           QKHttpProgressCallback onProgress);

    /** Removes every request (queued ones get no reply, a running one is stopped and waited for
        at most 2000 ms) and deletes the worker pool. */
    void shutdown();

    /** As shutdown, but keeps the pool for later requests. */
    void removeAllRequests();

    /** Requests queued or running. */
    int getNumPendingRequests() const;

    static QKWebserviceResult parseResponse (const QKHttpResponse& response);
    static QKWebserviceError parseError (const juce::var& error);

    /** Replies nested deeper than this are refused unread (JUCE's parser recurses per level). */
    static constexpr int maxReplyNesting = 256;

protected:
    QKWebservice() = default;

private:
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKWebservice)
};
