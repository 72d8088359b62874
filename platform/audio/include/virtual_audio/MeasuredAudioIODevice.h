#pragma once

#include "MeteredAudioIODevice.h"

#include <memory>

/** A system sound device with a meter on its callback: every call is passed to the device, which
    keeps its own thread, clock and buffer sizes; only what the callback wrote is measured on its
    way to the device. For tests that play through a machine's (or Wine's) real output device.
    Made by MeasuredAudioIODeviceType.
*/
class MeasuredAudioIODevice : public MeteredAudioIODevice,
                              private juce::AudioIODeviceCallback
{
public:
    MeasuredAudioIODevice (std::unique_ptr<juce::AudioIODevice> systemDevice, const juce::String& typeName);
    ~MeasuredAudioIODevice() override;

    juce::AudioIODevice& getSystemDevice() noexcept     { return *device; }

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;

    std::unique_ptr<juce::AudioIODevice> device;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasuredAudioIODevice)
};

/** The device type of MeasuredAudioIODevice: a system device type whose devices are measured,
    named "Measured " and the system type's name.
*/
class MeasuredAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    explicit MeasuredAudioIODeviceType (std::unique_ptr<juce::AudioIODeviceType> systemType);
    ~MeasuredAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** Puts a meter on the device the manager has open: the same device (same type, names and
        channels) is opened again through a measuring type added to the manager. Returns it, or
        null when the manager has no device open. A device already measured is returned as it is.
        Message thread only.
    */
    static MeasuredAudioIODevice* measureCurrentDevice (juce::AudioDeviceManager& manager);

private:
    std::unique_ptr<juce::AudioIODeviceType> type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasuredAudioIODeviceType)
};
