// QKHttpConnection on Windows: JUCE's web input stream over WinINet, used synchronously on the
// reading thread. cancel() is JUCE's, which closes the stream's WinINet handles; WinINet answers
// a blocking call on a handle that another thread closes by returning at once (the call fails
// with ERROR_INTERNET_OPERATION_CANCELLED), in every stage: connecting, sending the request,
// waiting for the reply and reading the body.
#include "QKHttpConnection.h"

#if JUCE_WINDOWS

struct QKHttpConnection::Native
{
    Native (const QKHttpRequest& request, int timeoutMs)
        : stream (request.address, request.usePost)
    {
        // JUCE would read 0 as its default of 30000 ms; the product always passes its own.
        stream.withConnectionTimeout (timeoutMs);
    }

    juce::WebInputStream stream;
};

QKHttpConnection::QKHttpConnection (const QKHttpRequest& request, int timeoutMs)
    : native (std::make_unique<Native> (request, timeoutMs))
{
}

QKHttpConnection::~QKHttpConnection() = default;

bool QKHttpConnection::open()
{
    return native->stream.connect (nullptr) && ! native->stream.isError();
}

int QKHttpConnection::read (void* buffer, int maxBytes)
{
    return native->stream.read (buffer, maxBytes);
}

bool QKHttpConnection::hasFailed() const
{
    return native->stream.isError();
}

int QKHttpConnection::getStatusCode() const
{
    return native->stream.getStatusCode();
}

juce::StringPairArray QKHttpConnection::getResponseHeaders() const
{
    return native->stream.getResponseHeaders();
}

juce::int64 QKHttpConnection::getTotalLength() const
{
    return native->stream.getTotalLength();
}

void QKHttpConnection::cancel()
{
    native->stream.cancel();
}

#endif
