#pragma once

#include "QKHttpRequest.h"

/** One HTTP exchange (libcurl on Linux; on Windows our own HTTP/1.1 over Winsock, with TLS
    through SChannel) that another thread can stop in every stage: while it resolves and
    connects, while it sends the request, while it waits for the reply and while it reads the
    body.

    The request is sent as JUCE's web input stream sends it: a POST carries the address's
    parameters form-encoded in its body with "Content-Type: application/x-www-form-urlencoded"
    and "Content-length: ", a GET carries them in the query string; redirects are followed (at
    most 5), each repeating the request with its body, and only to http and https addresses, never
    from https to http.

    The time-out bounds the connection (through a proxy: reaching the proxy, its tunnel and the
    handshake) and each single wait for the other side, to take what is sent or to send more: an
    exchange that makes no headway for as long fails. It is not a rate: a reply that trickles in slowly but steadily goes on, and the job's
    own transfer limit ends it. What one exchange keeps is bounded: at most 16 reply heads
    (interim "1xx" heads and redirects included) with at most 64 KiB of header lines in all; a
    reply beyond either fails.

    TLS: the platform's certificate checks against the system's roots, TLS 1.2 or later.

    Proxies: on Windows the user's manual proxy settings with their bypass list
    (QKHttpProxyRules), automatic configuration not; on Linux libcurl's, from the environment.

    open and read are called on one thread; cancel and the destructor may come from another, but
    the destructor only once that thread has left open and read.
*/
class QKHttpConnection
{
public:
    QKHttpConnection (const QKHttpRequest& request, int timeoutMs);
    ~QKHttpConnection();

    /** Sends the request and waits until the reply's body begins or the reply is complete.
        False when there is no usable reply: refused, timed out, failed, or cancelled. */
    bool open();

    /** Reads up to maxBytes of the body, waiting for them when none are there yet; 0 at the end
        of the body, after a failure and once cancelled. */
    int read (void* buffer, int maxBytes);

    /** True once the exchange has failed or was cancelled, so that what was read so far is not
        the whole body. */
    bool hasFailed() const;

    /** Valid after open: the status code (0 when no reply came), the reply's header fields and
        the body's announced length (-1 when not given). */
    int getStatusCode() const;
    juce::StringPairArray getResponseHeaders() const;
    juce::int64 getTotalLength() const;

    /** Any thread: makes open and read return promptly, wherever they are waiting. */
    void cancel();

private:
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKHttpConnection)
};
