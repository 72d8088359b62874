#pragma once

// The few socket calls of the loopback test servers that differ between POSIX and Winsock, and
// the reading of a request's head and body that the server and the proxy share.
#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace loopback
{
   #ifdef _WIN32
    // Winsock has to be started before the first socket call of a process and released at the end,
    // which the constructor and destructor of one static object do.
    struct WinsockStartup
    {
        WinsockStartup()  { WSADATA data; WSAStartup (MAKEWORD (2, 2), &data); }
        ~WinsockStartup() { WSACleanup(); }
    };

    // The static is built on the first call, once even when several threads arrive together, so
    // Winsock is running before any socket exists. INVALID_SOCKET becomes -1 in the cast, which
    // lets callers test for a negative number on both platforms.
    inline int openSocket()              { static WinsockStartup startup; return (int) ::socket (AF_INET, SOCK_STREAM, 0); }
    inline int acceptConnection (int fd) { return (int) ::accept ((SOCKET) fd, nullptr, nullptr); }
    inline void closeSocket (int fd)     { ::closesocket ((SOCKET) fd); }
    inline void shutdownSending (int fd) { ::shutdown ((SOCKET) fd, SD_SEND); }
    inline int pollSockets (WSAPOLLFD* p, int count, int timeoutMs) { return ::WSAPoll (p, (ULONG) count, timeoutMs); }
    using PollEntry = WSAPOLLFD;
    // Winsock's POLLIN also includes the priority band, so the plain "normal data" flags are used
    // here.
    constexpr short readable = POLLRDNORM, writable = POLLWRNORM;
    // Winsock has no flag for this at creation, so the mode is switched on in a second call.
    inline int openNonBlockingSocket()
    {
        const int fd = openSocket();
        u_long nonBlocking = 1;
        ::ioctlsocket ((SOCKET) fd, FIONBIO, &nonBlocking);
        return fd;
    }
    // Winsock raises no signal when the peer is gone, so send needs no flag.
    constexpr int noSignal = 0;
   #else
    // SOCK_CLOEXEC keeps the descriptor out of programs the process starts; a child that inherited
    // it would hold the connection open after closeSocket. An accepted socket does not take the
    // flag over from its listener, hence accept4 below.
    inline int openSocket()              { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
    inline int acceptConnection (int fd) { return ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC); }
    inline void closeSocket (int fd)     { ::close (fd); }
    inline void shutdownSending (int fd) { ::shutdown (fd, SHUT_WR); }
    inline int pollSockets (pollfd* p, int count, int timeoutMs) { return ::poll (p, (nfds_t) count, timeoutMs); }
    using PollEntry = pollfd;
    constexpr short readable = POLLIN, writable = POLLOUT;
    inline int openNonBlockingSocket()   { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }
    // Without this flag, writing to a connection the client has closed raises SIGPIPE, which ends
    // the whole process by default; with it, send just fails and sendAll returns false.
    constexpr int noSignal = MSG_NOSIGNAL;
   #endif

    inline PollEntry pollEntry (int fd, short events)
    {
        PollEntry p {};
        p.fd = (decltype (p.fd)) fd;
        p.events = events;
        return p;
    }

    // True means that a recv or accept will not have to wait, not that data is there: a hang-up or
    // an error also ends the poll. The caller learns which from recv, which then gives 0 or a
    // negative number. A timeout (0) and a failed poll (negative) both give false.
    inline bool waitReadable (int fd, int timeoutMs)
    {
        auto p = pollEntry (fd, readable);
        return pollSockets (&p, 1, timeoutMs) > 0;
    }

    // For a non-blocking connect this turns true when the attempt is over, whether it worked or
    // failed.
    inline bool waitWritable (int fd, int timeoutMs)
    {
        auto p = pollEntry (fd, writable);
        return pollSockets (&p, 1, timeoutMs) > 0;
    }

    // Address and port go in network byte order: port 8080 is 0x1F90 and is stored as the bytes 1F
    // 90. Port 0 asks bind to choose a free one.
    inline sockaddr_in loopbackAddress (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) port);
        return address;
    }

    /** A socket bound to a free port of 127.0.0.1. */
    inline int bindLoopback (int& portOut)
    {
        const int fd = openSocket();

        if (fd < 0)
            throw std::runtime_error ("socket failed");

        // The cast is there for Winsock, whose setsockopt takes a char pointer; POSIX takes any
        // pointer.
        const int yes = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, (const char*) &yes, sizeof (yes));

        auto address = loopbackAddress (0);

        // The descriptor is closed before the throw, as the caller never gets to see it.
        if (::bind (fd, (sockaddr*) &address, sizeof (address)) != 0)
        {
            closeSocket (fd);
            throw std::runtime_error ("bind failed");
        }

        // The structure still says port 0 here. getsockname overwrites it with the port the system
        // chose, and length must hold the buffer's size on entry.
        socklen_t length = sizeof (address);
        ::getsockname (fd, (sockaddr*) &address, &length);
        portOut = ntohs (address.sin_port);
        return fd;
    }

    /** A socket listening on a free port of 127.0.0.1. */
    inline int listenOnLoopback (int& portOut, int backlog = 16)
    {
        // portOut is set before listen is called. Once this function returns, clients can connect
        // even if nobody accepts yet: they queue in the backlog.
        const int fd = bindLoopback (portOut);

        if (::listen (fd, backlog) != 0)
        {
            closeSocket (fd);
            throw std::runtime_error ("listen failed");
        }

        return fd;
    }

    /** A connection to the port on 127.0.0.1, or -1. */
    inline int connectLoopback (int port)
    {
        // Failure is reported by -1 and not by an exception, unlike the two functions above, so a
        // caller can treat a refused connection as an ordinary result.
        const int fd = openSocket();
        const auto address = loopbackAddress (port);

        if (fd >= 0 && ::connect (fd, (const sockaddr*) &address, sizeof (address)) == 0)
            return fd;

        if (fd >= 0)
            closeSocket (fd);

        return -1;
    }

    // send may take only part of what it is given. With 10000 bytes of which 6000 are taken, the
    // next round sends 4000 from offset 6000. On false some bytes may already have gone out; an
    // empty string gives true without a call.
    inline bool sendAll (int fd, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            const auto n = ::send (fd, bytes.data() + sent, (int) (bytes.size() - sent), noSignal);

            if (n <= 0)
                return false;

            sent += (size_t) n;
        }

        return true;
    }

    /** As sendAll, but gives up when the server begins to stop or the peer takes nothing for 10 s
        (a client that stopped reading without hanging up). */
    inline bool sendWhileWritable (int fd, const std::string& bytes, const std::atomic<bool>& stopping)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            int waitedMs = 0;

            while (! waitWritable (fd, 20))
                if (stopping || (waitedMs += 20) >= 10000)
                    return false;

            const auto n = ::send (fd, bytes.data() + sent, (int) (bytes.size() - sent), noSignal);

            if (n <= 0)
                return false;

            sent += (size_t) n;
        }

        return true;
    }

    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char gives for bytes above 127 where it is signed.
    inline std::string lower (std::string s)
    {
        std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        return s;
    }

    /** A request as it arrived: its first line, its header fields and as much body as its
        Content-Length announced; `extra` holds what came after that. */
    struct ReceivedRequest
    {
        std::string method, target, version;
        // A field that occurs twice keeps its last value.
        std::map<std::string, std::string> headers;   // lower-case names
        std::string body, extra;
    };

    /** Reads a request from the connection for at most timeoutMs; false when the client hung up
        first, or no whole head came in time or before the server began to stop. */
    inline bool readRequest (int connection, const std::atomic<bool>& stopping, int timeoutMs, ReceivedRequest& request)
    {
        using Clock = std::chrono::steady_clock;
        std::string data;
        char buffer[4096];
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
        size_t headEnd = std::string::npos;
        size_t wanted = 0;

        while (! stopping && Clock::now() < deadline)
        {
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
                break;

            if (! waitReadable (connection, 20))
                continue;

            const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

            if (n <= 0)
                return false;

            data.append (buffer, (size_t) n);

            if (headEnd == std::string::npos && (headEnd = data.find ("\r\n\r\n")) != std::string::npos)
            {
                const auto head = lower (data.substr (0, headEnd));
                const auto at = head.find ("\r\ncontent-length:");

                // A CONNECT has no body, whatever its fields say (Wine's WinHTTP sends the
                // tunnelled request's Content-Length with it): the tunnel begins after the head.
                if (at != std::string::npos && head.rfind ("connect ", 0) != 0)
                    wanted = (size_t) std::stoul (head.substr (at + 17));
            }
        }

        if (headEnd == std::string::npos)
            return false;

        const auto head = data.substr (0, headEnd);
        const auto firstLineEnd = head.find ("\r\n");
        const auto firstLine = head.substr (0, firstLineEnd);
        const auto space1 = firstLine.find (' ');
        const auto space2 = firstLine.find (' ', space1 + 1);
        request.method = firstLine.substr (0, space1);
        request.target = firstLine.substr (space1 + 1, space2 - space1 - 1);
        request.version = space2 == std::string::npos ? std::string() : firstLine.substr (space2 + 1);
        request.body = data.substr (headEnd + 4, wanted);
        request.extra = data.size() > headEnd + 4 + wanted ? data.substr (headEnd + 4 + wanted) : std::string();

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

        return true;
    }

    /** Keeps the connection open for holdMs, or until the client hangs up (true) or the server
        begins to stop; what the client sends meanwhile is added to `received` when given. */
    inline bool holdUntilClientHangsUp (int connection, const std::atomic<bool>& stopping, int holdMs,
                                        std::string* received = nullptr)
    {
        using Clock = std::chrono::steady_clock;
        const auto holdEnd = Clock::now() + std::chrono::milliseconds (holdMs);
        char buffer[4096];

        while (! stopping && Clock::now() < holdEnd)
        {
            if (! waitReadable (connection, 20))
                continue;

            const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

            // Both an orderly close (0) and a broken connection (negative) count as hanging up.
            if (n <= 0)
                return true;

            if (received != nullptr)
                received->append (buffer, (size_t) n);
        }

        // The caller can't tell from false whether the time was over or the stop flag was set.
        return false;
    }

    /** Takes the listener's connections one at a time, until stopped, the lifetime is over or
        `maxConnections` have been served: each is handed to `serve` with its number (from 0), and
        closed after. */
    inline void acceptConnections (int listener, const std::atomic<bool>& stopping, int lifetimeMs, int maxConnections,
                                   const std::function<void (int connection, int index)>& serve)
    {
        // The lifetime limits the taking of new connections only. A serve that is already running
        // is not interrupted, so it has to watch the stop flag itself.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs);
        int served = 0;

        while (! stopping && std::chrono::steady_clock::now() < end && served < maxConnections)
        {
            if (! waitReadable (listener, 20))
                continue;

            const int connection = acceptConnection (listener);

            // A failed accept uses up neither a number nor one of maxConnections.
            if (connection < 0)
                continue;

            // serve runs on this thread, and further clients wait in the backlog meanwhile. It
            // must not close the connection itself, as the next line does that; a second close
            // could hit a descriptor reused elsewhere. The listener stays open and remains the
            // caller's.
            serve (connection, served++);
            closeSocket (connection);
        }
    }
}
