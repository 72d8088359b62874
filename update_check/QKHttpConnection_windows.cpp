// QKHttpConnection on Windows: HTTP/1.1 spoken over Winsock, with TLS through SChannel and the
// certificate checked by the system's chain engine and its SSL policy.
//
// Neither WinINet nor WinHTTP can be used here. Closing their handles is documented to end a call
// in progress, but Wine (the way the module is tested, and a way it is run) leaves their worker
// inside connect(), send() or recv() until the operation's own time-out, synchronous and
// asynchronous mode alike, and only then tells the closing of the handle: a cancel would wait up
// to the whole 30 s connection time-out, and a status callback could still come after the module
// was unloaded. Here every socket is non-blocking and every wait is on two events, the socket's
// and the connection's cancel event, so cancel() ends any stage at once; nothing runs on a thread
// of its own and no callback is left behind.
//
// The user's proxy settings are honoured as WinINet honoured them (see readSystemProxyRules): an
// http request goes to the proxy naming the whole address, and https runs through a tunnel that
// the proxy opens on CONNECT, with TLS end to end to the server.
#include "QKHttpConnection.h"
#include "QKHttpProxyRules.h"
#include "QKHttpWireFormat.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#ifndef SECURITY_WIN32
 #define SECURITY_WIN32
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

// Declared by the Windows SDK's ws2tcpip.h from Windows 8 on, but not by every MinGW-w64.
extern "C" INT WSAAPI GetAddrInfoExCancel (LPHANDLE);
extern "C" INT WSAAPI GetAddrInfoExOverlappedResult (LPOVERLAPPED);

namespace
{
    constexpr int maxRedirects = 5;
    constexpr size_t maxHeadBytes = 256 * 1024;   // of one reply's status line and header fields
    const char* const userAgent = "juce";          // what the module sent through WinINet before

    juce::int64 now()  { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }

    enum class Wait { ready, cancelled, timedOut };

    /** Waits for the socket's event or the cancel event, until the deadline (a time of now()). */
    Wait waitForEvent (HANDLE socketEvent, HANDLE cancelEvent, juce::int64 deadline)
    {
        const HANDLE events[] { cancelEvent, socketEvent };
        const auto left = deadline - now();

        if (left <= 0)
            return ::WaitForSingleObject (cancelEvent, 0) == WAIT_OBJECT_0 ? Wait::cancelled : Wait::timedOut;

        switch (::WaitForMultipleObjects (2, events, FALSE, (DWORD) juce::jmin<juce::int64> (left, 0x7fffffff)))
        {
            case WAIT_OBJECT_0:     return Wait::cancelled;
            case WAIT_OBJECT_0 + 1: return Wait::ready;
            case WAIT_TIMEOUT:      return Wait::timedOut;
            default:                return Wait::cancelled;   // a wait that fails must not spin
        }
    }

    /** How long a wait may last. Once connected, the connection time-out bounds each stretch of
        the exchange in which fewer than 100 bytes a second went either way; while connecting, it
        bounds the whole of it, handshake included. */
    struct StallClock
    {
        explicit StallClock (int timeoutMs)
            : timeout (juce::jmax (1, timeoutMs)),
              bytesPerStretch (juce::jmax<juce::int64> (1, (juce::int64) timeout * 100 / 1000))
        {
        }

        static StallClock until (juce::int64 fixedDeadline)
        {
            StallClock clock (1);
            clock.fixed = fixedDeadline;
            return clock;
        }

        void restart()                   { stretchStart = now(); bytes = 0; }
        juce::int64 deadline() const     { return fixed >= 0 ? fixed : stretchStart + timeout; }

        void moved (size_t numBytes)
        {
            bytes += (juce::int64) numBytes;

            if (bytes >= bytesPerStretch)
                restart();
        }

        int timeout;
        juce::int64 bytesPerStretch, fixed = -1;
        juce::int64 stretchStart = now(), bytes = 0;
    };

    //==============================================================================
    /** A host name looked up without blocking. A lookup that cannot be stopped (Wine's cannot)
        is left to finish by itself: it owns nothing of the caller's and calls nothing back, so
        its memory is given up and the socket library is kept loaded for the system's worker. */
    struct AddressLookup
    {
        static bool run (const juce::String& host, int port, HANDLE cancelEvent, juce::int64 deadline,
                         std::vector<sockaddr_storage>& addresses)
        {
            auto* lookup = new AddressLookup (host, port);

            if (lookup->overlapped.hEvent == nullptr)
            {
                delete lookup;
                return false;
            }

            ADDRINFOEXW hints {};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_protocol = IPPROTO_TCP;

            const auto started = ::GetAddrInfoExW (lookup->name.toWideCharPointer(), lookup->service.toWideCharPointer(),
                                                   NS_ALL, nullptr, &hints, &lookup->result, nullptr,
                                                   &lookup->overlapped, nullptr, &lookup->cancelHandle);
            bool finished = started == NO_ERROR;

            if (started == WSA_IO_PENDING)
            {
                finished = waitForEvent (lookup->overlapped.hEvent, cancelEvent, deadline) == Wait::ready;

                if (! finished)
                {
                    ::GetAddrInfoExCancel (&lookup->cancelHandle);

                    if (::WaitForSingleObject (lookup->overlapped.hEvent, 200) != WAIT_OBJECT_0)
                    {
                        abandon();
                        return false;
                    }
                }
            }
            else if (started != NO_ERROR)
            {
                delete lookup;
                return false;
            }

            const bool found = finished && (started == NO_ERROR || ::GetAddrInfoExOverlappedResult (&lookup->overlapped) == NO_ERROR);

            if (found)
                for (auto* a = lookup->result; a != nullptr; a = (PADDRINFOEXW) a->ai_next)
                    if (a->ai_addr != nullptr && a->ai_addrlen <= sizeof (sockaddr_storage))
                        std::memcpy (&addresses.emplace_back(), a->ai_addr, a->ai_addrlen);

            delete lookup;
            return found && ! addresses.empty();
        }

        ~AddressLookup()
        {
            if (result != nullptr)
                ::FreeAddrInfoExW (result);

            if (overlapped.hEvent != nullptr)
                ::CloseHandle (overlapped.hEvent);
        }

    private:
        AddressLookup (const juce::String& host, int port)
            : name (host), service (juce::String (port))
        {
            overlapped.hEvent = ::CreateEventW (nullptr, TRUE, FALSE, nullptr);
        }

        static void abandon()
        {
            HMODULE library = nullptr;
            ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_PIN, L"ws2_32.dll", &library);
        }

        const juce::String name, service;
        OVERLAPPED overlapped {};
        PADDRINFOEXW result = nullptr;
        HANDLE cancelHandle = nullptr;
    };

    /** An address given as digits needs no lookup (and no worker of the system's). */
    bool parseNumericAddress (const juce::String& host, int port, sockaddr_storage& address)
    {
        address = {};
        auto* v4 = reinterpret_cast<sockaddr_in*> (&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*> (&address);

        if (::InetPtonW (AF_INET, host.toWideCharPointer(), &v4->sin_addr) == 1)
        {
            v4->sin_family = AF_INET;
            v4->sin_port = htons ((u_short) port);
            return true;
        }

        if (::InetPtonW (AF_INET6, host.toWideCharPointer(), &v6->sin6_addr) == 1)
        {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons ((u_short) port);
            return true;
        }

        return false;
    }

    //==============================================================================
    /** A non-blocking TCP socket whose every wait also ends on the cancel event. */
    class Socket
    {
    public:
        explicit Socket (HANDLE cancel) : cancelEvent (cancel), event (::WSACreateEvent()) {}

        ~Socket()
        {
            close();

            if (event != WSA_INVALID_EVENT)
                ::WSACloseEvent (event);
        }

        bool connect (const juce::String& host, int port, juce::int64 deadline)
        {
            if (event == WSA_INVALID_EVENT)
                return false;

            std::vector<sockaddr_storage> addresses;
            sockaddr_storage numeric;

            if (parseNumericAddress (host, port, numeric))
                addresses.push_back (numeric);
            else if (! AddressLookup::run (host, port, cancelEvent, deadline, addresses))
                return false;

            for (const auto& address : addresses)
            {
                if (connectTo (address, deadline))
                    return true;

                close();

                if (::WaitForSingleObject (cancelEvent, 0) == WAIT_OBJECT_0 || now() >= deadline)
                    return false;
            }

            return false;
        }

        /** Sends all of it; false when the peer is gone, it stalled or it was cancelled. */
        bool sendAll (const void* data, size_t size, StallClock& stall)
        {
            auto* bytes = static_cast<const char*> (data);

            while (size > 0)
            {
                const auto n = ::send (handle, bytes, (int) juce::jmin<size_t> (size, 1 << 16), 0);

                if (n > 0)
                {
                    bytes += n;
                    size -= (size_t) n;
                    stall.moved ((size_t) n);
                }
                else if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
                {
                    if (! waitForSocket (stall.deadline()))
                        return false;
                }
                else
                {
                    return false;
                }
            }

            return true;
        }

        /** Some bytes (> 0), 0 when the peer closed its side, -1 on failure, stall or cancel. */
        int receive (void* buffer, int maxBytes, StallClock& stall)
        {
            for (;;)
            {
                const auto n = ::recv (handle, static_cast<char*> (buffer), maxBytes, 0);

                if (n >= 0)
                {
                    stall.moved ((size_t) n);
                    return n;
                }

                if (::WSAGetLastError() != WSAEWOULDBLOCK || ! waitForSocket (stall.deadline()))
                    return -1;
            }
        }

        void close()
        {
            if (handle != INVALID_SOCKET)
            {
                ::closesocket (handle);
                handle = INVALID_SOCKET;
            }
        }

    private:
        bool connectTo (const sockaddr_storage& address, juce::int64 deadline)
        {
            handle = ::WSASocketW (address.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);

            if (handle == INVALID_SOCKET)
                return false;

            // Also makes the socket non-blocking.
            if (::WSAEventSelect (handle, event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0)
                return false;

            const BOOL noDelay = TRUE;
            ::setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, (const char*) &noDelay, sizeof (noDelay));

            const auto length = address.ss_family == AF_INET6 ? sizeof (sockaddr_in6) : sizeof (sockaddr_in);

            if (::connect (handle, (const sockaddr*) &address, (int) length) == 0)
                return true;

            if (::WSAGetLastError() != WSAEWOULDBLOCK)
                return false;

            for (;;)
            {
                if (waitForEvent (event, cancelEvent, deadline) != Wait::ready)
                    return false;

                WSANETWORKEVENTS happened {};

                if (::WSAEnumNetworkEvents (handle, event, &happened) != 0)
                    return false;

                if ((happened.lNetworkEvents & FD_CONNECT) != 0)
                    return happened.iErrorCode[FD_CONNECT_BIT] == 0;
            }
        }

        bool waitForSocket (juce::int64 deadline)
        {
            if (waitForEvent (event, cancelEvent, deadline) != Wait::ready)
                return false;

            WSANETWORKEVENTS happened {};
            return ::WSAEnumNetworkEvents (handle, event, &happened) == 0;
        }

        const HANDLE cancelEvent;
        WSAEVENT event;
        SOCKET handle = INVALID_SOCKET;

        JUCE_DECLARE_NON_COPYABLE (Socket)
    };

    //==============================================================================
    /** TLS over a socket through SChannel. The server's certificate must chain to a root the
        system trusts and be valid for the host name, by the system's SSL policy; the check uses
        only what the server sent and the local stores, so that it never waits on the network
        where cancel() could not reach it. */
    class SecureChannel
    {
    public:
        SecureChannel (Socket& s) : socket (s) {}

        ~SecureChannel()
        {
            if (hasContext)
                ::DeleteSecurityContext (&context);

            if (hasCredentials)
                ::FreeCredentialsHandle (&credentials);
        }

        bool handshake (const juce::String& host, StallClock& stall)
        {
            SCHANNEL_CRED settings {};
            settings.dwVersion = SCHANNEL_CRED_VERSION;
            settings.dwFlags = SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;

            TimeStamp expiry;

            if (::AcquireCredentialsHandleW (nullptr, const_cast<SEC_WCHAR*> (UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                             &settings, nullptr, nullptr, &credentials, &expiry) != SEC_E_OK)
                return false;

            hasCredentials = true;
            targetName = host;

            if (! negotiate (stall, false))
                return false;

            if (::QueryContextAttributesW (&context, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK)
                return false;

            return certificateIsTrusted();
        }

        bool sendAll (const void* data, size_t size, StallClock& stall)
        {
            auto* bytes = static_cast<const char*> (data);
            std::vector<char> message;

            while (size > 0)
            {
                const auto part = juce::jmin<size_t> (size, sizes.cbMaximumMessage);
                message.resize (sizes.cbHeader + part + sizes.cbTrailer);
                std::memcpy (message.data() + sizes.cbHeader, bytes, part);

                SecBuffer buffers[4] {
                    { sizes.cbHeader,  SECBUFFER_STREAM_HEADER,  message.data() },
                    { (unsigned long) part, SECBUFFER_DATA,      message.data() + sizes.cbHeader },
                    { sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, message.data() + sizes.cbHeader + part },
                    { 0,               SECBUFFER_EMPTY,          nullptr }
                };
                SecBufferDesc description { SECBUFFER_VERSION, 4, buffers };

                if (::EncryptMessage (&context, 0, &description, 0) != SEC_E_OK)
                    return false;

                const auto total = (size_t) buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;

                if (! socket.sendAll (message.data(), total, stall))
                    return false;

                bytes += part;
                size -= part;
            }

            return true;
        }

        /** As Socket::receive, with the peer's close_notify read as its end. */
        int receive (void* buffer, int maxBytes, StallClock& stall)
        {
            while (plainStart == plain.size())
            {
                plain.clear();
                plainStart = 0;

                if (closed)
                    return 0;

                if (! decryptSome (stall))
                    return -1;
            }

            const auto n = juce::jmin ((size_t) maxBytes, plain.size() - plainStart);
            std::memcpy (buffer, plain.data() + plainStart, n);
            plainStart += n;
            return (int) n;
        }

    private:
        bool receiveMore (StallClock& stall)
        {
            char chunk[16384];
            const auto n = socket.receive (chunk, (int) sizeof (chunk), stall);
            socketClosed = n == 0;

            if (n <= 0)
                return false;

            incoming.insert (incoming.end(), chunk, chunk + n);
            return true;
        }

        bool sendToken (SecBuffer& token, StallClock& stall)
        {
            bool sent = true;

            if (token.cbBuffer > 0 && token.pvBuffer != nullptr)
                sent = socket.sendAll (token.pvBuffer, token.cbBuffer, stall);

            if (token.pvBuffer != nullptr)
                ::FreeContextBuffer (token.pvBuffer);

            token.pvBuffer = nullptr;
            return sent;
        }

        /** The handshake, or a renegotiation the server asked for with what is in `incoming`. */
        bool negotiate (StallClock& stall, bool renegotiating)
        {
            constexpr unsigned long wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY
                                           | ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;
            auto* target = const_cast<SEC_WCHAR*> (targetName.toWideCharPointer());
            unsigned long granted = 0;
            TimeStamp expiry;

            if (! renegotiating)
            {
                SecBuffer out { 0, SECBUFFER_TOKEN, nullptr };
                SecBufferDesc outDescription { SECBUFFER_VERSION, 1, &out };

                const auto status = ::InitializeSecurityContextW (&credentials, nullptr, target, wanted, 0, 0, nullptr, 0,
                                                                  &context, &outDescription, &granted, &expiry);
                if (status != SEC_I_CONTINUE_NEEDED)
                {
                    if (out.pvBuffer != nullptr)
                        ::FreeContextBuffer (out.pvBuffer);
                    return false;
                }

                hasContext = true;

                if (! sendToken (out, stall))
                    return false;
            }

            for (bool first = true;; first = false)
            {
                // A renegotiation starts from what the server already sent, even nothing.
                if (incoming.empty() && ! (renegotiating && first) && ! receiveMore (stall))
                    return false;

                SecBuffer in[2] {
                    { (unsigned long) incoming.size(), SECBUFFER_TOKEN, incoming.data() },
                    { 0, SECBUFFER_EMPTY, nullptr }
                };
                SecBuffer out[2] { { 0, SECBUFFER_TOKEN, nullptr }, { 0, SECBUFFER_ALERT, nullptr } };
                SecBufferDesc inDescription { SECBUFFER_VERSION, 2, in };
                SecBufferDesc outDescription { SECBUFFER_VERSION, 2, out };

                const auto status = ::InitializeSecurityContextW (&credentials, &context, target, wanted, 0, 0,
                                                                  &inDescription, 0, nullptr, &outDescription,
                                                                  &granted, &expiry);

                if (out[1].pvBuffer != nullptr)
                    ::FreeContextBuffer (out[1].pvBuffer);

                if (status == SEC_E_INCOMPLETE_MESSAGE)
                {
                    if (out[0].pvBuffer != nullptr)
                        ::FreeContextBuffer (out[0].pvBuffer);

                    if (! receiveMore (stall))
                        return false;

                    continue;
                }

                if (! sendToken (out[0], stall))
                    return false;

                if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS)
                    return false;

                // What the server sent after the handshake's messages stays for later.
                if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer <= incoming.size())
                    incoming.erase (incoming.begin(), incoming.end() - (std::ptrdiff_t) in[1].cbBuffer);
                else
                    incoming.clear();

                if (status == SEC_E_OK)
                    return true;
            }
        }

        bool decryptSome (StallClock& stall)
        {
            if (incoming.empty() && ! receiveMore (stall))
            {
                // Many servers hang up without a close_notify; between records that is an end.
                closed = socketClosed;
                return socketClosed;
            }

            for (;;)
            {
                SecBuffer buffers[4] {
                    { (unsigned long) incoming.size(), SECBUFFER_DATA, incoming.data() },
                    { 0, SECBUFFER_EMPTY, nullptr }, { 0, SECBUFFER_EMPTY, nullptr }, { 0, SECBUFFER_EMPTY, nullptr }
                };
                SecBufferDesc description { SECBUFFER_VERSION, 4, buffers };

                const auto status = ::DecryptMessage (&context, &description, 0, nullptr);

                if (status == SEC_E_INCOMPLETE_MESSAGE)
                {
                    if (! receiveMore (stall))
                        return false;

                    continue;
                }

                if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED)
                    return false;

                std::vector<char> extra;

                for (auto& b : buffers)
                {
                    if (b.BufferType == SECBUFFER_DATA && b.pvBuffer != nullptr)
                        plain.insert (plain.end(), static_cast<char*> (b.pvBuffer), static_cast<char*> (b.pvBuffer) + b.cbBuffer);
                    else if (b.BufferType == SECBUFFER_EXTRA && b.pvBuffer != nullptr)
                        extra.assign (static_cast<char*> (b.pvBuffer), static_cast<char*> (b.pvBuffer) + b.cbBuffer);
                }

                incoming = std::move (extra);

                if (status == SEC_I_CONTEXT_EXPIRED)
                    closed = true;
                else if (status == SEC_I_RENEGOTIATE)
                    return negotiate (stall, true);

                return true;
            }
        }

        bool certificateIsTrusted()
        {
            PCCERT_CONTEXT certificate = nullptr;

            if (::QueryContextAttributesW (&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK
                 || certificate == nullptr)
                return false;

            LPSTR serverUsage[] { const_cast<LPSTR> (szOID_PKIX_KP_SERVER_AUTH) };
            CERT_CHAIN_PARA chainSettings {};
            chainSettings.cbSize = sizeof (chainSettings);
            chainSettings.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
            chainSettings.RequestedUsage.Usage.cUsageIdentifier = 1;
            chainSettings.RequestedUsage.Usage.rgpszUsageIdentifier = serverUsage;

            PCCERT_CHAIN_CONTEXT chain = nullptr;
            bool trusted = false;

            if (::CertGetCertificateChain (nullptr, certificate, nullptr, certificate->hCertStore, &chainSettings,
                                           CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain)
                 && chain != nullptr)
            {
                SSL_EXTRA_CERT_CHAIN_POLICY_PARA sslSettings {};
                sslSettings.cbSize = sizeof (sslSettings);
                sslSettings.dwAuthType = AUTHTYPE_SERVER;
                sslSettings.pwszServerName = const_cast<WCHAR*> (targetName.toWideCharPointer());

                CERT_CHAIN_POLICY_PARA policySettings {};
                policySettings.cbSize = sizeof (policySettings);
                policySettings.pvExtraPolicyPara = &sslSettings;

                CERT_CHAIN_POLICY_STATUS status {};
                status.cbSize = sizeof (status);

                trusted = ::CertVerifyCertificateChainPolicy (CERT_CHAIN_POLICY_SSL, chain, &policySettings, &status)
                           && status.dwError == 0;

                ::CertFreeCertificateChain (chain);
            }

            ::CertFreeCertificateContext (certificate);
            return trusted;
        }

        Socket& socket;
        CredHandle credentials {};
        CtxtHandle context {};
        bool hasCredentials = false, hasContext = false, closed = false, socketClosed = false;
        SecPkgContext_StreamSizes sizes {};
        juce::String targetName;
        std::vector<char> incoming, plain;
        size_t plainStart = 0;

        JUCE_DECLARE_NON_COPYABLE (SecureChannel)
    };

    //==============================================================================
    /** The parts of an absolute http or https address. */
    struct Address
    {
        static bool parse (const juce::String& text, Address& a)
        {
            const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

            if (scheme != "http" && scheme != "https")
                return false;

            a.secure = scheme == "https";
            const auto rest = text.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("#", false, false);
            const auto authorityEnd = rest.indexOfAnyOf ("/?");
            auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);
            a.target = authorityEnd < 0 ? juce::String ("/") : rest.substring (authorityEnd);

            if (a.target.startsWithChar ('?'))
                a.target = "/" + a.target;

            authority = authority.fromLastOccurrenceOf ("@", false, false);   // no credentials are sent
            a.port = a.secure ? 443 : 80;

            juce::String portText;

            if (authority.startsWithChar ('['))
            {
                a.host = authority.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
                portText = authority.fromFirstOccurrenceOf ("]", false, false).fromFirstOccurrenceOf (":", false, false);
            }
            else
            {
                a.host = authority.upToFirstOccurrenceOf (":", false, false);
                portText = authority.fromFirstOccurrenceOf (":", false, false);
            }

            if (portText.isNotEmpty() && ! QKHttpWireFormat::parsePort (portText, a.port))
                return false;

            // The Host field as curl writes it: the port only when it is not the scheme's own.
            const auto bareHost = a.bracketedHost();
            a.authority = a.port == (a.secure ? 443 : 80) ? bareHost : bareHost + ":" + juce::String (a.port);

            return a.host.isNotEmpty();
        }

        juce::String bracketedHost() const   { return host.containsChar (':') ? "[" + host + "]" : host; }

        /** The whole address, as a request through a proxy names it. */
        juce::String absolute() const        { return juce::String (secure ? "https://" : "http://") + authority + target; }

        /** Where a redirect's Location leads, seen from this address. */
        juce::String resolve (const juce::String& location) const
        {
            const auto scheme = juce::String (secure ? "https" : "http");

            if (location.upToFirstOccurrenceOf (":", false, false).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-")
                 && location.contains ("://"))
                return location;

            if (location.startsWith ("//"))
                return scheme + ":" + location;

            const auto origin = scheme + "://" + authority;

            if (location.startsWithChar ('/'))
                return origin + location;

            const auto path = target.upToFirstOccurrenceOf ("?", false, false);

            if (location.startsWithChar ('?'))
                return origin + path + location;

            return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
        }

        bool secure = false;
        juce::String host, authority, target;
        int port = 80;
    };
}

//==============================================================================
namespace
{
    juce::String takeText (LPWSTR text)
    {
        const juce::String copy (text != nullptr ? text : L"");

        if (text != nullptr)
            ::GlobalFree (text);

        return copy;
    }

    /** The current user's proxy settings, which WinINet used as its preconfigured proxy: the
        manual proxy list and its bypass list, read afresh each time a connection opens (a
        local read of the registry, which never waits on the network).

        Automatic configuration (detecting the network's proxy script, or a script at a given
        address) is not honoured: finding, fetching and running the script is WinHTTP's
        WinHttpGetProxyForUrl, a call that waits on the network and that nothing can stop (and
        under Wine no WinHTTP call ends before its own time-out, see above), while the transfer
        must be cancellable in every stage. So with automatic configuration on, the manual proxy
        is used when one is set too, and otherwise the request goes direct. */
    QKHttpProxyRules readSystemProxyRules()
    {
        WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings {};

        if (! ::WinHttpGetIEProxyConfigForCurrentUser (&settings))
            return {};

        const auto proxyList = takeText (settings.lpszProxy);
        const auto bypassList = takeText (settings.lpszProxyBypass);
        takeText (settings.lpszAutoConfigUrl);

        return QKHttpProxyRules (proxyList, bypassList);
    }
}

//==============================================================================
struct QKHttpConnection::Native
{
    Native (const QKHttpRequest& request, int timeoutMs)
        : outgoing (QKHttpWireFormat::describe (request)),
          cancelEvent (::CreateEventW (nullptr, TRUE, FALSE, nullptr)),
          stall (timeoutMs)
    {
        WSADATA data;
        winsockStarted = ::WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }

    ~Native()
    {
        closeChannel();

        if (cancelEvent != nullptr)
            ::CloseHandle (cancelEvent);

        if (winsockStarted)
            ::WSACleanup();
    }

    bool open()
    {
        if (cancelEvent == nullptr || ! winsockStarted || cancelled.load())
            return fail();

        proxyRules = readSystemProxyRules();

        auto address = outgoing.address;
        const auto method = juce::String (outgoing.post ? "POST" : "GET");

        for (int redirects = 0;; ++redirects)
        {
            Address target;

            if (! Address::parse (address, target) || ! exchange (target, method))
                return fail();

            const auto location = fields["Location"];
            const bool redirected = (statusCode == 301 || statusCode == 302 || statusCode == 303
                                      || statusCode == 307 || statusCode == 308)
                                    && location.isNotEmpty();

            if (! redirected)
                return true;

            if (redirects == maxRedirects)
                return fail();

            // Each redirect repeats the request as it was, its POST body and fields included.
            address = target.resolve (location.trim());
            closeChannel();
        }
    }

    int read (void* buffer, int maxBytes)
    {
        if (failed || bodyComplete || cancelled.load() || maxBytes <= 0)
            return 0;

        if (chunked)
            return readChunked (buffer, maxBytes);

        auto wanted = (juce::int64) maxBytes;

        if (bodyLength >= 0)
            wanted = juce::jmin (wanted, bodyLength - bodyRead);

        const auto n = readRaw (buffer, (int) wanted);

        if (n < 0)
            return fail(), 0;

        if (n == 0)
        {
            // The peer closed: the end of a body without a length, too early for one with.
            bodyComplete = true;
            failed = bodyLength >= 0 && bodyRead < bodyLength;
            return 0;
        }

        bodyRead += n;
        bodyComplete = bodyLength >= 0 && bodyRead >= bodyLength;
        return n;
    }

    bool hasFailed() const   { return failed || cancelled.load(); }

    void cancel()
    {
        cancelled = true;

        if (cancelEvent != nullptr)
            ::SetEvent (cancelEvent);
    }

    //==============================================================================
    /** One request and its reply's head over a connection of its own. */
    bool exchange (const Address& target, const juce::String& method)
    {
        clearReply();

        const auto proxy = proxyRules.findProxy (target.secure, target.host, target.port);

        socket = std::make_unique<Socket> (cancelEvent);
        const auto connectDeadline = now() + stall.timeout;

        // Through a proxy, only the proxy's name is looked up here: the proxy finds the server.
        if (! socket->connect (proxy.has_value() ? proxy->host : target.host,
                               proxy.has_value() ? proxy->port : target.port, connectDeadline))
            return false;

        stall.restart();

        if (target.secure)
        {
            // Opening the tunnel and the handshake both belong to connecting.
            auto handshakeClock = StallClock::until (connectDeadline);

            if (proxy.has_value() && ! openTunnel (target, handshakeClock))
                return false;

            secure = std::make_unique<SecureChannel> (*socket);

            if (! secure->handshake (target.host, handshakeClock))
                return false;

            stall.restart();
        }

        // A proxy is asked for the whole address; a tunnel leads to the server itself.
        const auto requestTarget = proxy.has_value() && ! target.secure ? target.absolute() : target.target;

        juce::String head;
        head << method << " " << requestTarget << " HTTP/1.1\r\n"
             << "Host: " << target.authority << "\r\n"
             << "User-Agent: " << userAgent << "\r\n"
             << "Accept: */*\r\n";

        for (const auto& field : outgoing.headerFields)
            head << field << "\r\n";

        head << "\r\n";

        const auto headBytes = head.toStdString();

        if (! sendAll (headBytes.data(), headBytes.size()))
            return false;

        if (! outgoing.body.isEmpty() && ! sendAll (outgoing.body.getData(), outgoing.body.getSize()))
            return false;

        return readHead();
    }

    /** Asks the proxy for a tunnel to the server, over which TLS then runs end to end: the
        handshake names the server and its certificate is checked for it, as without a proxy.
        Only a 2xx answer opens the tunnel; anything else is a failed connection, and what the
        proxy said is not taken for the server's reply. */
    bool openTunnel (const Address& target, StallClock& clock)
    {
        const auto hostAndPort = target.bracketedHost() + ":" + juce::String (target.port);

        juce::String head;
        head << "CONNECT " << hostAndPort << " HTTP/1.1\r\n"
             << "Host: " << hostAndPort << "\r\n"
             << "User-Agent: " << userAgent << "\r\n"
             << "\r\n";

        const auto headBytes = head.toStdString();

        // The server speaks only after our handshake: bytes after the proxy's answer are not its.
        const bool opened = socket->sendAll (headBytes.data(), headBytes.size(), clock)
                             && readReplyHead (clock)
                             && statusCode >= 200 && statusCode < 300
                             && bufferedStart == buffered.size();

        clearReply();
        return opened;
    }

    /** Forgets the last reply's head and whatever of it was read ahead. */
    void clearReply()
    {
        statusCode = 0;
        headerLines.clear();
        fields.clear();
        buffered.clear();
        bufferedStart = 0;
    }

    /** Reads the status line and header fields of the final reply (interim 1xx ones are
        skipped) and learns how its body ends. */
    bool readHead()
    {
        if (! readReplyHead (stall))
            return false;

        fields = QKHttpWireFormat::parseHeaderLines (headerLines);
        chunked = fields["Transfer-Encoding"].toLowerCase().contains ("chunked");
        bodyLength = -1;
        bodyRead = 0;
        bodyComplete = statusCode == 204 || statusCode == 304;

        if (! chunked && fields.containsKey ("Content-Length"))
        {
            const auto text = fields["Content-Length"].trim();

            if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
                return false;

            bodyLength = text.getLargeIntValue();
            bodyComplete = bodyComplete || bodyLength == 0;
        }

        if (bodyComplete)
            bodyLength = juce::jmax<juce::int64> (bodyLength, 0), bodyRead = bodyLength;

        return true;
    }

    /** The status line and header fields of a final reply, interim 1xx ones skipped. */
    bool readReplyHead (StallClock& clock)
    {
        for (;;)
        {
            std::string head;

            for (;;)
            {
                const auto end = std::search (buffered.begin() + (std::ptrdiff_t) bufferedStart, buffered.end(),
                                              crlfcrlf, crlfcrlf + 4);

                if (end != buffered.end())
                {
                    head.assign (buffered.begin() + (std::ptrdiff_t) bufferedStart, end);
                    bufferedStart = (size_t) (end - buffered.begin()) + 4;
                    break;
                }

                if (buffered.size() - bufferedStart > maxHeadBytes || ! fill (clock))
                    return false;
            }

            auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (head.data(), (int) head.size()));
            const auto statusLine = lines[0];

            if (! statusLine.startsWith ("HTTP/"))
                return false;

            statusCode = statusLine.fromFirstOccurrenceOf (" ", false, false).getIntValue();

            if (statusCode < 100 || statusCode > 999)
                return false;

            if (statusCode >= 100 && statusCode < 200)
            {
                if (statusCode == 101)
                    return false;

                continue;
            }

            headerLines.clear();

            for (int i = 1; i < lines.size(); ++i)
            {
                const auto& line = lines[i];

                if (line.isEmpty())
                    continue;

                // A folded line continues the field before it.
                if ((line.startsWithChar (' ') || line.startsWithChar ('\t')) && headerLines.size() > 0)
                    headerLines.set (headerLines.size() - 1, headerLines[headerLines.size() - 1] + " " + line.trim());
                else if (line.containsChar (':'))
                    headerLines.add (line);
                else
                    return false;
            }

            return true;
        }
    }

    int readChunked (void* buffer, int maxBytes)
    {
        if (chunkLeft == 0)
        {
            // A chunk's data ends with an empty line; anything else is a broken framing.
            if (chunkNeedsEnd)
            {
                const auto end = readLine();

                if (! end.has_value() || ! end->empty())
                    return fail(), 0;
            }

            const auto line = readLine();

            if (! line.has_value())
                return fail(), 0;

            const auto sizeText = juce::String (line->c_str()).upToFirstOccurrenceOf (";", false, false).trim();

            if (sizeText.isEmpty() || ! sizeText.containsOnly ("0123456789abcdefABCDEF") || sizeText.length() > 15)
                return fail(), 0;

            chunkLeft = sizeText.getHexValue64();
            chunkNeedsEnd = true;

            if (chunkLeft == 0)
            {
                // The trailer's fields, up to the empty line, are not kept.
                for (;;)
                {
                    const auto trailer = readLine();

                    if (! trailer.has_value())
                        return fail(), 0;

                    if (trailer->empty())
                        break;
                }

                bodyComplete = true;
                return 0;
            }
        }

        const auto n = readRaw (buffer, (int) juce::jmin<juce::int64> (maxBytes, chunkLeft));

        if (n <= 0)
            return fail(), 0;

        chunkLeft -= n;
        bodyRead += n;
        return n;
    }

    /** A line of the chunked framing, without its CRLF; none when the connection ended. */
    std::optional<std::string> readLine()
    {
        for (;;)
        {
            const auto from = buffered.begin() + (std::ptrdiff_t) bufferedStart;
            const auto end = std::search (from, buffered.end(), crlfcrlf, crlfcrlf + 2);

            if (end != buffered.end())
            {
                std::string line (from, end);
                bufferedStart = (size_t) (end - buffered.begin()) + 2;
                return line;
            }

            if (buffered.size() - bufferedStart > 4096 || ! fill())
                return std::nullopt;
        }
    }

    /** Bytes after the head: first what was read with it, then from the connection. */
    int readRaw (void* buffer, int maxBytes)
    {
        if (bufferedStart == buffered.size())
        {
            buffered.clear();
            bufferedStart = 0;

            if (! fill())
                return peerClosed ? 0 : -1;
        }

        const auto n = juce::jmin ((size_t) maxBytes, buffered.size() - bufferedStart);
        std::memcpy (buffer, buffered.data() + bufferedStart, n);
        bufferedStart += n;
        return (int) n;
    }

    /** Appends what the connection has to `buffered`; false at its end or on failure. */
    bool fill()   { return fill (stall); }

    bool fill (StallClock& clock)
    {
        char chunk[16384];
        const auto n = secure != nullptr ? secure->receive (chunk, (int) sizeof (chunk), clock)
                                         : socket->receive (chunk, (int) sizeof (chunk), clock);
        peerClosed = n == 0;

        if (n <= 0)
            return false;

        buffered.insert (buffered.end(), chunk, chunk + n);
        return true;
    }

    bool sendAll (const void* data, size_t size)
    {
        return secure != nullptr ? secure->sendAll (data, size, stall)
                                 : socket->sendAll (data, size, stall);
    }

    bool fail()
    {
        failed = true;
        closeChannel();
        return false;
    }

    void closeChannel()
    {
        secure.reset();
        socket.reset();
    }

    static constexpr char crlfcrlf[] = "\r\n\r\n";

    const QKHttpWireFormat::Outgoing outgoing;
    QKHttpProxyRules proxyRules;
    HANDLE cancelEvent;
    bool winsockStarted = false;
    std::atomic<bool> cancelled { false };

    // The reading thread's alone.
    StallClock stall;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<SecureChannel> secure;
    std::vector<char> buffered;
    size_t bufferedStart = 0;
    int statusCode = 0;
    juce::StringArray headerLines;
    juce::StringPairArray fields;   // of the final reply's head
    bool chunked = false, chunkNeedsEnd = false, bodyComplete = false, failed = false, peerClosed = false;
    juce::int64 bodyLength = -1, bodyRead = 0, chunkLeft = 0;
};

//==============================================================================
QKHttpConnection::QKHttpConnection (const QKHttpRequest& request, int timeoutMs)
    : native (std::make_unique<Native> (request, timeoutMs))
{
}

QKHttpConnection::~QKHttpConnection() = default;

bool QKHttpConnection::open()                                  { return native->open(); }
int QKHttpConnection::read (void* buffer, int maxBytes)         { return native->read (buffer, maxBytes); }
bool QKHttpConnection::hasFailed() const                       { return native->hasFailed(); }
int QKHttpConnection::getStatusCode() const                    { return native->statusCode; }
void QKHttpConnection::cancel()                                { native->cancel(); }

juce::StringPairArray QKHttpConnection::getResponseHeaders() const
{
    return native->fields;
}

juce::int64 QKHttpConnection::getTotalLength() const
{
    return native->chunked ? -1 : native->bodyLength;
}

#endif
