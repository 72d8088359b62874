/*
    On a Linux machine without a sound card JUCE's ALSA device type finds nothing to open: the
    audio players' shared device manager then has no device and playback would never advance.
    This glue, linked into the module beside the message-loop glue, watches the shared manager
    from the stand-in message loop and, when a manager has no open device, gives it the virtual
    device (VirtualAudioIODeviceType), which plays at real-time pace into nothing. A machine with
    a working sound device is left alone. The product code is unaware of it.
*/

#include "SharedAudioDeviceManager.h"
#include "virtual_audio/VirtualAudioIODeviceType.h"

#include <win32/windows.h>

namespace
{

// One static instance for as long as the module is loaded, registered as an event source without
// descriptors: the stand-in loop pumps it on every turn, on the message thread.
class VirtualAudioGlue
{
public:
    VirtualAudioGlue()
    {
        Win32StandIn_AddEventSource (&source, this);
    }

    ~VirtualAudioGlue()
    {
        Win32StandIn_RemoveEventSource (&source, this);
    }

private:
    static void pump (void*)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr || ! mm->isThisTheMessageThread())
            return;

        auto* manager = sharedAudioDeviceManager.get();

        // Once the virtual type is current the manager has been given its chance; a fresh
        // manager (the next player's) starts without it and is looked at again.
        if (manager == nullptr || manager->getCurrentAudioDevice() != nullptr
             || manager->getCurrentAudioDeviceType() == VirtualAudioIODeviceType::typeName)
            return;

        VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (*manager);
    }

    const Win32StandInEventSource source { nullptr, pump };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAudioGlue)
};

VirtualAudioGlue virtualAudioGlue;

} // namespace
