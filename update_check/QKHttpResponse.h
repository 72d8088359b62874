#pragma once

#include <juce_core/juce_core.h>

/** How an HTTP transfer ended (the `result` of a QKHttpResponse). */
namespace QKHttpResult
{
    enum Code : int
    {
        ok                = 0,  // the body was read to its end
        noConnection      = 1,  // the stream could not be opened, or it broke off before the end
        timedOut          = 2,  // the body was not complete within the transfer limit, or the
                                // progress callback stopped it while the body was being read
        cancelled         = 3,  // stopped before the body was read: by the progress callback at
                                // the start or right after connecting, or by the pool shutting down
        targetExists      = 4,  // the target file's path is taken
        targetNotWritable = 5,  // the target file cannot be made or written
        bodyTooLarge      = 6   // an in-memory body grew past the limit
    };
}

/** The outcome of one HTTP transfer: a value that is moved from the worker thread to the
    message thread, never shared between them. */
class QKHttpResponse
{
public:
    QKHttpResponse() = default;
    QKHttpResponse (const QKHttpResponse&) = default;
    QKHttpResponse& operator= (const QKHttpResponse&) = default;
    QKHttpResponse (QKHttpResponse&&) noexcept = default;
    QKHttpResponse& operator= (QKHttpResponse&&) noexcept = default;
    ~QKHttpResponse() = default;

    /** The body as text: UTF-16 when it starts with a UTF-16 byte-order mark (either order),
        otherwise UTF-8 with a leading byte-order mark skipped. */
    juce::String getBodyAsString() const;

    int statusCode = 0;                     // 0 when no request was sent
    juce::MemoryBlock body;                 // empty in file mode and after every failure
    juce::StringPairArray headers { true }; // case-insensitive keys; only after a complete transfer
    int result = QKHttpResult::ok;
};
