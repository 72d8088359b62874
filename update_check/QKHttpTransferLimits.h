#pragma once

#include <juce_core/juce_core.h>

/** Timings and limits of every transfer, read by QKHttpRequest::perform when a transfer starts.
    Internal to the transfer: the defaults are the product's, and only tests change them (to make
    slow cases quick); it is a test seam, not a setting. */
struct QKHttpTransferLimits
{
    int pollIntervalMs      = 100;
    int transferLimitMs     = 120000;   // counted in poll intervals once the stream is open
    int connectionTimeoutMs = 30000;    // bounds the connection and each single wait for data
    int maxBodyBytes        = 1 << 20;  // a longer body in memory fails the transfer

    /** The limits in force. Any thread. */
    static QKHttpTransferLimits get();

    /** Replaces the limits for the transfers that start from now on. */
    static void set (const QKHttpTransferLimits& newLimits);
};
