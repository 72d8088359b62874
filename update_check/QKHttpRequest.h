#pragma once

#include "QKHttpResponse.h"

#include <functional>

/** Told about a transfer's progress on the thread that performs it: (stage, position, total).
    Returning false asks the transfer to stop. */
using QKHttpProgressCallback = std::function<bool (int stage, juce::int64 position, juce::int64 total)>;

/** One HTTP request: the address with its parameters, the method and where the body goes.
    A value type; the HTTP job keeps its own copy. */
class QKHttpRequest
{
public:
    enum ProgressStage
    {
        stageStarted      = 1,  // (0, 0) before connecting
        stageTransferring = 3,  // (0, total) once connected, then (read, total) after each poll
        stageFinished     = 4,  // (read, total) the body is complete
        stageFailed       = 5   // (0, 0) the stream did not open, or the transfer gave up
    };

    /** A POST request whose body stays in memory. */
    QKHttpRequest (const juce::URL& address);
    QKHttpRequest (const juce::URL& address, bool usePost, const juce::String& targetFile);

    QKHttpRequest (const QKHttpRequest&) = default;
    QKHttpRequest& operator= (const QKHttpRequest&) = default;
    ~QKHttpRequest() = default;

    /** Performs the transfer on the calling thread and returns when it has ended: completed,
        given up, stopped by onProgress or by shouldAbort (polled with the progress). Every
        failure ends in the response's result; nothing is thrown for it. No thread that this call
        starts is still running when it returns. */
    QKHttpResponse perform (const QKHttpProgressCallback& onProgress,
                            const std::function<bool()>& shouldAbort = {}) const;

    juce::URL address;
    bool usePost = true;
    juce::String targetFile;  // empty: keep the body in memory
};
