// The download address comes from the network: only plain http(s) addresses of a sane length reach
// the browser, and nothing in them could do harm in a shell command line that handed them on.
#include "BrowserLauncherInspector.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    /** What /bin/sh makes of the address in the command JUCE builds for the browser on Linux. */
    std::string throughTheShell (const juce::String& address)
    {
        // Inside double quotes the shell still expands "$", backquotes and backslashes, which is
        // what this brings to light. printf with '%s' adds no line end, so the output can be
        // compared as it is.
        const auto command = "printf '%s' " + address.trim().quoted();
        std::string out;

        // If the pipe cannot be opened the result stays empty, which cannot equal an accepted
        // address, so the test fails instead of passing unnoticed.
        if (auto* pipe = ::popen (command.toRawUTF8(), "r"))
        {
            char buffer[512];
            size_t n;
            while ((n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0)
                out.append (buffer, n);
            ::pclose (pipe);
        }

        return out;
    }
}

TEST (BrowserLauncher, AcceptedAddressesAndTheirSafeForm)
{
    // Each pair is the input and the form handed on. The scheme becomes lower case while the host
    // keeps its letters. "%" stays when two hex digits follow, as in "a%20b", and becomes "%25"
    // when it stands alone, as in "100%". "$", braces, "|" and "^" are escaped, and other
    // characters are escaped by their UTF-8 bytes: the two bytes C3 84 give "%C3%84".
    const std::pair<const char*, const char*> cases[] {
        { "https://updates.glanceway.example/download/1.2.0",   "https://updates.glanceway.example/download/1.2.0" },
        { "http://updates.glanceway.example/",                  "http://updates.glanceway.example/" },
        { "HTTPS://Updates.Glanceway.Example/A",                "https://Updates.Glanceway.Example/A" },
        { "https://updates.glanceway.example",                  "https://updates.glanceway.example" },
        { "https://updates.glanceway.example:8443/x?y=1&z=2#f", "https://updates.glanceway.example:8443/x?y=1&z=2#f" },
        { "https://[::1]:8443/d",                               "https://[::1]:8443/d" },
        { "https://127.0.0.1/d",                                "https://127.0.0.1/d" },
        { "https://user@updates.glanceway.example/d",           "https://user@updates.glanceway.example/d" },
        { "https://updates.glanceway.example/$(reboot)",        "https://updates.glanceway.example/%24(reboot)" },
        { "https://updates.glanceway.example/${HOME}",          "https://updates.glanceway.example/%24%7BHOME%7D" },
        { "https://updates.glanceway.example/a|b^c",            "https://updates.glanceway.example/a%7Cb%5Ec" },
        { "https://updates.glanceway.example/100%",             "https://updates.glanceway.example/100%25" },
        { "https://updates.glanceway.example/a%20b",            "https://updates.glanceway.example/a%20b" },
        { "https://updates.glanceway.example/\xc3\x84pfel",     "https://updates.glanceway.example/%C3%84pfel" },
    };

    // The inputs hold raw UTF-8 bytes, which the plain juce::String constructor does not accept as
    // such.
    for (const auto& [input, safe] : cases)
        EXPECT_EQ (QKBrowserLauncher::makeSafeAddress (juce::String::fromUTF8 (input)), juce::String (safe)) << input;
}

TEST (BrowserLauncher, RefusedAddresses)
{
    // Quotes, backquotes, backslashes, blanks and control characters are refused, not escaped, and
    // a leading blank is not trimmed away. "$" is escaped in a path but refused in a host. A host
    // may not be missing or begin with "-", and a colon after it needs a port made of digits.
    const char* cases[] {
        "",
        "updates.glanceway.example/download",
        "ftp://updates.glanceway.example/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@glanceway.example",
        "https://",
        "https:///path",
        "https://:443/path",
        "https://updates.glanceway.example:/x",
        "https://updates.glanceway.example:80a/x",
        "https://-option.example/",
        "https://updates.glanceway.example/a b",
        " https://updates.glanceway.example/",
        "https://updates.glanceway.example/\n",
        "https://updates.glanceway.example/\tx",
        "https://updates.glanceway.example/\x7f",
        "https://updates.glanceway.example/\xc2\x85",           // a C1 control (NEL)
        "https://updates.glanceway.example/\xc2\xa0",           // no-break space
        "https://updates.glanceway.example/a\"b",
        "https://updates.glanceway.example/a'b",
        "https://updates.glanceway.example/`reboot`",
        "https://updates.glanceway.example/a\\b",
        "https://updates.glanceway.example/<script>",
        "https://upd ates.glanceway.example/",
        "https://upd\"ates.glanceway.example/",
        "https://upd$ates.glanceway.example/",
        "https://[::1/x",
        "https://[zz::1]/x",
        "https://\xc3\xa4.example/",
    };

    // An empty string is the sign of refusal, so a caller has to test for it before using the
    // result.
    for (const auto* input : cases)
        EXPECT_TRUE (QKBrowserLauncher::makeSafeAddress (juce::String::fromUTF8 (input)).isEmpty()) << input;
}

TEST (BrowserLauncher, NothingInAnAcceptedAddressReachesTheShell)
{
    // Hostile addresses that pass the check: once made safe, the shell must hand each of them to
    // the browser exactly as it is, with nothing expanded, substituted or run.
    const char* hostile[] {
        "https://updates.glanceway.example/$(touch${IFS}/tmp/glanceway-pwned)",
        "https://updates.glanceway.example/$HOME/$0/$$/${PATH}",
        "https://updates.glanceway.example/!!;ls&&id||(id)*?[a]~",
        "https://updates.glanceway.example/%24(id)#frag",
    };

    for (const auto* input : hostile)
    {
        const auto safe = QKBrowserLauncher::makeSafeAddress (input);
        ASSERT_TRUE (safe.isNotEmpty()) << input;
        // "$", backquote, backslash and the double quote keep a meaning inside double quotes, so
        // none may remain. ";", "&", "*" and "?" may, since they are plain text there, and the
        // third address carries them through.
        EXPECT_FALSE (safe.containsAnyOf ("$`\\\"' \t\r\n")) << safe;
        EXPECT_EQ (throughTheShell (safe), std::string (safe.toRawUTF8())) << input;
    }

    // Had the shell run the first address, touch would have made this file. ${IFS} stands in for
    // the blank between command and name, because an address with a real blank is refused.
    EXPECT_FALSE (juce::File ("/tmp/glanceway-pwned").exists());
}

TEST (BrowserLauncher, AddressesUpToFourKilobytesAreAcceptedLongerOnesRefused)
{
    const juce::String prefix ("https://updates.glanceway.example/");
    // length counts the whole address: with the prefix of 34 characters, 4096 means 4062 letters.
    auto ofLength = [&] (int length) { return prefix + juce::String::repeatedString ("a", length - prefix.length()); };

    EXPECT_EQ (QKBrowserLauncher::makeSafeAddress (ofLength (4096)), ofLength (4096));
    EXPECT_TRUE (QKBrowserLauncher::makeSafeAddress (ofLength (4097)).isEmpty());

    // The limit holds for the form handed on: an address that grows past it by its escapes.
    const auto escaped = prefix + juce::String::repeatedString ("|", 1400);   // each becomes "%7C"
    // The input has 34 + 1400 = 1434 characters and passes on its own length, but with three
    // characters for each "|" it grows to 34 + 4200 = 4234.
    EXPECT_LT (escaped.length(), 4096);
    EXPECT_TRUE (QKBrowserLauncher::makeSafeAddress (escaped).isEmpty());
}

TEST (BrowserLauncher, TheSeamReceivesOnlyWhatWouldBeOpened)
{
    juce::StringArray opened;
    // The hook refers to the local list, so it has to be removed before the test ends. The checks
    // in between are EXPECTs, which do not return early, so the removal is reached.
    QKBrowserLauncherInspector::setLaunchHook ([&] (const juce::String& a) { opened.add (a); return true; });

    EXPECT_TRUE (QKBrowserLauncher::openInDefaultBrowser ("https://updates.glanceway.example/$x"));
    EXPECT_FALSE (QKBrowserLauncher::openInDefaultBrowser ("https://updates.glanceway.example/`x`"));
    EXPECT_FALSE (QKBrowserLauncher::openInDefaultBrowser ("file:///etc/passwd"));

    QKBrowserLauncherInspector::setLaunchHook ({});
    // One entry for three calls: the two refused addresses returned false without reaching the
    // hook, and the accepted one arrived in its escaped form.
    EXPECT_EQ (opened, juce::StringArray ("https://updates.glanceway.example/%24x"));
}
