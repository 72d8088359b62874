/*
 * Builds the update-check request, hands it to the base class's asynchronous sender and turns a
 * usable reply into an event. The start-up check goes through checkForUpdate as well, behind a
 * latch that lets it happen once. The userInitiated flag travels inside the reply callback to
 * onUpdateCheckResponse and ends up in the event, so listeners can tell the two kinds of check
 * apart.
 */
#include "QKAppWebservice.h"
#include "PluginVersion.h"
#include "QKStringTable.h"
#include "WSUpdateCheckReceivedEvent.h"

namespace
{
    juce::String& serviceAddressOverride()
    {
        static juce::String address;
        return address;
    }
}

QKAppWebservice::~QKAppWebservice() = default;

QKAppWebservice& QKAppWebservice::instance()
{
    static QKAppWebservice service;
    return service;
}

void QKAppWebservice::setServiceAddress (const juce::String& address)
{
    serviceAddressOverride() = address;
}

int QKAppWebservice::getOperatingSystemNumber (juce::SystemStats::OperatingSystemType type)
{
    using OS = juce::SystemStats;

    // JUCE renumbered its operating system types; the service still reads the old numbers.
    if ((type & OS::Windows) == 0)
        return 0;

    switch (type)
    {
        case OS::Win2000:    return 16645;
        case OS::WinXP:      return 16646;
        case OS::WinVista:   return 16647;
        case OS::Windows7:   return 16648;
        case OS::Windows8_0: return 16649;
        // Unlisted versions go on to the comparison below, which relies on JUCE numbering its
        // Windows types in ascending order: Windows 10 lies above Windows8_0 and gives 16650.
        default:             break;
    }

    // 8.1 and everything since.
    return type > OS::Windows8_0 ? 16650 : 0;
}

QKHttpRequest QKAppWebservice::makeUpdateCheckRequest() const
{
    auto address = serviceAddressOverride();

    if (address.isEmpty())
        address = QKStringTable::get (QKStringTable::serviceBaseAddress)
                + QKStringTable::get (QKStringTable::updateCheckPath);

    const auto url = juce::URL (address)
        .withParameter ("v", getPluginVersionString())
        .withParameter (QKStringTable::get (QKStringTable::requestParameterName),
                        QKStringTable::get (QKStringTable::requestParameterValue))
        .withParameter ("os", getPlatformName())
        .withParameter ("ost", juce::String (getOperatingSystemNumber (juce::SystemStats::getOperatingSystemType())))
        .withParameter ("aev", getHostVersionString());

    return QKHttpRequest (url, true, {});
}

void QKAppWebservice::checkForUpdate (bool userInitiated)
{
    sendRequestAsync (makeUpdateCheckRequest(),
                      [userInitiated] (const QKHttpResponse& response)
                      {
                          // The callback captures only the flag and finds the service again
                          // through instance() when the reply arrives.
                          QKAppWebservice::instance().onUpdateCheckResponse (userInitiated, response);
                      },
                      {});
}

bool QKAppWebservice::checkForUpdateAtStartup (bool enabled)
{
    const bool start = startupCheckPending && enabled;
    // Cleared even when the check is disabled: a first call with false uses up the start-up check,
    // and a later call with true returns false.
    startupCheckPending = false;

    if (start)
        checkForUpdate (false);

    return start;
}

void QKAppWebservice::onUpdateCheckResponse (bool userInitiated, const QKHttpResponse& response)
{
    const auto reply = parseResponse (response);

    if (! reply.success)
        return;

    const auto plugin = reply.result.getProperty ("plugin", juce::var());

    if (plugin == juce::var())
        return;

    WSUpdateCheckReceivedEvent event;
    // Absent fields become false or empty text, and the event goes out even when updateRequired is
    // false, so a listener must look at that flag.
    event.updateRequired = (bool) plugin.getProperty ("updateRequired", false);
    event.newVersion     = plugin.getProperty ("newVersion", juce::String()).toString();
    event.url            = plugin.getProperty ("url", juce::String()).toString();
    event.releaseNotes   = plugin.getProperty ("releaseNotes", juce::String()).toString();
    event.userInitiated  = userInitiated;

    QKEventListenerContainer::sendEvent (event);
}
