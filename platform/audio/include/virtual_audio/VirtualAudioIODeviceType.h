#pragma once

#include "VirtualAudioIODevice.h"

/** The device type of VirtualAudioIODevice: one device for input and output.

    Handed to a juce::AudioDeviceManager (which owns it) by the tests and by the module's Linux
    glue on machines without a sound card, so that playback runs at real-time pace there too.
*/
class VirtualAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Virtual";
    static constexpr const char* deviceName = "Virtual Device";

    VirtualAudioIODeviceType();
    ~VirtualAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** When the manager has no open device, adds this type to it (once) and opens the virtual
        device with the channels the manager was initialised for. Returns the virtual device the
        manager then uses, or null when a real device is open (which is left alone).
        Message thread only.
    */
    static VirtualAudioIODevice* useWhenNoDeviceIsOpen (juce::AudioDeviceManager& manager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAudioIODeviceType)
};
