/*
 * Puts a measuring layer round a system sound device, so that the levels of what the application's
 * callback produces can be read back. The wrapper hands itself to the system device as its
 * callback: a block request arrives here, is passed to the stored application callback, and the
 * filled outputs then go into measureBlock. Settings and queries are forwarded to the wrapped
 * device. The stored callback pointer is shared between threads and guarded by callbackLock. The
 * wrapping type makes such devices from a system type's own, and measureCurrentDevice switches a
 * manager that has a device open over to one.
 */
#include "virtual_audio/MeasuredAudioIODevice.h"

namespace
{
    // Keeps the wrapped type apart from the system type in the manager's list: "ALSA" becomes
    // "Measured ALSA". measureCurrentDevice finds the type again by this name.
    const juce::String measuredPrefix ("Measured ");
}

// systemDevice must not be null. The base class is initialised before the members, so the name is
// read before the pointer is moved away.
MeasuredAudioIODevice::MeasuredAudioIODevice (std::unique_ptr<juce::AudioIODevice> systemDevice,
                                              const juce::String& typeName)
    : MeteredAudioIODevice (systemDevice->getName(), typeName),
      device (std::move (systemDevice))
{
}

MeasuredAudioIODevice::~MeasuredAudioIODevice()
{
    // Virtual calls in a destructor resolve to this class, and the wrapped device is still alive
    // here because members are destroyed afterwards.
    close();
}

juce::StringArray MeasuredAudioIODevice::getOutputChannelNames()     { return device->getOutputChannelNames(); }
juce::StringArray MeasuredAudioIODevice::getInputChannelNames()      { return device->getInputChannelNames(); }
juce::Array<double> MeasuredAudioIODevice::getAvailableSampleRates() { return device->getAvailableSampleRates(); }
juce::Array<int> MeasuredAudioIODevice::getAvailableBufferSizes()    { return device->getAvailableBufferSizes(); }
int MeasuredAudioIODevice::getDefaultBufferSize()                    { return device->getDefaultBufferSize(); }

juce::String MeasuredAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                          double sampleRate, int bufferSizeSamples)
{
    const auto error = device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
    // Must follow the open: resetLevels takes its channel count from getActiveOutputChannels,
    // which the system device answers.
    resetCounters();
    return error;
}

void MeasuredAudioIODevice::close()
{
    stop();
    device->close();
}

bool MeasuredAudioIODevice::isOpen()               { return device->isOpen(); }
bool MeasuredAudioIODevice::isPlaying()            { return device->isPlaying(); }
juce::String MeasuredAudioIODevice::getLastError() { return device->getLastError(); }

void MeasuredAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    {
        // Stored before the system device starts, because audioDeviceAboutToStart is passed on
        // only to a callback already in place. The lock is released before device->start, so
        // callbacks arriving on another thread meanwhile need not wait for it.
        const juce::ScopedLock sl (callbackLock);
        callback = newCallback;
    }

    device->start (newCallback != nullptr ? this : nullptr);
}

void MeasuredAudioIODevice::stop()
{
    // The system device tells the callback that it stopped (through audioDeviceStopped below).
    device->stop();

    // Cleared only after the system device has stopped; clearing it earlier would swallow the
    // audioDeviceStopped notification.
    const juce::ScopedLock sl (callbackLock);
    callback = nullptr;
}

int MeasuredAudioIODevice::getCurrentBufferSizeSamples()           { return device->getCurrentBufferSizeSamples(); }
double MeasuredAudioIODevice::getCurrentSampleRate()                { return device->getCurrentSampleRate(); }
int MeasuredAudioIODevice::getCurrentBitDepth()                     { return device->getCurrentBitDepth(); }
juce::BigInteger MeasuredAudioIODevice::getActiveOutputChannels() const { return device->getActiveOutputChannels(); }
juce::BigInteger MeasuredAudioIODevice::getActiveInputChannels() const  { return device->getActiveInputChannels(); }
int MeasuredAudioIODevice::getOutputLatencyInSamples()              { return device->getOutputLatencyInSamples(); }
int MeasuredAudioIODevice::getInputLatencyInSamples()               { return device->getInputLatencyInSamples(); }
int MeasuredAudioIODevice::getXRunCount() const noexcept            { return device->getXRunCount(); }

void MeasuredAudioIODevice::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                              float* const* outputs, int numOutputs, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    {
        // Held for the whole inner call, so stop cannot finish clearing the pointer while the
        // application's callback is still filling a block.
        const juce::ScopedLock sl (callbackLock);

        // Without a callback nobody fills the buffers, so they are silenced here rather than
        // played with whatever they held.
        if (callback == nullptr)
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
        }
        else
        {
            callback->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        }
    }

    // Runs after the outputs are filled and outside callbackLock; the counters have their own
    // lock. Silent blocks delivered without a callback are counted too.
    measureBlock (outputs, numOutputs, numSamples);
}

void MeasuredAudioIODevice::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    const juce::ScopedLock sl (callbackLock);

    // The callback is told of this device, the one its manager knows.
    if (callback != nullptr)
        callback->audioDeviceAboutToStart (this);
}

void MeasuredAudioIODevice::audioDeviceStopped()
{
    const juce::ScopedLock sl (callbackLock);

    if (callback != nullptr)
        callback->audioDeviceStopped();
}

void MeasuredAudioIODevice::audioDeviceError (const juce::String& message)
{
    const juce::ScopedLock sl (callbackLock);

    if (callback != nullptr)
        callback->audioDeviceError (message);
}

//==============================================================================
MeasuredAudioIODeviceType::MeasuredAudioIODeviceType (std::unique_ptr<juce::AudioIODeviceType> systemType)
    : juce::AudioIODeviceType (measuredPrefix + systemType->getTypeName()),
      type (std::move (systemType))
{
}

MeasuredAudioIODeviceType::~MeasuredAudioIODeviceType() = default;

void MeasuredAudioIODeviceType::scanForDevices()                               { type->scanForDevices(); }
juce::StringArray MeasuredAudioIODeviceType::getDeviceNames (bool wantInputNames) const { return type->getDeviceNames (wantInputNames); }
int MeasuredAudioIODeviceType::getDefaultDeviceIndex (bool forInput) const     { return type->getDefaultDeviceIndex (forInput); }
bool MeasuredAudioIODeviceType::hasSeparateInputsAndOutputs() const            { return type->hasSeparateInputsAndOutputs(); }

// The wrapped type can only recognise devices it made itself, so the wrapper is taken off before
// asking. A null device, or one that isn't a wrapper, gives -1.
int MeasuredAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    auto* measured = dynamic_cast<MeasuredAudioIODevice*> (device);
    return measured != nullptr ? type->getIndexOfDevice (&measured->getSystemDevice(), asInput) : -1;
}

juce::AudioIODevice* MeasuredAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                              const juce::String& inputDeviceName)
{
    std::unique_ptr<juce::AudioIODevice> device (type->createDevice (outputDeviceName, inputDeviceName));
    // The caller owns the returned device. It carries this type's prefixed name, and a failure of
    // the system type to make a device is passed on as null.
    return device != nullptr ? new MeasuredAudioIODevice (std::move (device), getTypeName()) : nullptr;
}

// Reopens the manager's current device through a measuring type, with the same setup. The result
// still belongs to the manager; it is null when no device is open, when the current type cannot be
// recreated, or when the reopening does not end with a measured device.
MeasuredAudioIODevice* MeasuredAudioIODeviceType::measureCurrentDevice (juce::AudioDeviceManager& manager)
{
    auto* current = manager.getCurrentAudioDevice();

    if (current == nullptr)
        return nullptr;

    // A repeated call changes nothing and doesn't wrap the wrapper a second time.
    if (auto* measured = dynamic_cast<MeasuredAudioIODevice*> (current))
        return measured;

    // Type name and setup are read while the device is still open, since the steps below close it
    // and change the current type.
    const auto systemTypeName = manager.getCurrentAudioDeviceType();
    const auto measuredName = measuredPrefix + systemTypeName;
    const auto setup = manager.getAudioDeviceSetup();
    bool known = false;

    // An earlier call may have added the measuring type already, for instance when the user has
    // since gone back to the system type; it is then reused.
    for (auto* type : manager.getAvailableDeviceTypes())
        known = known || type->getTypeName() == measuredName;

    if (! known)
    {
        // A fresh instance of the manager's own kind of the current type.
        juce::OwnedArray<juce::AudioIODeviceType> types;
        manager.createAudioDeviceTypes (types);

        for (int i = 0; i < types.size(); ++i)
        {
            if (types[i]->getTypeName() == systemTypeName)
            {
                // Devices are made from the type's list of names, so it must have looked for them.
                auto measuredType = std::make_unique<MeasuredAudioIODeviceType> (
                    std::unique_ptr<juce::AudioIODeviceType> (types.removeAndReturn (i)));
                measuredType->scanForDevices();
                manager.addAudioDeviceType (std::move (measuredType));
                known = true;
                break;
            }
        }

        // Leaves before anything was closed, so the manager keeps its running device.
        if (! known)
            return nullptr;
    }

    // Closed first: switching types with a device open makes JUCE wait 1.5 s for it to settle.
    manager.closeAudioDevice();
    // The type has to be switched before the setup is applied, because the setup's device names
    // are looked up in the current type. They still match, as the measuring type lists the system
    // type's names unchanged.
    manager.setCurrentAudioDeviceType (measuredName, true);
    manager.setAudioDeviceSetup (setup, true);
    return dynamic_cast<MeasuredAudioIODevice*> (manager.getCurrentAudioDevice());
}
