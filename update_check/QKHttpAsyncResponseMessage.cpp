#include "QKHttpAsyncResponseMessage.h"

QKHttpAsyncResponseMessage::QKHttpAsyncResponseMessage (QKHttpResponse&& r, Callback c)
    : response (std::move (r)), callback (std::move (c))
{
}

QKHttpAsyncResponseMessage::~QKHttpAsyncResponseMessage() = default;

void QKHttpAsyncResponseMessage::messageCallback()
{
    if (callback == nullptr)
        return;

    // This runs inside the host's message loop: nothing may leave it. A reply that its handler
    // could not deal with is simply dropped, as a failed check is.
    try
    {
        callback (response);
    }
    catch (...)
    {
    }
}
