#include "QKHttpClientAsyncRequest.h"

QKHttpClientAsyncRequest::QKHttpClientAsyncRequest (const QKHttpRequest& r,
                                                    QKHttpAsyncResponseMessage::Callback onReply,
                                                    QKHttpProgressCallback onProg)
    : juce::ThreadPoolJob ("QKHttpClientAsyncRequest"),
      request (r),
      onResponse (std::move (onReply)),
      onProgress (std::move (onProg))
{
}

QKHttpClientAsyncRequest::~QKHttpClientAsyncRequest() = default;

juce::ThreadPoolJob::JobStatus QKHttpClientAsyncRequest::runJob()
{
    auto response = request.perform (onProgress, [this] { return shouldExit(); });

    // The pool is being shut down: the requester is going away and gets no reply.
    if (shouldExit())
        return jobHasFinished;

    // Every failure is tried again, even one that another attempt cannot change (an existing
    // target file, a stop from the progress callback): the reply is always the last attempt's.
    if (response.result != QKHttpResult::ok && retryCount < retryLimit)
    {
        ++retryCount;
        return jobNeedsRunningAgain;
    }

    (new QKHttpAsyncResponseMessage (std::move (response), onResponse))->post();
    return jobHasFinished;
}
