/*
 * Plays in real time without hardware: a thread asks the callback for one block per block period
 * and measures the result. open fixes the channels, rate and buffers, start announces the device
 * and launches the thread, and stop ends the thread before telling the callback. The thread reads
 * the settings and buffers without a lock, so they change only while it is stopped; callbackLock
 * guards just the callback pointer.
 */
#include "virtual_audio/VirtualAudioIODevice.h"

#include <cmath>

VirtualAudioIODevice::VirtualAudioIODevice (const juce::String& deviceName, const juce::String& typeName)
    : MeteredAudioIODevice (deviceName, typeName),
      juce::Thread ("virtual audio output")
{
}

VirtualAudioIODevice::~VirtualAudioIODevice()
{
    close();
}

juce::StringArray VirtualAudioIODevice::getOutputChannelNames()  { return { "Left", "Right" }; }
juce::StringArray VirtualAudioIODevice::getInputChannelNames()   { return { "Input 1", "Input 2" }; }
juce::Array<double> VirtualAudioIODevice::getAvailableSampleRates() { return { 44100.0, 48000.0 }; }
juce::Array<int> VirtualAudioIODevice::getAvailableBufferSizes()  { return { 128, 256, 512, 1024 }; }
int VirtualAudioIODevice::getDefaultBufferSize()                  { return 512; }

juce::String VirtualAudioIODevice::open (const juce::BigInteger& inputChannels,
                                         const juce::BigInteger& outputChannels,
                                         double newSampleRate, int newBufferSize)
{
    // Ends a running thread before the buffers it uses are resized.
    close();
    lastError.clear();

    // Channels beyond the device's two are ignored, as JUCE's hardware devices do.
    auto limit = [] (juce::BigInteger channels)
    {
        // Clears the bits from maxChannels up to the highest one set. With bits 0 to 4 set, the
        // count is 4 + 1 - 2 = 3, so bits 2, 3 and 4 go; an empty set has highest bit -1 and the
        // count is held at 0.
        channels.setRange (maxChannels, juce::jmax (0, channels.getHighestBit() + 1 - maxChannels), false);
        return channels;
    };

    activeInputs = limit (inputChannels);
    activeOutputs = limit (outputChannels);

    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    bufferSize = newBufferSize > 0 ? newBufferSize : getDefaultBufferSize();
    inputBuffer.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), bufferSize);
    // One clear is enough for lasting silence, as the callback gets the inputs through read-only
    // pointers.
    inputBuffer.clear();
    outputBuffer.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), bufferSize);

    // Needs activeOutputs to be set already, since the channel count of the levels comes from it.
    resetCounters();
    opened = true;
    return {};
}

void VirtualAudioIODevice::close()
{
    stop();
    opened = false;
}

bool VirtualAudioIODevice::isOpen()             { return opened; }
juce::String VirtualAudioIODevice::getLastError() { return lastError; }

void VirtualAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;

    // Starting the same callback again while it runs is ignored, which avoids a gap and a second
    // round of notifications.
    if (newCallback == callback && isThreadRunning())
        return;

    stop();
    // Called before the thread exists, so the callback can prepare before its first block is
    // requested. Any previous callback was told of its stop just above.
    newCallback->audioDeviceAboutToStart (this);

    {
        const juce::ScopedLock sl (callbackLock);
        callback = newCallback;
    }

    startThread (juce::Thread::Priority::high);
}

void VirtualAudioIODevice::stop()
{
    // The thread gets up to two seconds to finish its block, and its wait in run is woken early.
    stopThread (2000);

    juce::AudioIODeviceCallback* old = nullptr;

    {
        const juce::ScopedLock sl (callbackLock);
        // Taking the pointer out means a second stop finds null and doesn't notify again; the
        // notification itself is made without the lock.
        std::swap (old, callback);
    }

    if (old != nullptr)
        old->audioDeviceStopped();
}

bool VirtualAudioIODevice::isPlaying()
{
    const juce::ScopedLock sl (callbackLock);
    return callback != nullptr && isThreadRunning();
}

int VirtualAudioIODevice::getCurrentBufferSizeSamples()   { return bufferSize; }
double VirtualAudioIODevice::getCurrentSampleRate()        { return sampleRate; }
int VirtualAudioIODevice::getCurrentBitDepth()             { return 32; }
juce::BigInteger VirtualAudioIODevice::getActiveOutputChannels() const { return activeOutputs; }
juce::BigInteger VirtualAudioIODevice::getActiveInputChannels() const  { return activeInputs; }
int VirtualAudioIODevice::getOutputLatencyInSamples()      { return bufferSize; }
int VirtualAudioIODevice::getInputLatencyInSamples()       { return 0; }

void VirtualAudioIODevice::run()
{
    // Blocks are due at fixed times from the start, so the average rate is exactly real time
    // whatever the wait granularity; after a stall (a debugger, an overloaded machine) the
    // schedule restarts instead of pulling the missed blocks in a burst.
    const double blockMs = 1000.0 * bufferSize / sampleRate;
    double due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        pullOneBlock();
        due += blockMs;

        const double now = juce::Time::getMillisecondCounterHiRes();

        // 512 samples at 48000 Hz last about 10.7 ms, so the schedule restarts once it is more
        // than about 213 ms late. Smaller delays are caught up by pulling the next blocks without
        // waiting.
        if (now - due > 20.0 * blockMs)
            due = now;
        else if (due > now)
            wait (juce::jmax (1, (int) std::ceil (due - now)));
    }
}

void VirtualAudioIODevice::pullOneBlock()
{
    const int numInputs = activeInputs.countNumberOfSetBits();
    const int numOutputs = activeOutputs.countNumberOfSetBits();
    // Outputs the callback leaves untouched are then silent instead of repeating the previous
    // block.
    outputBuffer.clear();

    {
        const juce::ScopedLock sl (callbackLock);

        // Leaves before measureBlock, so a block without a callback is not counted.
        if (callback == nullptr)
            return;

        const juce::AudioIODeviceCallbackContext context {};
        callback->audioDeviceIOCallbackWithContext (numInputs > 0 ? inputBuffer.getArrayOfReadPointers() : nullptr,
                                                    numInputs, outputBuffer.getArrayOfWritePointers(),
                                                    numOutputs, bufferSize, context);
    }

    measureBlock (outputBuffer.getArrayOfReadPointers(), numOutputs, bufferSize);
}
