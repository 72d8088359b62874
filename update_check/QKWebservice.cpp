/*
 * Runs HTTP requests as jobs on a one-thread pool and turns finished responses into results. The
 * pool is the state the request methods share: the first request creates it, removeAllRequests
 * clears its jobs, and shutdown or destruction discards it. parseResponse does not touch the pool:
 * it checks the transfer, then the JSON, then the reply's success flag, and hands a refusal to
 * parseError.
 */
#include "QKWebservice.h"

namespace
{
    constexpr int shutdownWaitMs = 2000;

    /** JUCE's rule for an absent value: void, null, false, 0 and "" all compare equal to void;
        objects and arrays never do. */
    bool isAbsent (const juce::var& v)
    {
        return v == juce::var();
    }

    /** True when the JSON text opens more than `limit` objects or arrays inside each other. */
    bool isNestedDeeperThan (const juce::String& text, int limit)
    {
        // Brackets inside strings are text and do not count: with a limit of 1, [[ is too deep but
        // ["[["] is not. A backslash makes the next character literal, so an escaped quote does
        // not end the string.
        int depth = 0;
        bool inString = false, escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                if (escaped)        escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"')  inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '{' || c == '[')
            {
                if (++depth > limit)
                    return true;
            }
            else if (c == '}' || c == ']')
            {
                --depth;
            }
        }

        return false;
    }
}

QKWebservice::~QKWebservice()
{
    if (pool != nullptr)
        pool->removeAllJobs (true, shutdownWaitMs);

    pool.reset();
}

void QKWebservice::sendRequestAsync (const QKHttpRequest& request,
                                     QKHttpAsyncResponseMessage::Callback onResponse,
                                     QKHttpProgressCallback onProgress)
{
    // One thread means that requests run one at a time. A request sent after shutdown makes a new
    // pool.
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (1);

    // The true flag hands the job to the pool, which deletes it.
    pool->addJob (new QKHttpClientAsyncRequest (request, std::move (onResponse), std::move (onProgress)), true);
}

void QKWebservice::shutdown()
{
    removeAllRequests();
    pool.reset();
}

void QKWebservice::removeAllRequests()
{
    // Running jobs are asked to stop and waited for up to two seconds; the pool itself stays
    // usable.
    if (pool != nullptr)
        pool->removeAllJobs (true, shutdownWaitMs);
}

int QKWebservice::getNumPendingRequests() const
{
    return pool != nullptr ? pool->getNumJobs() : 0;
}

QKWebserviceResult QKWebservice::parseResponse (const QKHttpResponse& response)
{
    QKWebserviceResult r;

    if (response.result != QKHttpResult::ok)
    {
        r.success = false;
        r.error = { "http error", QKWebserviceError::httpError, response.result };
        return r;
    }

    const auto text = response.getBodyAsString();
    juce::var reply;

    // The depth test must come first: the parser recurses for each level, so very deep nesting
    // could exhaust the stack.
    if (isNestedDeeperThan (text, maxReplyNesting) || juce::JSON::parse (text, reply).failed())
    {
        r.success = false;
        r.error = { "Could not parse ws response", QKWebserviceError::couldNotParse, 0 };
        return r;
    }

    r.success = (bool) reply.getProperty ("success", false);

    if (! r.success)
    {
        r.error = parseError (reply.getProperty ("error", juce::var()));
        return r;
    }

    r.result = reply.getProperty ("result", juce::var());

    // A result of 0, false or "" counts as missing, while {} and [] pass.
    if (isAbsent (r.result))
    {
        r.success = false;
        r.error = { "Missing result json", QKWebserviceError::badResponse, 0 };
    }

    return r;
}

QKWebserviceError QKWebservice::parseError (const juce::var& error)
{
    if (isAbsent (error))
        return { "Did not receive proper error from server", QKWebserviceError::badResponse, 0 };

    QKWebserviceError e;
    e.message = error.getProperty ("message", juce::String()).toString();

    // hasProperty tells a missing code from a code of 0 that was sent.
    auto* object = error.getDynamicObject();
    e.code = (object != nullptr && object->hasProperty ("code")) ? (int) object->getProperty ("code")
                                                                  : (int) QKWebserviceError::badResponse;

    switch (e.code)
    {
        // These codes pass through unchanged; another, such as 404, becomes unknownServerCode.
        case 0: case 1: case 2: case 500: case 1001: case 1002:
            break;
        default:
            e.code = QKWebserviceError::unknownServerCode;
            break;
    }

    e.detail = 0;
    return e;
}
