/*
 * Turns a proxy list and a bypass list into rules once, in the constructor, and then answers from
 * them which proxy carries a request. Both lists go through the same splitter and host-and-port
 * parser, and an entry that fails to parse is dropped without affecting the others. A lookup first
 * picks the proxy for the scheme and then lets the loopback rule, the dotless-name rule and the
 * bypass patterns veto it. Lookups change nothing, so their order doesn't matter.
 */
#include "QKHttpProxyRules.h"
#include "QKHttpWireFormat.h"

namespace
{
    juce::StringArray splitEntries (const juce::String& list)
    {
        juce::StringArray entries;
        entries.addTokens (list, "; \t\r\n", {});
        entries.removeEmptyStrings();
        return entries;
    }

    /** "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address has no port. The port is
        left alone when none is given. */
    bool splitHostAndPort (const juce::String& text, juce::String& host, int& port)
    {
        juce::String portText;

        if (text.startsWithChar ('['))
        {
            if (! text.containsChar (']'))
                return false;

            host = text.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
            const auto rest = text.fromFirstOccurrenceOf ("]", false, false);

            if (rest.isNotEmpty() && ! rest.startsWithChar (':'))
                return false;

            // Skips the colon: "[::1]:3128" leaves "3128", and "[::1]" leaves an empty text, which
            // means no port.
            portText = rest.substring (1);
        }
        else if (text.indexOfChar (':') == text.lastIndexOfChar (':'))
        {
            host = text.upToFirstOccurrenceOf (":", false, false);
            portText = text.fromFirstOccurrenceOf (":", false, false);

            // "proxy:" is refused, while "proxy" passes without a port.
            if (text.containsChar (':') && portText.isEmpty())
                return false;
        }
        else
        {
            host = text;
        }

        // An empty port text never reaches the parser, so the caller's preset stays: 80 for a
        // proxy, 0 (every port) for a bypass entry.
        return host.isNotEmpty() && (portText.isEmpty() || QKHttpWireFormat::parsePort (portText, port));
    }

    bool isIPv4Loopback (const juce::String& host)
    {
        juce::StringArray parts;
        parts.addTokens (host, ".", {});

        if (parts.size() != 4 || parts[0] != "127")
            return false;

        // Checking each part keeps a name such as "127.a.b.c" from counting as loopback. The
        // length limit comes before the conversion, so the number can't overflow.
        for (const auto& part : parts)
            if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
                return false;

        return true;
    }

    bool isLoopback (const juce::String& host)
    {
        return host == "localhost" || host == "::1" || isIPv4Loopback (host);
    }
}

//==============================================================================
QKHttpProxyRules::QKHttpProxyRules (const juce::String& proxyList, const juce::String& bypassList)
{
    for (auto entry : splitEntries (proxyList))
    {
        juce::String scheme;

        if (entry.containsChar ('='))
        {
            scheme = entry.upToFirstOccurrenceOf ("=", false, false).trim().toLowerCase();
            entry = entry.fromFirstOccurrenceOf ("=", false, false).trim();
        }

        // The proxy itself is spoken to in plain http; one named with another scheme is not ours.
        if (entry.startsWithIgnoreCase ("http://"))
            entry = entry.substring (7);

        if (entry.contains ("://"))
            continue;

        Proxy proxy;

        if (! splitHostAndPort (entry.upToFirstOccurrenceOf ("/", false, false), proxy.host, proxy.port))
            continue;

        auto* slot = scheme.isEmpty()  ? &forEveryScheme
                   : scheme == "http"  ? &forHttp
                   : scheme == "https" ? &forHttps
                                       : nullptr;

        // With "http=a:1;http=b:2" the slot keeps a:1. A malformed entry was skipped earlier, so
        // it doesn't block a later good one.
        if (slot != nullptr && ! slot->has_value())
            *slot = proxy;
    }

    for (const auto& entry : splitEntries (bypassList))
    {
        const auto text = entry.toLowerCase();

        if (text == "<local>")
        {
            bypassNamesWithoutDot = true;
            continue;
        }

        if (text == "<-loopback>")
        {
            bypassLoopback = false;
            continue;
        }

        BypassEntry bypass;
        auto hostPart = text;

        if (text.contains ("://"))
        {
            bypass.scheme = text.upToFirstOccurrenceOf ("://", false, false);
            hostPart = text.fromFirstOccurrenceOf ("://", false, false);
        }

        if (splitHostAndPort (hostPart.upToFirstOccurrenceOf ("/", false, false), bypass.pattern, bypass.port))
            bypassEntries.push_back (bypass);
    }
}

std::optional<QKHttpProxyRules::Proxy> QKHttpProxyRules::findProxy (bool secure, const juce::String& host, int port) const
{
    // Given "http=a:3128;b:8080", http goes to a:3128 and https falls back to b:8080.
    const auto& own = secure ? forHttps : forHttp;
    const auto proxy = own.has_value() ? own : forEveryScheme;

    if (! proxy.has_value() || bypasses (secure, host, port))
        return std::nullopt;

    return proxy;
}

bool QKHttpProxyRules::bypasses (bool secure, const juce::String& hostName, int port) const
{
    // The loopback comparison is case-sensitive, so "LOCALHOST" has to be lowered first.
    const auto host = hostName.toLowerCase();

    if (bypassLoopback && isLoopback (host))
        return true;

    // The colon test keeps an IPv6 address, which may have no dot either, from passing as a local
    // name.
    if (bypassNamesWithoutDot && ! host.containsChar ('.') && ! host.containsChar (':'))
        return true;

    const juce::String scheme (secure ? "https" : "http");

    for (const auto& entry : bypassEntries)
        if ((entry.scheme.isEmpty() || entry.scheme == scheme)
             && (entry.port == 0 || entry.port == port)
             && host.matchesWildcard (entry.pattern, true))
            return true;

    return false;
}
