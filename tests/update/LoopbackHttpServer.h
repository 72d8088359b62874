#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A small HTTP server on 127.0.0.1 for the update tests: one connection at a time (or each on a
    thread of its own), each answered
    with the reply its handler scripts (raw bytes, so malformed replies can be sent too). It
    listens on loopback only, serves a bounded number of connections and stops by itself after
    its lifetime, or when it is destroyed. */
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // lower-case names
    };

    struct Reply
    {
        std::string bytes;            // sent as they are
        int holdOpenMs = 0;           // then keep the connection open this long, or until the client closes it
        bool closeWithoutReply = false;

        /** After `bytes`: piece after piece, each after a pause of streamIntervalMs, until a
            piece is empty or the client hangs up (which counts as a hang-up); then holdOpenMs. */
        std::function<std::string (int index)> stream;
        int streamIntervalMs = 0;
    };

    using Handler = std::function<Reply (const Request&, int index)>;

    /** One connection after the other, or each on a thread of its own (a later connection is then
        served while an earlier one is still held open). */
    enum class Serving { oneAtATime, concurrently };

    explicit LoopbackHttpServer (Handler handler, int lifetimeMs = 90000, int maxConnections = 64,
                                 Serving serving = Serving::oneAtATime);
    ~LoopbackHttpServer();

    int getPort() const { return port; }
    std::string url (const std::string& path) const;

    int numRequests() const;
    std::vector<Request> getRequests() const;
    /** Connections whose client hung up while the server was holding them open. */
    int numClientHangUps() const { return clientHangUps.load(); }
    /** The bytes of streamed pieces that went out, over all connections. */
    long long bytesStreamed() const { return streamed.load(); }

    bool waitForRequests (int count, int timeoutMs) const;
    bool waitForClientHangUps (int count, int timeoutMs) const;

    /** A complete reply with a Content-Length and "Connection: close". */
    static Reply reply (const std::string& body, int status = 200,
                        const std::string& contentType = "application/json");

    /** A port on 127.0.0.1 where nothing listens (bound once, then released). */
    static int unusedPort();

private:
    void run();
    void serve (int connection, int index);

    Handler handler;
    int listener = -1, port = 0;
    const int lifetimeMs, maxConnections;
    const Serving serving;
    std::atomic<bool> stopping { false };
    std::atomic<int> clientHangUps { 0 };
    std::atomic<long long> streamed { 0 };
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> requests;
    std::thread thread;
};

/** A port on 127.0.0.1 whose listener nobody serves, for transfers that hang before any reply:
    - neverAccepts: its backlog is full, so a new connection waits for the handshake until the
      client gives up (a server that never accepts, seen from the client);
    - neverReads: connections are completed by the system but never read, so a request larger
      than the sockets' buffers cannot be sent to its end. */
class StalledLoopbackPort
{
public:
    enum class Mode { neverAccepts, neverReads };

    explicit StalledLoopbackPort (Mode mode);
    ~StalledLoopbackPort();

    std::string url (const std::string& path) const;

private:
    int listener = -1, port = 0;
    std::vector<int> fillers;
};

/** A listener on 127.0.0.1 that only counts the connections made to it (and closes them). */
class ConnectionCounter
{
public:
    ConnectionCounter();
    ~ConnectionCounter();

    int getPort() const { return port; }
    int numConnections() const { return connections.load(); }

private:
    int listener = -1, port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> connections { 0 };
    std::thread thread;
};
