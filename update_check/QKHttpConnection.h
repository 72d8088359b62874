#pragma once

#include "QKHttpRequest.h"

/** One HTTP exchange over the platform's HTTP stack (libcurl on Linux, WinHTTP on Windows) that
    another thread can stop in every stage: while it finds the proxy, resolves and connects, shakes
    hands, sends the request, waits for the reply and reads the body. A stop returns open and read
    at once; the stack may go on with what it was doing for a while (on Windows the exchange runs
    on a worker thread of its own, which then closes its handles and ends by itself, keeping the
    module loaded until it has).

    The request is sent as JUCE's web input stream sends it: a POST carries the address's
    parameters form-encoded in its body with "Content-Type: application/x-www-form-urlencoded"
    and its length, a GET carries them in the query string; redirects are followed (at most 5),
    each repeating the request with its body, and only to http and https addresses, never from
    https to http.

    The time-out bounds the connection (through a proxy: reaching the proxy, its tunnel and the
    handshake), the wait for the reply's head and each single wait for more of the body: an
    exchange that makes no headway for as long fails. It is not a rate: a body that trickles in
    slowly but steadily goes on, and the job's own transfer limit ends it. What one exchange keeps
    is bounded: at most 16 reply heads (interim "1xx" heads and redirects included) and 64 KiB of
    header lines (on Windows the stack's own limits, set to 64 KiB); a reply beyond them fails.

    TLS: the platform's certificate checks against the system's roots with revocation, TLS 1.2 or
    later; on Windows the server's chain is also checked after the handshake (its own trust status
    and the SSL policy for the host name) before any of the request's body goes out.

    Proxies: on Windows the user's settings as WinHTTP applies them (a manual proxy with its bypass
    list, an automatic configuration script, detection of the network's proxy, integrated logins
    to a proxy that asks); on Linux libcurl's, from the environment.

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
