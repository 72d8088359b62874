#pragma once

#include <juce_core/juce_core.h>

/** Linux only: the roots that the connection trusts and the revocation list it checks, in place of
    the system's store (which the product always uses). A test seam, like the transfer limits, not
    a setting: tests point the connection at a test root of their own. Empty files: the system's.

    OpenSSL beneath libcurl fetches no revocation list by itself; a revocation list is checked only
    when one is given here. */
struct QKHttpTestTrust
{
    juce::String caFile;   // PEM roots to trust instead of the system's
    juce::String crlFile;  // PEM revocation list of the server certificate's issuer

    /** Replaces the trust for the connections made from now on. Any thread. */
    static void set (const QKHttpTestTrust& trust);
    static QKHttpTestTrust get();
};
