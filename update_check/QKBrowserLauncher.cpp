/*
 * Turns an address into a restricted http or https form and gives that form to the platform's
 * launcher. makeSafeAddress works in stages: it bounds the length, refuses some characters
 * outright, checks scheme and host, then rebuilds the text with everything outside a fixed set
 * percent-encoded. An empty result means refusal, and openInDefaultBrowser then launches nothing.
 * Otherwise the rebuilt text, not the original, goes to the hook if one is set, else to launch.
 */
#include "QKBrowserLauncher.h"

namespace
{
    std::function<bool (const juce::String& address)>& launchHook()
    {
        static std::function<bool (const juce::String& address)> hook;
        return hook;
    }

    bool isAsciiLetterOrDigit (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    /** Characters that end the check at once: whitespace, controls, and everything that means
        something inside a double-quoted shell word or would let the address run on. */
    bool isRefused (juce::juce_wchar c) noexcept
    {
        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
            return true;

        if (juce::CharacterFunctions::isWhitespace (c))
            return true;

        // The Unicode spaces and invisible separators that JUCE does not count as white space.
        if (c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f)
             || c == 0x205f || c == 0x3000 || c == 0xfeff)
            return true;

        switch (c)
        {
            case '"': case '\'': case '`': case '\\': case '<': case '>':
                return true;
            default:
                return false;
        }
    }

    /** Characters passed on as they are: RFC 3986's unreserved and reserved ones, less "$", which
        the shell would expand inside double quotes. */
    bool isKeptAsIs (juce::juce_wchar c) noexcept
    {
        if (isAsciiLetterOrDigit (c))
            return true;

        switch (c)
        {
            // The percent sign is absent because the caller decides whether it begins an escape; a
            // lone one is encoded as "%25".
            case '-': case '.': case '_': case '~':
            case ':': case '/': case '?': case '#': case '[': case ']': case '@':
            case '!': case '&': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
                return true;
            default:
                return false;
        }
    }

    void appendPercentEncoded (juce::String& out, juce::juce_wchar c)
    {
        char utf8[8] = {};
        const auto numBytes = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (utf8).write (c);

        // The cast to unsigned char keeps a byte above 0x7f from being sign-extended where char is
        // signed: "é" is C3 A9 in UTF-8 and becomes "%C3%A9", not "%FFFFFFC3" and so on.
        for (size_t i = 0; i < numBytes; ++i)
            out << '%' << juce::String::toHexString ((int) (unsigned char) utf8[i]).paddedLeft ('0', 2).toUpperCase();
    }

    /** Host names, IPv4 and bracketed IPv6 literals, with an optional numeric port. */
    bool isAcceptableHostAndPort (const juce::String& hostAndPort)
    {
        juce::String host = hostAndPort, port;

        if (hostAndPort.startsWithChar ('['))
        {
            const int close = hostAndPort.indexOfChar (']');

            // A missing bracket gives -1 and an empty literal "[]" gives 1; at least one character
            // must stand between the brackets.
            if (close < 2)
                return false;

            host = hostAndPort.substring (1, close);
            const auto rest = hostAndPort.substring (close + 1);

            if (rest.isNotEmpty())
            {
                if (! rest.startsWithChar (':'))
                    return false;

                port = rest.substring (1);

                if (port.isEmpty())
                    return false;
            }

            if (! host.containsOnly ("0123456789abcdefABCDEF:."))
                return false;
        }
        else
        {
            // The first colon splits, so an IPv6 literal without brackets fails: "fe80::1" leaves
            // ":1" as its port, which is not all digits.
            const int colon = hostAndPort.indexOfChar (':');

            if (colon >= 0)
            {
                host = hostAndPort.substring (0, colon);
                port = hostAndPort.substring (colon + 1);

                if (port.isEmpty())
                    return false;
            }

            if (host.isEmpty()
                 || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.")
                 || ! host.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                 || host.startsWithChar ('-') || host.startsWithChar ('.'))
                return false;
        }

        // Empty here means that no port was given, since a colon with nothing after it was refused
        // above.
        return port.isEmpty() || (port.length() <= 5 && port.containsOnly ("0123456789"));
    }
}

juce::String QKBrowserLauncher::makeSafeAddress (const juce::String& address)
{
    // The safe form is never shorter than the address itself.
    if (address.length() > maxAddressLength)
        return {};

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefused (*p))
            return {};

    juce::String scheme;

    if (address.startsWithIgnoreCase ("https://"))     scheme = "https";
    else if (address.startsWithIgnoreCase ("http://")) scheme = "http";
    else                                               return {};

    const auto afterScheme = address.substring (scheme.length() + 3);
    const int authorityEnd = [&afterScheme]
    {
        const int end = afterScheme.indexOfAnyOf ("/?#");
        return end < 0 ? afterScheme.length() : end;
    }();

    const auto authority = afterScheme.substring (0, authorityEnd);
    // User information may itself hold an "@", so the host starts after the last one; without any,
    // -1 + 1 keeps the whole authority.
    const int at = authority.lastIndexOfChar ('@');

    if (! isAcceptableHostAndPort (authority.substring (at + 1)))
        return {};

    // Host and port are plain ASCII by now; the rest is kept or percent-encoded character by
    // character, an existing "%XX" escape staying as it is.
    juce::String safe (scheme + "://");
    // Copied into an array because the loop looks ahead by index, and indexing a UTF-8 string
    // walks it from the start each time.
    juce::Array<juce::juce_wchar> rest;

    for (auto p = afterScheme.getCharPointer(); ! p.isEmpty(); ++p)
        rest.add (*p);

    for (int i = 0; i < rest.size(); ++i)
    {
        const auto c = rest.getUnchecked (i);

        // Only the "%" is copied here; its two digits pass as ordinary characters in the next
        // rounds. "%2F" stays "%2F", while "%zz" becomes "%25zz" and a "%4" at the very end
        // becomes "%254".
        if (c == '%' && i + 2 < rest.size() && isHexDigit (rest[i + 1]) && isHexDigit (rest[i + 2]))
            safe << '%';
        else if (isKeptAsIs (c))
            safe << juce::String::charToString (c);
        else
            appendPercentEncoded (safe, c);
    }

    // Encoding lengthens the text, so the limit is tested again: a path of 2000 "é" passes the
    // first test but needs 12000 characters here.
    return safe.length() <= maxAddressLength ? safe : juce::String();
}

bool QKBrowserLauncher::openInDefaultBrowser (const juce::String& address)
{
    const auto safe = makeSafeAddress (address);

    if (safe.isEmpty())
        return false;

    if (auto& hook = launchHook())
        return hook (safe);

    return launch (safe);
}

void QKBrowserLauncher::setLaunchHook (LaunchHook hook)
{
    launchHook() = std::move (hook);
}
