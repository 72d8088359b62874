#pragma once

#include <juce_core/juce_core.h>

/** The product texts that the module keeps out of plain sight: stored enciphered in the module
    file and deciphered once, while the module is loaded.

    Holds the update service's address, path and extra request parameter, the no-update message,
    the panel's hint text and the About dialog's texts. Process-wide and read-only after loading;
    safe to read from any thread.
*/
class QKStringTable
{
public:
    enum Id
    {
        serviceBaseAddress = 0,  // scheme and host of the update service, no trailing slash
        updateCheckPath,         // path of the update-check call, with its leading slash
        requestParameterName,    // the update request's product parameter
        requestParameterValue,
        noUpdateMessage,         // contains "@VERSION@"
        panelHintText,
        aboutWindowTitle,
        aboutHeading,
        aboutVersionCaption,
        aboutNote,
        numEntries
    };

    /** The deciphered text of an entry; empty for an id outside the table. */
    static juce::String get (Id id);

    /** The enciphered bytes of an entry as the module stores them (for checks that the plain text
        does not appear in the module file). */
    static juce::MemoryBlock getStoredBytes (Id id);
};
