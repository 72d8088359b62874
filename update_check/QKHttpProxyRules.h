#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** Which proxy, if any, carries a request to an address: the user's manual proxy settings as
    Windows keeps them for WinINet (and hands them out through WinHTTP), read the way WinINet
    reads them. Plain text rules and no system calls, so that every platform can check them.
    Internal to the connections.

    The proxy list holds entries separated by semicolons or white space, each "host[:port]" for
    every scheme or "scheme=host[:port]" for one ("http=proxy:3128;https=proxy:3129"); a proxy
    given as "http://host:port" is the same proxy. A scheme's own entry wins over one for every
    scheme; of several, the first counts. The port is 80 when none is given. Entries for other
    schemes (ftp, socks) are not used: such a request goes direct.

    The bypass list holds entries separated by semicolons or white space, each matched without
    case against the address's host: "<local>" for every host name without a dot, or a pattern
    in which '*' stands for any run of characters ("*.corp.example", "10.1.*"), optionally with a
    scheme ("https://intranet.*") or a port ("intranet:8080") that must match too. Loopback
    addresses (localhost, 127.x.x.x, ::1) never go through the proxy, as with WinINet, unless the
    bypass list holds "<-loopback>".
*/
class QKHttpProxyRules
{
public:
    struct Proxy
    {
        juce::String host;   // an IPv6 address without its brackets
        int port = 80;

        bool operator== (const Proxy& other) const  { return host == other.host && port == other.port; }
    };

    /** No proxy: every request goes direct. */
    QKHttpProxyRules() = default;

    QKHttpProxyRules (const juce::String& proxyList, const juce::String& bypassList);

    /** The proxy for a request to host:port over http (secure false) or https; none when the
        request goes direct. The host is the address's, an IPv6 address without brackets. */
    std::optional<Proxy> findProxy (bool secure, const juce::String& host, int port) const;

    /** True when a request to this address does not go through a proxy that is set. */
    bool bypasses (bool secure, const juce::String& host, int port) const;

private:
    struct BypassEntry
    {
        juce::String scheme;    // empty: every scheme
        juce::String pattern;   // '*' for any run of characters
        int port = 0;           // 0: every port
    };

    std::optional<Proxy> forHttp, forHttps, forEveryScheme;
    std::vector<BypassEntry> bypassEntries;
    bool bypassNamesWithoutDot = false, bypassLoopback = true;
};
