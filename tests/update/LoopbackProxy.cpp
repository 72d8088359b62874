/*
 * A recording HTTP proxy whose single thread serves one client at a time. Each request is read and
 * recorded first; then, depending on the configured answer, the client is refused or left waiting,
 * or a connection to the named port on this machine is opened and bytes are relayed until one side
 * ends. The connection records and the hang-up count are shared with the test's thread under one
 * mutex, and the getters hand out copies.
 */
#include "LoopbackProxy.h"

#include "LoopbackSockets.h"

using namespace loopback;

namespace
{
    /** The port that "http://host:port/path" or "host:port" names (80 when none is given, -1
        when it cannot be read) and the path that a server is asked for. */
    int portAndPath (const std::string& target, std::string& path)
    {
        auto authority = target;
        const auto scheme = authority.find ("://");

        if (scheme != std::string::npos)
            authority = authority.substr (scheme + 3);

        const auto slash = authority.find ('/');
        path = slash == std::string::npos ? "/" : authority.substr (slash);
        authority = authority.substr (0, slash);

        const auto colon = authority.rfind (':');

        // A closing bracket at the end means an IPv6 address without a port, as in "[::1]", whose
        // last colon belongs to the address.
        if (colon == std::string::npos || authority.back() == ']')
            return 80;

        try { return std::stoi (authority.substr (colon + 1)); }
        catch (...) { return -1; }
    }
}

LoopbackProxy::LoopbackProxy (Answer a, int lifetime) : answer (a), lifetimeMs (lifetime)
{
    listener = listenOnLoopback (port);
    thread = std::thread ([this] { run(); });
}

LoopbackProxy::~LoopbackProxy()
{
    // Must come before the join, since the accept loop, a held client and the relay all watch this
    // flag.
    stopping = true;
    thread.join();
    closeSocket (listener);
}

std::string LoopbackProxy::address() const
{
    return "127.0.0.1:" + std::to_string (port);
}

std::vector<LoopbackProxy::Connection> LoopbackProxy::getConnections() const
{
    const std::lock_guard<std::mutex> g (lock);
    return connections;
}

int LoopbackProxy::numClientHangUps() const
{
    const std::lock_guard<std::mutex> g (lock);
    return clientHangUps;
}

bool LoopbackProxy::waitForClientHangUps (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return clientHangUps >= count; });
}

void LoopbackProxy::run()
{
    acceptConnections (listener, stopping, lifetimeMs, INT_MAX, [this] (int client, int) { serve (client); });
}

void LoopbackProxy::serve (int client)
{
    ReceivedRequest request;

    if (! readRequest (client, stopping, 5000, request))
        return;

    Connection seen;
    seen.requestLine = request.method + " " + request.target + " " + request.version;
    seen.headers = request.headers;
    seen.body = request.body;
    seen.fromClient = request.extra;
    size_t index = 0;

    {
        const std::lock_guard<std::mutex> g (lock);
        connections.push_back (seen);
        // An index is kept rather than a reference, because a later push_back may move the
        // elements. Records are never removed, so it stays valid.
        index = connections.size() - 1;
    }

    changed.notify_all();

    if (answer != Answer::forward)
    {
        if (answer == Answer::refuse)
            sendAll (client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"loopback\"\r\n"
                             "Content-Length: 0\r\n\r\n");

        std::string after;
        // A refused client is held for up to 5 seconds and an unanswered one for up to the proxy's
        // whole lifetime. What it sends meanwhile is stored under the same lock as the count, so a
        // test that sees the hang-up also sees those bytes.
        const bool hungUp = holdUntilClientHangsUp (client, stopping, answer == Answer::never ? lifetimeMs : 5000, &after);

        {
            const std::lock_guard<std::mutex> g (lock);
            connections[index].fromClient += after;
            clientHangUps += hungUp ? 1 : 0;
        }

        changed.notify_all();
        return;
    }

    std::string path;
    const int serverPort = portAndPath (request.target, path);
    // An unreadable port (-1) and port 0 are not tried; they end in the same 502 as a failed
    // connection.
    const int server = serverPort > 0 ? connectLoopback (serverPort) : -1;

    if (server < 0)
    {
        sendAll (client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }

    if (request.method == "CONNECT")
    {
        sendAll (client, "HTTP/1.1 200 Connection established\r\n\r\n");
    }
    else
    {
        // The server is asked for the path alone, with the client's fields and body.
        auto head = request.method + " " + path + " " + request.version + "\r\n";

        for (const auto& [name, value] : request.headers)
            head += name + ": " + value + "\r\n";

        sendAll (server, head + "\r\n" + request.body);
    }

    // Bytes that arrived together with the request were already taken off the client's socket, so
    // the relay would not see them. They go to the server first to keep the order.
    if (request.extra.empty() || sendAll (server, request.extra))
        relay (client, server, index);

    closeSocket (server);
}

void LoopbackProxy::relay (int client, int server, size_t index)
{
    char buffer[16384];

    while (! stopping)
    {
        PollEntry sides[] { pollEntry (client, readable), pollEntry (server, readable) };

        // The 20 ms timeout lets the loop look at the stop flag even when both sides are silent.
        if (pollSockets (sides, 2, 20) <= 0)
            continue;

        for (int side = 0; side < 2; ++side)
        {
            // Any event leads to a read, not just readable data, so a closed or failed socket
            // shows up as a result of zero or less and ends the relay.
            if (sides[side].revents == 0)
                continue;

            const int from = side == 0 ? client : server;
            const int to = side == 0 ? server : client;
            const auto n = ::recv (from, buffer, sizeof (buffer), 0);

            if (n <= 0)
                return;

            {
                // Recorded before being passed on, so by the time the other side has the bytes the
                // record already includes them.
                const std::lock_guard<std::mutex> g (lock);

                if (side == 0)
                    connections[index].fromClient.append (buffer, (size_t) n);
                else
                    connections[index].bytesFromServer += (size_t) n;
            }

            if (! sendAll (to, std::string (buffer, (size_t) n)))
                return;
        }
    }
}
