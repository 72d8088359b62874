/*
 * Presents a single virtual device, for input and output alike, to a juce::AudioDeviceManager, and
 * can switch a manager without an open device over to it. The manager creates the device itself
 * through createDevice and owns it, so useWhenNoDeviceIsOpen only selects the type and then asks
 * the manager what it has opened.
 */
#include "virtual_audio/VirtualAudioIODeviceType.h"

VirtualAudioIODeviceType::VirtualAudioIODeviceType() : juce::AudioIODeviceType (typeName) {}
VirtualAudioIODeviceType::~VirtualAudioIODeviceType() = default;

// The list is fixed, so there is nothing to look for.
void VirtualAudioIODeviceType::scanForDevices() {}

juce::StringArray VirtualAudioIODeviceType::getDeviceNames (bool) const
{
    return { deviceName };
}

int VirtualAudioIODeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int VirtualAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return dynamic_cast<VirtualAudioIODevice*> (device) != nullptr ? 0 : -1;
}

bool VirtualAudioIODeviceType::hasSeparateInputsAndOutputs() const
{
    return false;
}

juce::AudioIODevice* VirtualAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                             const juce::String& inputDeviceName)
{
    // Either name will do, as one device serves both directions. Two empty names also give the
    // device, while an unknown name gives null.
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    if (name.isNotEmpty() && name != deviceName)
        return nullptr;

    return new VirtualAudioIODevice (deviceName, typeName);
}

VirtualAudioIODevice* VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (juce::AudioDeviceManager& manager)
{
    if (auto* current = manager.getCurrentAudioDevice())
        return dynamic_cast<VirtualAudioIODevice*> (current);

    bool known = false;

    // Looks for the type by name first, since adding it again on a later call would list it twice.
    for (auto* type : manager.getAvailableDeviceTypes())
        known = known || type->getTypeName() == typeName;

    if (! known)
        manager.addAudioDeviceType (std::make_unique<VirtualAudioIODeviceType>());

    if (manager.getCurrentAudioDeviceType() != typeName)
    {
        manager.setCurrentAudioDeviceType (typeName, true);
    }
    else
    {
        // Already the current type but closed: reopen with the manager's own channel needs.
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = deviceName;
        manager.setAudioDeviceSetup (setup, true);
    }
    // Asked for afresh, because the steps above may have failed to open a device; the result is
    // then null.
    return dynamic_cast<VirtualAudioIODevice*> (manager.getCurrentAudioDevice());
}
