/*
 * Answers HTTP requests over TLS on a loopback port, one connection at a time on a background
 * thread. The constructor prepares the OpenSSL context that every connection shares, then starts
 * the accept loop, which hands each socket to serve() for handshake, request head, scripted reply
 * and shutdown. If the context cannot be configured, neither listener nor thread is started.
 */
#include "TlsLoopbackServer.h"

#include "LoopbackSockets.h"

#include <sys/time.h>

using namespace loopback;

TlsLoopbackServer::TlsLoopbackServer (const Options& options, LoopbackHttpServer::Handler h)
    : handler (std::move (h))
{
    context = SSL_CTX_new (TLS_server_method());

    // A version of 0 skips that call, so OpenSSL's own limit stays in force.
    const bool configured = context != nullptr
        && SSL_CTX_use_certificate_chain_file (context, options.certificateFile.c_str()) == 1
        && SSL_CTX_use_PrivateKey_file (context, options.keyFile.c_str(), SSL_FILETYPE_PEM) == 1
        && (options.minVersion == 0 || SSL_CTX_set_min_proto_version (context, options.minVersion) == 1)
        && (options.maxVersion == 0 || SSL_CTX_set_max_proto_version (context, options.maxVersion) == 1);

    if (! configured)
    {
        SSL_CTX_free (context);
        // The destructor frees the context too, so it must not keep the old pointer.
        context = nullptr;
        return;
    }

    // TLS 1.0 and 1.1 need the old ciphers, which OpenSSL keeps behind its lowest security level.
    if (options.maxVersion != 0 && options.maxVersion < TLS1_2_VERSION)
    {
        SSL_CTX_set_security_level (context, 0);
        SSL_CTX_set_cipher_list (context, "DEFAULT:@SECLEVEL=0");
    }

    // Must precede the thread, whose accept loop reads the listener.
    listener = listenOnLoopback (port);
    thread = std::thread ([this]
    {
        acceptConnections (listener, stopping, 60000, 32, [this] (int connection, int index) { serve (connection, index); });
    });
}

TlsLoopbackServer::~TlsLoopbackServer()
{
    // Order matters: the thread uses the listener and context until it is joined, so both are
    // released only afterwards.
    stopping = true;

    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        closeSocket (listener);

    SSL_CTX_free (context);
}

std::string TlsLoopbackServer::url (const std::string& path) const
{
    return "https://localhost:" + std::to_string (port) + path;
}

void TlsLoopbackServer::serve (int connection, int index)
{
    // A client that stops in the middle holds the server for 5 s at most.
    timeval limit { 5, 0 };
    ::setsockopt (connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof (limit));
    ::setsockopt (connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));

    SSL* ssl = SSL_new (context);
    SSL_set_fd (ssl, connection);

    if (SSL_accept (ssl) == 1)
    {
        ++handshakes;
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;

        // The head may arrive over several reads, so the whole buffer is searched again after each
        // one.
        while ((headEnd = data.find ("\r\n\r\n")) == std::string::npos && data.size() < 65536)
        {
            const int n = SSL_read (ssl, buffer, sizeof (buffer));

            if (n <= 0)
                break;

            data.append (buffer, (size_t) n);
        }

        if (headEnd != std::string::npos)
        {
            ++requests;
            LoopbackHttpServer::Request request;
            const auto firstLine = data.substr (0, data.find ("\r\n"));
            request.method = firstLine.substr (0, firstLine.find (' '));
            const auto pathStart = firstLine.find (' ') + 1;
            // For "GET /to-http HTTP/1.1", pathStart is 4 and the next space is at 12, giving the
            // 8 characters "/to-http".
            request.path = firstLine.substr (pathStart, firstLine.find (' ', pathStart) - pathStart);

            const auto reply = handler (request, index);

            for (size_t sent = 0; sent < reply.bytes.size();)
            {
                const int n = SSL_write (ssl, reply.bytes.data() + sent, (int) (reply.bytes.size() - sent));

                if (n <= 0)
                    break;

                sent += (size_t) n;
            }

            SSL_shutdown (ssl);
        }
    }

    // This leaves the socket open; acceptConnections closes it once serve() returns.
    SSL_free (ssl);
}
