// QKHttpConnection on Windows: WinHTTP, the system's HTTP stack, so that a transfer gets what every
// program on the machine gets: the user's proxy settings as the system applies them (a manual
// proxy with its bypass list, an automatic configuration script, detection of the network's
// proxy, logins to a proxy with the user's own credentials), the system's certificate checks
// with revocation, and its TLS (1.2 and 1.3 only).
//
// Every exchange runs on a worker thread of its own, in WinHTTP's asynchronous mode, and the
// reading thread only waits for what the worker publishes or for its cancel event: so cancel()
// ends open() and read() at once, wherever the exchange is (finding the proxy, looking the name
// up, connecting, shaking hands, waiting for the reply, reading). The worker then closes its
// handles and ends by itself; nobody waits for it. That matters because a closed WinHTTP handle
// does not end what is in progress everywhere at once (under Wine the call runs on to its own
// time-out or to the peer's close), and finding a proxy is a synchronous call that nothing stops.
//
// What the worker may still run after the module's owner has gone: it shares only the reference-
// counted Exchange with the reading side, posts nothing to any thread, and holds a reference on
// this module from its start to its last instruction (FreeLibraryAndExitThread), after WinHTTP
// has said that none of its requests will call back again (their HANDLE_CLOSING). So no code of
// the module is unmapped while the worker or a status callback can run.
#include "QKHttpConnection.h"
#include "QKHttpWireFormat.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include <windows.h>
#include <winhttp.h>
#include <wincrypt.h>
#include <shlwapi.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
 #define WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3 0x00002000
#endif

namespace
{
    constexpr int maxRedirects = 5;
    constexpr int maxProxyLogins = 2;
    constexpr DWORD maxHeadBytes = 64 * 1024;     // of the final reply's status line and fields
    constexpr DWORD maxDrainBytes = 64 * 1024;    // of a reply WinHTTP skips (interim, auth)
    constexpr DWORD readChunkBytes = 16 * 1024;
    constexpr size_t readAheadBytes = 64 * 1024;  // of body the worker holds for the reader
    const wchar_t* const userAgent = L"juce";     // what the module sent through WinINet before

    std::wstring takeGlobalText (LPWSTR text)
    {
        std::wstring copy (text != nullptr ? text : L"");

        if (text != nullptr)
            ::GlobalFree (text);

        return copy;
    }

    /** The current user's proxy settings, as Internet Settings keep them. */
    struct UserProxySettings
    {
        bool autoDetect = false;
        std::wstring scriptAddress, proxy, bypass;

        static UserProxySettings read()
        {
            UserProxySettings s;
            WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config {};

            if (::WinHttpGetIEProxyConfigForCurrentUser (&config))
            {
                s.autoDetect = config.fAutoDetect != FALSE;
                s.scriptAddress = takeGlobalText (config.lpszAutoConfigUrl);
                s.proxy = takeGlobalText (config.lpszProxy);
                s.bypass = takeGlobalText (config.lpszProxyBypass);
            }

            return s;
        }
    };

    /** Where one request goes: direct, or to the proxies named (WinHTTP's list and bypass). */
    struct ProxyChoice
    {
        DWORD accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
        std::wstring proxy, bypass;
    };

    /** The proxy the user's settings give for this address: automatic configuration first (the
        script at its address, or the one detection finds), as the system runs it; the manual
        proxy when there is none or it fails; else direct. Waits on the network; nothing stops it
        but its own time-outs (the session's). */
    ProxyChoice chooseProxy (const UserProxySettings& settings, HINTERNET discovery, const std::wstring& address)
    {
        if (discovery != nullptr && (settings.autoDetect || ! settings.scriptAddress.empty()))
        {
            WINHTTP_AUTOPROXY_OPTIONS options {};

            if (settings.autoDetect)
            {
                options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
                options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
            }

            if (! settings.scriptAddress.empty())
            {
                options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
                options.lpszAutoConfigUrl = settings.scriptAddress.c_str();
            }

            WINHTTP_PROXY_INFO info {};
            auto found = ::WinHttpGetProxyForUrl (discovery, address.c_str(), &options, &info);

            // A script server that wants a login gets the user's own, only when it asks.
            if (! found && ::GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE)
            {
                options.fAutoLogonIfChallenged = TRUE;
                found = ::WinHttpGetProxyForUrl (discovery, address.c_str(), &options, &info);
            }

            if (found)
            {
                ProxyChoice choice;
                choice.proxy = takeGlobalText (info.lpszProxy);
                choice.bypass = takeGlobalText (info.lpszProxyBypass);
                choice.accessType = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && ! choice.proxy.empty()
                                        ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
                return choice;
            }
        }

        ProxyChoice choice;

        if (! settings.proxy.empty())
        {
            choice.accessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
            choice.proxy = settings.proxy;
            choice.bypass = settings.bypass;
        }

        return choice;
    }

    /** The parts of an address WinHTTP needs; false for anything but http and https. */
    struct Target
    {
        bool secure = false;
        std::wstring host, pathAndQuery;
        INTERNET_PORT port = 0;

        static bool parse (const std::wstring& address, Target& t)
        {
            URL_COMPONENTS parts {};
            parts.dwStructSize = sizeof (parts);
            parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = (DWORD) -1;

            if (! ::WinHttpCrackUrl (address.c_str(), (DWORD) address.size(), 0, &parts))
                return false;

            if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
                return false;

            t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
            t.host.assign (parts.lpszHostName, parts.dwHostNameLength);
            t.port = parts.nPort;
            t.pathAndQuery.assign (parts.lpszUrlPath, parts.dwUrlPathLength);
            t.pathAndQuery.append (parts.lpszExtraInfo, parts.dwExtraInfoLength);

            // The anchor stays here.
            t.pathAndQuery = t.pathAndQuery.substr (0, t.pathAndQuery.find (L'#'));

            if (t.pathAndQuery.empty() || t.pathAndQuery[0] != L'/')
                t.pathAndQuery.insert (0, L"/");

            return ! t.host.empty();
        }
    };

    /** Where a redirect leads, seen from the address that answered with it. */
    std::wstring resolveLocation (const std::wstring& base, const std::wstring& location)
    {
        std::vector<wchar_t> combined (8192);
        DWORD length = (DWORD) combined.size();

        if (FAILED (::UrlCombineW (base.c_str(), location.c_str(), combined.data(), &length, URL_DONT_SIMPLIFY)))
            return {};

        return std::wstring (combined.data(), length);
    }

    /** The server's certificate, after the handshake: its chain must lead to a root the system
        trusts with no error in the chain's own trust status (a partial chain, a certificate out
        of its time, a revoked one; unknown revocation is WinHTTP's to judge), and the SSL policy
        must accept it for the host name. This is besides WinHTTP's own check, which some
        platforms' policy call passes for a chain that ends at a certificate in no store. */
    bool serverCertificateIsTrusted (HINTERNET request, const std::wstring& host, DWORD timeoutMs)
    {
        PCCERT_CONTEXT certificate = nullptr;
        DWORD size = sizeof (certificate);

        if (! ::WinHttpQueryOption (request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size)
             || certificate == nullptr)
            return false;

        LPSTR serverUsage[] { const_cast<LPSTR> (szOID_PKIX_KP_SERVER_AUTH) };
        CERT_CHAIN_PARA chainSettings {};
        chainSettings.cbSize = sizeof (chainSettings);
        chainSettings.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
        chainSettings.RequestedUsage.Usage.cUsageIdentifier = 1;
        chainSettings.RequestedUsage.Usage.rgpszUsageIdentifier = serverUsage;
        chainSettings.dwUrlRetrievalTimeout = timeoutMs;   // fetching revocation lists

        PCCERT_CHAIN_CONTEXT chain = nullptr;
        bool trusted = false;

        if (::CertGetCertificateChain (nullptr, certificate, nullptr, certificate->hCertStore, &chainSettings,
                                       CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &chain)
             && chain != nullptr)
        {
            const DWORD errors = chain->TrustStatus.dwErrorStatus
                                  & ~(DWORD) (CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION);

            SSL_EXTRA_CERT_CHAIN_POLICY_PARA sslSettings {};
            sslSettings.cbSize = sizeof (sslSettings);
            sslSettings.dwAuthType = AUTHTYPE_SERVER;
            sslSettings.pwszServerName = const_cast<WCHAR*> (host.c_str());

            CERT_CHAIN_POLICY_PARA policySettings {};
            policySettings.cbSize = sizeof (policySettings);
            policySettings.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
            policySettings.pvExtraPolicyPara = &sslSettings;

            CERT_CHAIN_POLICY_STATUS status {};
            status.cbSize = sizeof (status);

            trusted = errors == 0
                       && ::CertVerifyCertificateChainPolicy (CERT_CHAIN_POLICY_SSL, chain, &policySettings, &status)
                       && status.dwError == 0;

            ::CertFreeCertificateChain (chain);
        }

        ::CertFreeCertificateContext (certificate);
        return trusted;
    }

    //==============================================================================
    /** One exchange, shared by the reading side and the worker (and WinHTTP's status callbacks,
        through the worker's share): counted references, released by whoever is last. */
    class Exchange
    {
    public:
        Exchange (const QKHttpWireFormat::Outgoing& outgoing, int timeoutMs)
            : address (outgoing.address.toWideCharPointer()),
              method (outgoing.post ? L"POST" : L"GET"),
              body (static_cast<const char*> (outgoing.body.getData()), outgoing.body.getSize()),
              timeout ((DWORD) juce::jmax (1, timeoutMs))
        {
            // WinHTTP writes the body's length itself, from the total given when sending.
            for (const auto& field : outgoing.headerFields)
                if (! field.startsWithIgnoreCase ("Content-length:"))
                    headers += std::wstring (field.toWideCharPointer()) + L"\r\n";

            ::InitializeCriticalSection (&lock);
        }

        ~Exchange()
        {
            for (auto* e : { cancelEvent, changedEvent, roomEvent, completionEvent, closingEvent })
                if (e != nullptr)
                    ::CloseHandle (e);

            ::DeleteCriticalSection (&lock);
        }

        bool ready() const
        {
            return cancelEvent != nullptr && changedEvent != nullptr && roomEvent != nullptr
                    && completionEvent != nullptr && closingEvent != nullptr;
        }

        void retain()   { ::InterlockedIncrement (&references); }

        void release()
        {
            if (::InterlockedDecrement (&references) == 0)
                delete this;
        }

        /** Starts the worker; false when no thread could be made. */
        bool start()
        {
            HMODULE self = nullptr;

            if (! ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                        reinterpret_cast<LPCWSTR> (&Exchange::workerMain), &self))
                return false;

            module = self;
            retain();

            const auto thread = ::CreateThread (nullptr, 0, &Exchange::workerMain, this, 0, nullptr);

            if (thread == nullptr)
            {
                release();
                ::FreeLibrary (self);
                return false;
            }

            ::CloseHandle (thread);
            return true;
        }

        void cancel()   { ::SetEvent (cancelEvent); }

        //==============================================================================
        // What the worker publishes, guarded by `lock`.
        struct Published
        {
            bool headReady = false, failed = false, bodyEnded = false;
            int statusCode = 0;
            std::wstring rawHeaders;
        };

        enum class Wait { ready, cancelled, timedOut };

        /** The reading side: waits until the head is there or the exchange failed. */
        Wait waitForHead (Published& result)
        {
            for (;;)
            {
                {
                    Guard guard (lock);

                    if (published.headReady || published.failed)
                    {
                        result = published;
                        return Wait::ready;
                    }
                }

                if (waitForEither (changedEvent, INFINITE) != Wait::ready)
                    return Wait::cancelled;
            }
        }

        /** The reading side: some bytes of the body, 0 at its end, -1 on failure or cancel. */
        int readBody (void* buffer, int maxBytes)
        {
            for (;;)
            {
                {
                    Guard guard (lock);

                    if (dataStart < data.size())
                    {
                        const auto n = juce::jmin ((size_t) maxBytes, data.size() - dataStart);
                        std::memcpy (buffer, data.data() + dataStart, n);
                        dataStart += n;

                        if (dataStart == data.size())
                            data.clear(), dataStart = 0;

                        ::SetEvent (roomEvent);
                        return (int) n;
                    }

                    if (published.failed)
                        return -1;

                    if (published.bodyEnded)
                        return 0;
                }

                if (waitForEither (changedEvent, INFINITE) != Wait::ready)
                    return -1;
            }
        }

    private:
        struct Guard
        {
            explicit Guard (CRITICAL_SECTION& s) : section (s)  { ::EnterCriticalSection (&section); }
            ~Guard()                                            { ::LeaveCriticalSection (&section); }
            CRITICAL_SECTION& section;
        };

        /** Waits for the event or the cancel event, at most the time given. */
        Wait waitForEither (HANDLE event, DWORD timeoutMs)
        {
            const HANDLE events[] { cancelEvent, event };

            switch (::WaitForMultipleObjects (2, events, FALSE, timeoutMs))
            {
                case WAIT_OBJECT_0 + 1: return Wait::ready;
                case WAIT_TIMEOUT:      return Wait::timedOut;
                default:                return Wait::cancelled;   // a wait that fails must not spin
            }
        }

        //==============================================================================
        // The worker's side.
        static DWORD WINAPI workerMain (void* parameter)
        {
            auto* exchange = static_cast<Exchange*> (parameter);
            const auto self = exchange->module;

            exchange->run();
            exchange->release();

            // Nothing of ours runs after this: the module may go with our reference.
            ::FreeLibraryAndExitThread (self, 0);
            return 0;
        }

        static void CALLBACK onStatus (HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength)
        {
            auto* exchange = reinterpret_cast<Exchange*> (context);

            if (exchange == nullptr)
                return;

            if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING)
            {
                ::InterlockedDecrement (&exchange->openRequests);
                ::SetEvent (exchange->closingEvent);
                return;
            }

            DWORD value = infoLength;

            if (status == WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE && info != nullptr)
                value = *static_cast<DWORD*> (info);
            else if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR && info != nullptr)
                value = static_cast<WINHTTP_ASYNC_RESULT*> (info)->dwError;


            switch (status)
            {
                case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
                case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
                case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
                case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
                case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                {
                    {
                        Guard guard (exchange->lock);
                        exchange->completedStatus = status;
                        exchange->completedValue = value;
                    }

                    ::SetEvent (exchange->completionEvent);
                    return;
                }

                default:
                    return;
            }
        }

        /** The worker: waits for the asynchronous call in progress to end with `expected`. */
        bool awaitCompletion (DWORD expected, DWORD& value)
        {
            const auto deadline = ::GetTickCount64() + timeout;

            for (;;)
            {
                const auto now = ::GetTickCount64();

                if (now >= deadline || waitForEither (completionEvent, (DWORD) (deadline - now)) != Wait::ready)
                    return false;

                DWORD status = 0;

                {
                    Guard guard (lock);
                    status = completedStatus;
                    value = completedValue;
                    completedStatus = 0;
                }

                if (status == expected)
                    return true;

                if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
                    return false;
            }
        }

        bool cancelled() const   { return ::WaitForSingleObject (cancelEvent, 0) == WAIT_OBJECT_0; }

        void publish (const std::function<void (Published&)>& change)
        {
            {
                Guard guard (lock);
                change (published);
            }

            ::SetEvent (changedEvent);
        }

        HINTERNET openSession (const ProxyChoice& proxy, bool async)
        {
            const auto session = ::WinHttpOpen (userAgent, proxy.accessType,
                                                proxy.accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? proxy.proxy.c_str() : WINHTTP_NO_PROXY_NAME,
                                                proxy.accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && ! proxy.bypass.empty()
                                                    ? proxy.bypass.c_str() : WINHTTP_NO_PROXY_BYPASS,
                                                async ? WINHTTP_FLAG_ASYNC : 0);

            if (session == nullptr)
                return nullptr;

            // The time-out bounds each stage of connecting and each wait for data.
            ::WinHttpSetTimeouts (session, (int) timeout, (int) timeout, (int) timeout, (int) timeout);

            DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;

            // A system without TLS 1.3 refuses the pair; 1.2 alone then.
            if (! ::WinHttpSetOption (session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof (protocols)))
            {
                protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;

                if (! ::WinHttpSetOption (session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof (protocols)))
                {
                    ::WinHttpCloseHandle (session);
                    return nullptr;
                }
            }

            DWORD headBytes = maxHeadBytes, drainBytes = maxDrainBytes;
            ::WinHttpSetOption (session, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headBytes, sizeof (headBytes));
            ::WinHttpSetOption (session, WINHTTP_OPTION_MAX_RESPONSE_DRAIN_SIZE, &drainBytes, sizeof (drainBytes));
            return session;
        }

        /** A request handle whose callbacks reach this exchange; counted until WinHTTP says it
            is closing. */
        HINTERNET openRequest (HINTERNET connection, const Target& target)
        {
            LPCWSTR acceptTypes[] { L"*/*", nullptr };
            auto request = ::WinHttpOpenRequest (connection, method.c_str(), target.pathAndQuery.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, acceptTypes,
                                                 WINHTTP_FLAG_ESCAPE_DISABLE | (target.secure ? WINHTTP_FLAG_SECURE : 0));
            if (request == nullptr)
                return nullptr;

            auto context = reinterpret_cast<DWORD_PTR> (this);

            if (! ::WinHttpSetOption (request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof (context))
                 || ::WinHttpSetStatusCallback (request, &Exchange::onStatus,
                                                WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
                        == WINHTTP_INVALID_STATUS_CALLBACK)
            {
                ::WinHttpCloseHandle (request);   // no callback was set, so none will come
                return nullptr;
            }

            ::InterlockedIncrement (&openRequests);

            // Redirects are ours to check (and to repeat the request as it was); the head is
            // bounded; the certificate's revocation is checked.
            DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER, noRedirects = WINHTTP_DISABLE_REDIRECTS;
            ::WinHttpSetOption (request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof (never));
            ::WinHttpSetOption (request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof (noRedirects));

            DWORD headBytes = maxHeadBytes;
            ::WinHttpSetOption (request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headBytes, sizeof (headBytes));

            if (target.secure)
            {
                DWORD revocation = WINHTTP_ENABLE_SSL_REVOCATION;
                ::WinHttpSetOption (request, WINHTTP_OPTION_ENABLE_FEATURE, &revocation, sizeof (revocation));
            }

            return request;
        }

        /** Sends the request and waits for its final head: connecting (through the proxy, the
            handshake), the server's certificate checked before the body goes out, and a proxy
            that asks for a login answered with the user's own credentials where it takes them.
            The status code, or 0 when there is no usable reply. */
        int exchangeOnce (HINTERNET request, const Target& target)
        {
            for (int logins = 0;; ++logins)
            {
                DWORD value = 0;

                if (! ::WinHttpSendRequest (request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                            headers.empty() ? 0 : (DWORD) -1L, WINHTTP_NO_REQUEST_DATA, 0,
                                            (DWORD) body.size(), reinterpret_cast<DWORD_PTR> (this))
                     || ! awaitCompletion (WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, value))
                    return 0;

                // Only the head has gone out: nothing of the request's data reaches a server whose
                // certificate the system does not vouch for.
                if (target.secure && ! serverCertificateIsTrusted (request, target.host, timeout))
                    return 0;

                if (! body.empty())
                {
                    bodyBuffer.assign (body.begin(), body.end());
                    DWORD written = 0;

                    if (! ::WinHttpWriteData (request, bodyBuffer.data(), (DWORD) bodyBuffer.size(), nullptr)
                         || ! awaitCompletion (WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, written))
                        return 0;
                }

                if (! ::WinHttpReceiveResponse (request, nullptr)
                     || ! awaitCompletion (WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, value))
                    return 0;

                DWORD status = 0, size = sizeof (status);

                if (! ::WinHttpQueryHeaders (request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
                    return 0;

                if (status != HTTP_STATUS_PROXY_AUTH_REQ)
                    return (int) status;

                // The proxy's refusal is not the server's reply.
                if (logins == maxProxyLogins || ! useOwnLoginForProxy (request))
                    return 0;
            }
        }

        /** Integrated login (Negotiate or NTLM, with the signed-in user's credentials) when the
            proxy offers it; a proxy that wants a name and password gets none. */
        static bool useOwnLoginForProxy (HINTERNET request)
        {
            DWORD supported = 0, first = 0, target = 0;

            if (! ::WinHttpQueryAuthSchemes (request, &supported, &first, &target) || target != WINHTTP_AUTH_TARGET_PROXY)
                return false;

            const DWORD scheme = (supported & WINHTTP_AUTH_SCHEME_NEGOTIATE) != 0 ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                               : (supported & WINHTTP_AUTH_SCHEME_NTLM) != 0      ? WINHTTP_AUTH_SCHEME_NTLM
                                                                                  : 0;
            if (scheme == 0)
                return false;

            DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW;
            ::WinHttpSetOption (request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof (policy));
            return ::WinHttpSetCredentials (request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr) != FALSE;
        }

        static std::wstring queryText (HINTERNET request, DWORD info)
        {
            DWORD size = 0;
            ::WinHttpQueryHeaders (request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                                   WINHTTP_NO_HEADER_INDEX);

            if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > maxHeadBytes * 2 + 2)
                return {};

            std::vector<wchar_t> text (size / sizeof (wchar_t) + 1);

            if (! ::WinHttpQueryHeaders (request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                                         WINHTTP_NO_HEADER_INDEX))
                return {};

            return std::wstring (text.data(), size / sizeof (wchar_t));
        }

        /** Reads the body into the shared buffer, keeping at most readAheadBytes for the reader. */
        bool streamBody (HINTERNET request)
        {
            readBuffer.resize (readChunkBytes);

            for (;;)
            {
                for (;;)
                {
                    {
                        Guard guard (lock);

                        if (data.size() - dataStart < readAheadBytes)
                            break;
                    }

                    if (waitForEither (roomEvent, INFINITE) != Wait::ready)
                        return false;
                }

                // Asked first what has come, so that a body that trickles in is handed on as it
                // comes rather than once a whole buffer is full (how long a read waits to fill
                // its buffer is the stack's own affair).
                DWORD available = 0, numRead = 0;

                if (! ::WinHttpQueryDataAvailable (request, nullptr)
                     || ! awaitCompletion (WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, available))
                    return false;

                if (available == 0)
                    return true;

                if (! ::WinHttpReadData (request, readBuffer.data(), juce::jmin (available, readChunkBytes), nullptr)
                     || ! awaitCompletion (WINHTTP_CALLBACK_STATUS_READ_COMPLETE, numRead))
                    return false;

                if (numRead == 0)
                    return true;

                {
                    Guard guard (lock);
                    data.insert (data.end(), readBuffer.begin(), readBuffer.begin() + (std::ptrdiff_t) numRead);
                }

                ::SetEvent (changedEvent);
            }
        }

        void closeHandle (HINTERNET& handle)
        {
            if (handle != nullptr)
                ::WinHttpCloseHandle (handle);

            handle = nullptr;
        }

        void run()
        {
            const auto settings = UserProxySettings::read();
            HINTERNET discovery = nullptr, session = nullptr, connection = nullptr, request = nullptr;

            if (settings.autoDetect || ! settings.scriptAddress.empty())
                discovery = openSession ({}, false);

            auto current = address;
            bool succeeded = false;

            for (int hop = 0; hop <= maxRedirects && ! cancelled(); ++hop)
            {
                Target target;

                if (! Target::parse (current, target))
                    break;

                const auto proxy = chooseProxy (settings, discovery, current);

                if (cancelled() || (session = openSession (proxy, true)) == nullptr
                     || (connection = ::WinHttpConnect (session, target.host.c_str(), target.port, 0)) == nullptr
                     || (request = openRequest (connection, target)) == nullptr)
                    break;

                const int status = exchangeOnce (request, target);

                if (status == 0)
                    break;

                const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
                const auto location = redirect ? queryText (request, WINHTTP_QUERY_LOCATION) : std::wstring();

                if (location.empty())
                {
                    const auto rawHeaders = queryText (request, WINHTTP_QUERY_RAW_HEADERS_CRLF);

                    publish ([&] (Published& p) { p.statusCode = status; p.rawHeaders = rawHeaders; p.headReady = true; });
                    succeeded = streamBody (request);
                    break;
                }

                // Each redirect repeats the request as it was; it may lead only to http or https,
                // and never from https to http.
                const auto next = resolveLocation (current, location);
                Target nextTarget;

                if (hop == maxRedirects || ! Target::parse (next, nextTarget) || (target.secure && ! nextTarget.secure))
                    break;

                current = next;
                closeHandle (request);
                closeHandle (connection);
                closeHandle (session);
            }

            publish ([succeeded] (Published& p) { if (succeeded) p.bodyEnded = true; else p.failed = true; });

            closeHandle (request);
            closeHandle (connection);
            closeHandle (session);
            closeHandle (discovery);

            // No callback may come once we are gone: WinHTTP says so with each request's last one.
            while (::InterlockedCompareExchange (&openRequests, 0, 0) > 0)
                ::WaitForSingleObject (closingEvent, INFINITE);

            // Lets the last callback leave its few instructions of this module.
            ::Sleep (20);
        }

        const std::wstring address, method;
        const std::string body;
        std::wstring headers;
        const DWORD timeout;

        volatile LONG references = 1, openRequests = 0;
        HMODULE module = nullptr;

        const HANDLE cancelEvent     = ::CreateEventW (nullptr, TRUE,  FALSE, nullptr);  // the reader gave up
        const HANDLE changedEvent    = ::CreateEventW (nullptr, FALSE, FALSE, nullptr);  // published something
        const HANDLE roomEvent       = ::CreateEventW (nullptr, FALSE, FALSE, nullptr);  // the reader took data
        const HANDLE completionEvent = ::CreateEventW (nullptr, FALSE, FALSE, nullptr);  // a call completed
        const HANDLE closingEvent    = ::CreateEventW (nullptr, FALSE, FALSE, nullptr);  // a request closed

        CRITICAL_SECTION lock;
        Published published;
        std::vector<char> data;
        size_t dataStart = 0;
        DWORD completedStatus = 0, completedValue = 0;

        // The worker's (and WinHTTP's, while a call is in progress).
        std::vector<char> bodyBuffer, readBuffer;
    };
}

//==============================================================================
struct QKHttpConnection::Native
{
    Native (const QKHttpRequest& request, int timeoutMs)
        : exchange (new Exchange (QKHttpWireFormat::describe (request), timeoutMs))
    {
    }

    ~Native()
    {
        exchange->cancel();
        exchange->release();
    }

    bool open()
    {
        if (! exchange->ready() || cancelled || ! exchange->start())
            return fail();

        Exchange::Published head;

        if (exchange->waitForHead (head) != Exchange::Wait::ready)
            return fail();

        statusCode = head.statusCode;

        if (head.failed)
            return fail();

        auto lines = juce::StringArray::fromLines (juce::String (head.rawHeaders.c_str()));
        lines.remove (0);   // the status line
        lines.removeEmptyStrings();
        fields = QKHttpWireFormat::parseHeaderLines (lines);

        const auto lengthText = fields["Content-Length"].trim();

        if (! fields["Transfer-Encoding"].containsIgnoreCase ("chunked") && lengthText.isNotEmpty()
             && lengthText.containsOnly ("0123456789") && lengthText.length() <= 18)
            totalLength = lengthText.getLargeIntValue();

        return true;
    }

    int read (void* buffer, int maxBytes)
    {
        if (failed || cancelled || maxBytes <= 0)
            return 0;

        const auto n = exchange->readBody (buffer, maxBytes);

        if (n < 0)
            return fail(), 0;

        return n;
    }

    bool fail()
    {
        failed = true;
        return false;
    }

    Exchange* const exchange;
    std::atomic<bool> cancelled { false };

    // The reading thread's alone.
    bool failed = false;
    int statusCode = 0;
    juce::StringPairArray fields;
    juce::int64 totalLength = -1;
};

//==============================================================================
QKHttpConnection::QKHttpConnection (const QKHttpRequest& request, int timeoutMs)
    : native (std::make_unique<Native> (request, timeoutMs))
{
}

QKHttpConnection::~QKHttpConnection() = default;

bool QKHttpConnection::open()                                  { return native->open(); }
int QKHttpConnection::read (void* buffer, int maxBytes)         { return native->read (buffer, maxBytes); }
bool QKHttpConnection::hasFailed() const                       { return native->failed || native->cancelled.load(); }
int QKHttpConnection::getStatusCode() const                    { return native->statusCode; }
juce::StringPairArray QKHttpConnection::getResponseHeaders() const  { return native->fields; }
juce::int64 QKHttpConnection::getTotalLength() const            { return native->totalLength; }

void QKHttpConnection::cancel()
{
    native->cancelled = true;
    native->exchange->cancel();
}

#endif
