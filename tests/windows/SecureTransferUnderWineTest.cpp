// The update check's transfer over https on Windows: the server's certificate is checked by the
// system (its chain engine and SSL policy), so a server whose certificate no trusted root vouches
// for gets no request. The TLS servers are Debian's openssl on 127.0.0.1, which Wine runs as the
// Linux program it is. (A trusted case cannot be made here: Wine's chain engine trusts only the
// Linux system's roots, and a test root added to the user's store is not used for chains.)
#include "LoopbackTlsServer.h"
#include "QKHttpRequest.h"

#include <gtest/gtest.h>

TEST (SecureTransfer, AServerThatNoTrustedRootVouchesForGetsNoRequest)
{
    struct Case { const char* name; const char* certificate; };
    const Case cases[] {
        { "a certificate issued by itself",                  "selfsigned" },
        { "a certificate issued by a root nobody trusts",    "unknownroot" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackTlsServer server (c.certificate);
        ASSERT_TRUE (server.started);

        const auto response = QKHttpRequest (juce::URL (server.url ("/")), false, {}).perform ({});

        EXPECT_EQ (response.result, QKHttpResult::noConnection);
        EXPECT_EQ (response.statusCode, 0);   // no request was sent, so no reply came
        EXPECT_EQ (response.body.getSize(), 0u);
    }
}
