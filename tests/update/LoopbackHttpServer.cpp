#include "LoopbackHttpServer.h"

#ifdef _WIN32
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif
#include <chrono>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace
{
    using Clock = std::chrono::steady_clock;

    // The few socket calls that differ between POSIX and Winsock.
   #ifdef _WIN32
    struct WinsockStartup
    {
        WinsockStartup()  { WSADATA data; WSAStartup (MAKEWORD (2, 2), &data); }
        ~WinsockStartup() { WSACleanup(); }
    };

    int openSocket()              { static WinsockStartup startup; return (int) ::socket (AF_INET, SOCK_STREAM, 0); }
    int acceptConnection (int fd) { return (int) ::accept ((SOCKET) fd, nullptr, nullptr); }
    void closeSocket (int fd)     { ::closesocket ((SOCKET) fd); }
    void shutdownSending (int fd) { ::shutdown ((SOCKET) fd, SD_SEND); }
    bool waitReadable (int fd, int timeoutMs)
    {
        WSAPOLLFD p { (SOCKET) fd, POLLRDNORM, 0 };
        return ::WSAPoll (&p, 1, timeoutMs) > 0;
    }
    int openNonBlockingSocket()
    {
        const int fd = openSocket();
        u_long nonBlocking = 1;
        ::ioctlsocket ((SOCKET) fd, FIONBIO, &nonBlocking);
        return fd;
    }
    bool waitWritable (int fd, int timeoutMs)
    {
        WSAPOLLFD p { (SOCKET) fd, POLLWRNORM, 0 };
        return ::WSAPoll (&p, 1, timeoutMs) > 0;
    }
    constexpr int noSignal = 0;
   #else
    int openSocket()              { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
    int acceptConnection (int fd) { return ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC); }
    void closeSocket (int fd)     { ::close (fd); }
    void shutdownSending (int fd) { ::shutdown (fd, SHUT_WR); }
    bool waitReadable (int fd, int timeoutMs)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, timeoutMs) > 0;
    }
    int openNonBlockingSocket()   { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }
    bool waitWritable (int fd, int timeoutMs)
    {
        pollfd p { fd, POLLOUT, 0 };
        return ::poll (&p, 1, timeoutMs) > 0;
    }
    constexpr int noSignal = MSG_NOSIGNAL;
   #endif

    int bindLoopback (int& portOut)
    {
        const int fd = openSocket();

        if (fd < 0)
            throw std::runtime_error ("socket failed");

        const int yes = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, (const char*) &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = 0;

        if (::bind (fd, (sockaddr*) &address, sizeof (address)) != 0)
        {
            closeSocket (fd);
            throw std::runtime_error ("bind failed");
        }

        socklen_t length = sizeof (address);
        ::getsockname (fd, (sockaddr*) &address, &length);
        portOut = ntohs (address.sin_port);
        return fd;
    }

    std::string lower (std::string s)
    {
        std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        return s;
    }
}

LoopbackHttpServer::LoopbackHttpServer (Handler h, int lifetime, int maxConn)
    : handler (std::move (h)), lifetimeMs (lifetime), maxConnections (maxConn)
{
    listener = bindLoopback (port);

    if (::listen (listener, 16) != 0)
        throw std::runtime_error ("listen failed");

    thread = std::thread ([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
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
    const auto end = Clock::now() + std::chrono::milliseconds (lifetimeMs);
    int served = 0;

    while (! stopping && Clock::now() < end && served < maxConnections)
    {
        if (! waitReadable (listener, 20))
            continue;

        const int connection = acceptConnection (listener);

        if (connection < 0)
            continue;

        serve (connection, served++);
        closeSocket (connection);
    }
}

void LoopbackHttpServer::serve (int connection, int index)
{
    // Read the request head, then as much body as its Content-Length says (bounded in time).
    std::string data;
    char buffer[4096];
    const auto readDeadline = Clock::now() + std::chrono::seconds (5);
    size_t headEnd = std::string::npos;
    size_t wanted = 0;

    while (! stopping && Clock::now() < readDeadline)
    {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
            break;

        if (! waitReadable (connection, 20))
            continue;

        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return;

        data.append (buffer, (size_t) n);

        if (headEnd == std::string::npos && (headEnd = data.find ("\r\n\r\n")) != std::string::npos)
        {
            const auto head = lower (data.substr (0, headEnd));
            const auto at = head.find ("\r\ncontent-length:");

            if (at != std::string::npos)
                wanted = (size_t) std::stoul (head.substr (at + 17));
        }
    }

    if (headEnd == std::string::npos)
        return;

    Request request;
    const auto head = data.substr (0, headEnd);
    const auto firstLineEnd = head.find ("\r\n");
    const auto firstLine = head.substr (0, firstLineEnd);
    const auto space1 = firstLine.find (' ');
    const auto space2 = firstLine.find (' ', space1 + 1);
    request.method = firstLine.substr (0, space1);
    request.path = firstLine.substr (space1 + 1, space2 - space1 - 1);
    request.body = data.substr (headEnd + 4, wanted);

    for (size_t at = firstLineEnd; at != std::string::npos && at < head.size();)
    {
        const auto next = head.find ("\r\n", at + 2);
        const auto line = head.substr (at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const auto colon = line.find (':');

        if (colon != std::string::npos)
        {
            auto value = line.substr (colon + 1);
            value.erase (0, value.find_first_not_of (' '));
            request.headers[lower (line.substr (0, colon))] = value;
        }

        at = next;
    }

    const auto r = handler (request, index);

    {
        const std::lock_guard<std::mutex> g (lock);
        requests.push_back (request);
    }

    changed.notify_all();

    if (r.closeWithoutReply)
        return;

    for (size_t sent = 0; sent < r.bytes.size();)
    {
        const auto n = ::send (connection, r.bytes.data() + sent, r.bytes.size() - sent, noSignal);

        if (n <= 0)
            return;

        sent += (size_t) n;
    }

    if (r.holdOpenMs > 0)
    {
        const auto holdEnd = Clock::now() + std::chrono::milliseconds (r.holdOpenMs);

        while (! stopping && Clock::now() < holdEnd)
        {
            if (! waitReadable (connection, 20))
                continue;

            if (::recv (connection, buffer, sizeof (buffer), 0) <= 0)
            {
                {
                    const std::lock_guard<std::mutex> g (lock);
                    ++clientHangUps;
                }

                changed.notify_all();
                return;
            }
        }
    }

    shutdownSending (connection);
}

//==============================================================================
StalledLoopbackPort::StalledLoopbackPort (Mode mode)
{
    listener = bindLoopback (port);

    if (::listen (listener, mode == Mode::neverAccepts ? 0 : 16) != 0)
        throw std::runtime_error ("listen failed");

    if (mode == Mode::neverReads)
        return;

    // Fill the accept queue: once a connection no longer completes, the queue is full and every
    // later handshake is dropped by the system.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) port);

    for (int i = 0; i < 16; ++i)
    {
        const int fd = openNonBlockingSocket();
        fillers.push_back (fd);
        ::connect (fd, (sockaddr*) &address, sizeof (address));

        if (! waitWritable (fd, 200))
            return;
    }

    throw std::runtime_error ("the listener's backlog did not fill");
}

StalledLoopbackPort::~StalledLoopbackPort()
{
    for (auto fd : fillers)
        closeSocket (fd);

    closeSocket (listener);
}

std::string StalledLoopbackPort::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}
