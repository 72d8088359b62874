#pragma once

#include "MeteredAudioIODevice.h"

/** A sound device without hardware: a thread of its own pulls one block from the callback per
    block period, at real-time pace, and measures what it received. Its two inputs, when opened,
    deliver silence; which channels were opened can be asked, so a caller can see whether a
    microphone would have been opened on a real machine.

    Made by VirtualAudioIODeviceType for a juce::AudioDeviceManager, which owns it. The callback
    runs on the device's thread "virtual audio output", as it would on a sound card's thread, so
    transports advance at the speed a listener would hear them. The level counters are written on
    that thread and may be read and reset from any other.
*/
class VirtualAudioIODevice : public MeteredAudioIODevice,
                             private juce::Thread
{
public:
    static constexpr int maxChannels = 2;

    VirtualAudioIODevice (const juce::String& deviceName, const juce::String& typeName);
    ~VirtualAudioIODevice() override;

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

private:
    void run() override;
    void pullOneBlock();

    juce::String lastError;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false;

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAudioIODevice)
};
