#pragma once

// An https server on 127.0.0.1 for the Linux secure-transfer tests, made with OpenSSL in-process:
// the certificate, key and protocol versions it offers are the test's, its replies are scripted
// as LoopbackHttpServer's are.
#include "LoopbackHttpServer.h"

#include <openssl/ssl.h>

class TlsLoopbackServer
{
public:
    struct Options
    {
        std::string certificateFile, keyFile;   // PEM; the certificate file may hold a chain
        int minVersion = 0, maxVersion = 0;     // TLS1_VERSION ... TLS1_3_VERSION; 0: OpenSSL's own
    };

    TlsLoopbackServer (const Options& options, LoopbackHttpServer::Handler handler);
    ~TlsLoopbackServer();

    bool isReady() const { return context != nullptr; }
    int getPort() const { return port; }
    /** The address under the name the certificates are made for. */
    std::string url (const std::string& path) const;

    int numHandshakes() const { return handshakes.load(); }
    int numRequests() const { return requests.load(); }

private:
    void serve (int connection, int index);

    LoopbackHttpServer::Handler handler;
    SSL_CTX* context = nullptr;
    int listener = -1, port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> handshakes { 0 }, requests { 0 };
    std::thread thread;
};
