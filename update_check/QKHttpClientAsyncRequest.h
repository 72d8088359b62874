#pragma once

#include "QKHttpAsyncResponseMessage.h"
#include "QKHttpRequest.h"

/** One HTTP request run as a job of the web service's worker pool: performs the transfer,
    retries a transfer that failed, whatever its result (at most 3 times, at once), and posts the
    response of its last attempt to the message thread. Made by the web
    service with new; the pool owns and deletes it. */
class QKHttpClientAsyncRequest : public juce::ThreadPoolJob
{
public:
    QKHttpClientAsyncRequest (const QKHttpRequest& request,
                              QKHttpAsyncResponseMessage::Callback onResponse,
                              QKHttpProgressCallback onProgress);
    ~QKHttpClientAsyncRequest() override;

    JobStatus runJob() override;

    QKHttpRequest request;
    QKHttpAsyncResponseMessage::Callback onResponse;
    QKHttpProgressCallback onProgress;
    int retryLimit = 3;
    int retryCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKHttpClientAsyncRequest)
};
