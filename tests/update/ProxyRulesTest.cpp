// The user's proxy settings as text: which proxy a request to an address goes through, or whether
// it goes direct.
#include "QKHttpProxyRules.h"

#include <gtest/gtest.h>

namespace
{
    /** "host:port" of the proxy, or "direct". */
    std::string route (const QKHttpProxyRules& rules, bool secure, const char* host, int port)
    {
        // Folds the optional result into one string, so that a table row can state either outcome
        // and a failed comparison shows both routes in full.
        const auto proxy = rules.findProxy (secure, host, port);
        // The host is joined as it is, without brackets, so an IPv6 proxy written as
        // "[2001:db8::1]:3128" reads "2001:db8::1:3128" in the table.
        return proxy.has_value() ? (proxy->host + ":" + juce::String (proxy->port)).toStdString() : "direct";
    }

    // Names for the secure argument, to keep the table rows readable.
    constexpr bool http = false, https = true;
}

// Runs with an empty bypass list and a host that isn't loopback, so the proxy list alone decides
// the route.
TEST (ProxyRules, TheProxyListNamesAProxyForEverySchemeOrPerScheme)
{
    struct Case { const char* list; bool secure; const char* expected; };
    const Case cases[] {
        { "proxy.example:3128",                                  http,  "proxy.example:3128" },
        { "proxy.example:3128",                                  https, "proxy.example:3128" },
        { "proxy.example",                                       http,  "proxy.example:80" },
        { "  proxy.example:3128  ",                              http,  "proxy.example:3128" },
        { "http://proxy.example:3128/",                          https, "proxy.example:3128" },
        { "[2001:db8::1]:3128",                                  http,  "2001:db8::1:3128" },
        { "http=web.example:8080;https=tls.example:8443",        http,  "web.example:8080" },
        { "http=web.example:8080;https=tls.example:8443",        https, "tls.example:8443" },
        { "HTTPS=tls.example:8443",                              https, "tls.example:8443" },
        { "http=http://web.example:8080",                        http,  "web.example:8080" },
        // A scheme without an entry of its own takes the one for every scheme, or goes direct.
        { "http=web.example:8080",                               https, "direct" },
        { "https=tls.example:8443 every.example:3128",           http,  "every.example:3128" },
        { "https=tls.example:8443 every.example:3128",           https, "tls.example:8443" },
        { "ftp=files.example:21;http=web.example:8080",          http,  "web.example:8080" },
        { "ftp=files.example:21;http=web.example:8080",          https, "direct" },
        // Of several for a scheme the first counts.
        { "http=first.example:1;http=second.example:2",          http,  "first.example:1" },
        // Proxies this transfer cannot speak to, and entries that name none.
        { "socks=socks.example:1080",                            http,  "direct" },
        { "https://tls-proxy.example:443",                       https, "direct" },
        { "proxy.example:99999",                                 http,  "direct" },
        { "proxy.example:80a",                                   http,  "direct" },
        { "proxy.example:",                                      http,  "direct" },
        { ":3128",                                               http,  "direct" },
        { "proxy.example:0;later.example:8000",                  http,  "later.example:8000" },
        { "",                                                    http,  "direct" },
    };

    for (const auto& c : cases)
    {
        // All rows share one expectation, so the trace is what tells which row failed; the scheme
        // is added because several lists occur once for each.
        SCOPED_TRACE (std::string (c.list) + (c.secure ? " (https)" : " (http)"));
        // The port follows the scheme, 443 or 80, as it would for an ordinary address.
        EXPECT_EQ (route (QKHttpProxyRules (c.list, {}), c.secure, "updates.example", c.secure ? 443 : 80), c.expected);
    }
}

// The other way round: one proxy that serves both schemes stays fixed and the bypass list varies,
// so "direct" can only come from the bypass rules.
TEST (ProxyRules, TheBypassListSendsMatchingAddressesDirect)
{
    // direct is the expected outcome; port is the one of the requested address, not of the proxy.
    struct Case { const char* bypass; bool secure; const char* host; int port; bool direct; };
    const Case cases[] {
        { "",                             http,  "updates.example",            80,   false },
        // Loopback never goes through the proxy, unless the list asks for it.
        { "",                             http,  "127.0.0.1",                  80,   true },
        { "",                             http,  "127.10.20.30",               8080, true },
        { "",                             http,  "LocalHost",                  80,   true },
        { "",                             https, "::1",                        443,  true },
        { "",                             http,  "128.0.0.1",                  80,   false },
        { "",                             http,  "127.0.0.1.example",          80,   false },
        { "<-loopback>",                  http,  "127.0.0.1",                  80,   false },
        { "<-loopback>",                  http,  "localhost",                  80,   false },
        // <local>: every name without a dot.
        { "",                             http,  "intranet",                   80,   false },
        { "<local>",                      http,  "intranet",                   80,   true },
        { "<LOCAL>",                      https, "intranet",                   443,  true },
        { "<local>",                      http,  "intranet.corp",              80,   false },
        { "<local>",                      http,  "2001:db8::5",                80,   false },
        { "<-loopback>;<local>",          http,  "localhost",                  80,   true },
        // Patterns, matched without case against the whole host.
        { "updates.example",              http,  "updates.example",            80,   true },
        { "updates.example",              http,  "www.updates.example",        80,   false },
        { "*.corp.example",               http,  "www.corp.example",           80,   true },
        { "*.corp.example",               https, "WWW.Corp.Example",           443,  true },
        { "*.corp.example",               http,  "corp.example",               80,   false },
        { "*.corp.example",               http,  "www.corp.example.attacker",  80,   false },
        { "10.1.*",                       http,  "10.1.2.3",                   80,   true },
        { "10.1.*",                       http,  "10.2.1.1",                   80,   false },
        { "*",                            https, "updates.example",            443,  true },
        { "2001:db8::*",                  http,  "2001:db8::7",                80,   true },
        { "[2001:db8::7]:8080",           http,  "2001:db8::7",                8080, true },
        // With a port or a scheme, those must match too.
        { "intranet.example:8080",        http,  "intranet.example",           8080, true },
        { "intranet.example:8080",        http,  "intranet.example",           80,   false },
        { "https://secure.*",             https, "secure.example",             443,  true },
        { "https://secure.*",             http,  "secure.example",             80,   false },
        // Semicolons and white space separate the entries.
        { "a.example; b.example\t*.c.example", http, "b.example",              80,   true },
        { "a.example; b.example\t*.c.example", http, "www.c.example",          80,   true },
        { "a.example; b.example\t*.c.example", http, "d.example",              80,   false },
    };

    for (const auto& c : cases)
    {
        // Names the list and the address of the failing row.
        SCOPED_TRACE (std::string ("bypass \"") + c.bypass + "\", " + c.host + ":" + std::to_string (c.port));
        // The rules take both lists at construction, so each row builds its own object.
        const QKHttpProxyRules rules ("proxy.example:3128", c.bypass);

        EXPECT_EQ (route (rules, c.secure, c.host, c.port), c.direct ? "direct" : "proxy.example:3128");
    }
}

// Covers the two ways of having no proxy: rules built from nothing, and a bypass list with an
// empty proxy list.
TEST (ProxyRules, WithoutAProxyEverythingGoesDirect)
{
    const QKHttpProxyRules none;
    // "updates.other" below matches neither entry: it has a dot, so it isn't local, and it does
    // not end in ".example". Its direct route therefore comes from the missing proxy and not from
    // the bypass list.
    const QKHttpProxyRules bypassOnly ({}, "<local>;*.example");

    // This host does end in ".example", but these rules have no bypass list at all, so here too
    // only the missing proxy explains the result.
    EXPECT_EQ (route (none, http, "updates.example", 80), "direct");
    EXPECT_EQ (route (bypassOnly, https, "updates.other", 443), "direct");
}
