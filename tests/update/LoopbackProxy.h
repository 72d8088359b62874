#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A small HTTP proxy on 127.0.0.1 for the transfer tests. A request that names a whole address
    ("POST http://host:port/path HTTP/1.1") is forwarded, and a CONNECT opens a tunnel, in both
    cases to that port on 127.0.0.1 whatever the host: every name is this machine, and none needs
    to exist. It records what each connection asked for and what went through its tunnel; one
    connection at a time, and it stops by itself after its lifetime or when destroyed. */
class LoopbackProxy
{
public:
    enum class Answer
    {
        forward,   // forward the request, open the tunnel (502 when nothing listens there)
        refuse,    // answer 407 and send nothing on
        never      // read the request and answer nothing, until the client hangs up
    };

    struct Connection
    {
        std::string requestLine;                     // "CONNECT host:port HTTP/1.1", "GET http://... HTTP/1.1"
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;                            // of a forwarded request
        std::string fromClient;                      // what the client sent after the head
        size_t bytesFromServer = 0;                  // what came back through the tunnel
    };

    explicit LoopbackProxy (Answer answer = Answer::forward, int lifetimeMs = 60000);
    ~LoopbackProxy();

    int getPort() const { return port; }
    /** The proxy setting that leads here: "127.0.0.1:port". */
    std::string address() const;

    /** Every connection whose request head has arrived, as far as it has got. */
    std::vector<Connection> getConnections() const;
    int numClientHangUps() const;
    bool waitForClientHangUps (int count, int timeoutMs) const;

private:
    void run();
    void serve (int client);
    /** Passes bytes both ways until either side closes; the client's are recorded. */
    void relay (int client, int server, size_t index);

    const Answer answer;
    const int lifetimeMs;
    int listener = -1, port = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Connection> connections;
    int clientHangUps = 0;
    std::thread thread;
};
