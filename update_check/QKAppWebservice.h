#pragma once

#include "QKWebservice.h"

/** The product's web-service client: asks the update service whether a newer version exists and
    sends the answer as a WSUpdateCheckReceivedEvent. One process-wide instance; the plug-in object
    shuts its pool down when the plug-in is unloaded. Message thread only. */
class QKAppWebservice : public QKWebservice
{
public:
    ~QKAppWebservice() override;

    static QKAppWebservice& instance();

    /** Sends the update-check request; returns at once. */
    void checkForUpdate (bool userInitiated);

    /** The start-up check: the first call after the module was loaded starts a check when
        `enabled` is set; every later call does nothing, whatever it is given. True when a check
        was started. */
    bool checkForUpdateAtStartup (bool enabled);

    /** The reply callback's body: parses the reply and, when it carries an update record, sends
        the event. Every failure is silent. */
    void onUpdateCheckResponse (bool userInitiated, const QKHttpResponse& response);

    /** The update-check request with its parameters, in the order the service reads them. */
    QKHttpRequest makeUpdateCheckRequest() const;

    /** The number the service expects for an operating system: the old numbering of Windows
        versions, 0 for anything else. */
    static int getOperatingSystemNumber (juce::SystemStats::OperatingSystemType type);

private:
    QKAppWebservice() = default;

    /** A test seam, not a setting: the full update-check address to use instead of the
        service's; empty restores the service's. */
    static void setServiceAddress (const juce::String& address);

    // Cleared by the first start-up call after the module was loaded.
    bool startupCheckPending = true;

    // In-process tests play a fresh load of the module and talk to a loopback service.
    friend class QKAppWebserviceInspector;
};
