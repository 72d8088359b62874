/*
 * Runs a scripted HTTP server on a loopback port, along with two helper ports for connections that
 * stall or must not come. A thread accepts connections and hands each to serve, which reads one
 * request, asks the handler for a reply, records the request and then plays the reply out: raw
 * bytes, streamed pieces, a silent hold and the end of sending. The recorded requests and the
 * count of client hang-ups change under one lock, and each change wakes the wait functions.
 */
#include "LoopbackHttpServer.h"

#include "LoopbackSockets.h"

using namespace loopback;

LoopbackHttpServer::LoopbackHttpServer (Handler h, int lifetime, int maxConn, Serving s)
    : handler (std::move (h)), lifetimeMs (lifetime), maxConnections (maxConn), serving (s)
{
    // The port is open before the thread starts, so a client can connect as soon as the
    // constructor returns and waits in the queue until it is accepted.
    listener = listenOnLoopback (port);
    thread = std::thread ([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set first, or the join could last for the rest of lifetimeMs. The listener is closed last
    // because the thread still uses it.
    stopping = true;
    thread.join();
    closeSocket (listener);
}

std::string LoopbackHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

int LoopbackHttpServer::numRequests() const
{
    const std::lock_guard<std::mutex> g (lock);
    return (int) requests.size();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> g (lock);
    return requests;
}

bool LoopbackHttpServer::waitForRequests (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return (int) requests.size() >= count; });
}

bool LoopbackHttpServer::waitForClientHangUps (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return clientHangUps.load() >= count; });
}

LoopbackHttpServer::Reply LoopbackHttpServer::reply (const std::string& body, int status, const std::string& contentType)
{
    Reply r;
    r.bytes = "HTTP/1.1 " + std::to_string (status) + (status == 200 ? " OK" : " Status") + "\r\n"
              "Content-Type: " + contentType + "\r\n"
              "Content-Length: " + std::to_string (body.size()) + "\r\n"
              "Connection: close\r\n\r\n" + body;
    return r;
}

int LoopbackHttpServer::unusedPort()
{
    int p = 0;
    const int fd = bindLoopback (p);
    closeSocket (fd);
    return p;
}

void LoopbackHttpServer::run()
{
    if (serving == Serving::oneAtATime)
    {
        acceptConnections (listener, stopping, lifetimeMs, maxConnections,
                           [this] (int connection, int index) { serve (connection, index); });
        return;
    }

    // Each connection on a thread of its own, which closes it; all are joined before the end.
    std::vector<std::thread> served;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs);

    while (! stopping && std::chrono::steady_clock::now() < end && (int) served.size() < maxConnections)
    {
        // Waits in slices of 20 ms so that stopping and the lifetime are looked at again soon.
        if (! waitReadable (listener, 20))
            continue;

        const int connection = acceptConnection (listener);

        if (connection >= 0)
        {
            const int index = (int) served.size();
            served.emplace_back ([this, connection, index] { serve (connection, index); closeSocket (connection); });
        }
    }

    for (auto& t : served)
        t.join();
}

void LoopbackHttpServer::serve (int connection, int index)
{
    // The request head, then as much body as its Content-Length says (bounded in time).
    ReceivedRequest received;

    if (! readRequest (connection, stopping, 5000, received))
        return;

    Request request;
    request.method = received.method;
    request.path = received.target;
    request.body = received.body;
    request.headers = received.headers;

    // Runs without the lock, so a handler may call numRequests; with a thread for each connection,
    // several handlers can run at once.
    const auto r = handler (request, index);

    {
        // Recorded before the reply is sent, so a client that has its answer finds its request in
        // the list.
        const std::lock_guard<std::mutex> g (lock);
        requests.push_back (request);
    }

    changed.notify_all();

    if (r.closeWithoutReply)
        return;

    auto countHangUp = [this]
    {
        {
            // The lock matters even if the counter is atomic: without it a waiter that had just
            // tested the count could miss the notification.
            const std::lock_guard<std::mutex> g (lock);
            ++clientHangUps;
        }

        changed.notify_all();
    };

    if (! sendAll (connection, r.bytes))
        return;

    if (r.stream != nullptr)
    {
        for (int i = 0; ! stopping; ++i)
        {
            // The gap comes before each piece, the first included, and doubles as the watch for a
            // hang-up.
            if (r.streamIntervalMs > 0 && holdUntilClientHangsUp (connection, stopping, r.streamIntervalMs))
                return countHangUp();

            const auto piece = r.stream (i);

            if (piece.empty())
                break;

            if (! sendWhileWritable (connection, piece, stopping))
                return countHangUp();

            streamed += (long long) piece.size();
        }
    }

    if (r.holdOpenMs > 0 && holdUntilClientHangsUp (connection, stopping, r.holdOpenMs))
        return countHangUp();

    shutdownSending (connection);
}

//==============================================================================
StalledLoopbackPort::StalledLoopbackPort (Mode mode)
{
    // A backlog of 0 fills after very few connections. For neverReads the system completes
    // connections from the queue, and nobody accepts or reads them.
    listener = listenOnLoopback (port, mode == Mode::neverAccepts ? 0 : 16);

    if (mode == Mode::neverReads)
        return;

    // Fill the accept queue: once a connection no longer completes, the queue is full and every
    // later handshake is dropped by the system.
    const auto address = loopbackAddress (port);

    for (int i = 0; i < 16; ++i)
    {
        const int fd = openNonBlockingSocket();
        fillers.push_back (fd);
        ::connect (fd, (sockaddr*) &address, sizeof (address));

        // A socket that is not writable after 200 ms has not connected, which is taken to mean
        // that the queue is full.
        if (! waitWritable (fd, 200))
            return;
    }

    throw std::runtime_error ("the listener's backlog did not fill");
}

StalledLoopbackPort::~StalledLoopbackPort()
{
    // Kept open until now, since closing them earlier could free places in the queue.
    for (auto fd : fillers)
        closeSocket (fd);

    closeSocket (listener);
}

std::string StalledLoopbackPort::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

//==============================================================================
ConnectionCounter::ConnectionCounter()
{
    listener = listenOnLoopback (port);
    thread = std::thread ([this]
    {
        acceptConnections (listener, stopping, 60000, 1000, [this] (int, int) { ++connections; });
    });
}

ConnectionCounter::~ConnectionCounter()
{
    stopping = true;
    thread.join();
    closeSocket (listener);
}
