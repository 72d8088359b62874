#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

/** A sound device that measures what it receives from its callback: the virtual device, and the
    measuring wrapper the tests put round a system device. The counters are written on the
    device's callback thread and may be read and reset from any other.
*/
class MeteredAudioIODevice : public juce::AudioIODevice
{
public:
    static constexpr int maxMeasuredChannels = 2;

    /** What the device received since the last resetLevels (or since it was opened). */
    struct Levels
    {
        juce::int64 samples = 0;                                  // per channel
        int numChannels = 0;
        std::array<float, maxMeasuredChannels> peak {};           // largest absolute sample
        std::array<double, maxMeasuredChannels> sumOfSquares {};

        float rms (int channel) const;
    };

    Levels getLevels() const;
    void resetLevels();
    /** Blocks pulled from the callback since the device was opened. */
    juce::int64 getNumBlocksPulled() const noexcept    { return blocksPulled.load(); }

protected:
    using juce::AudioIODevice::AudioIODevice;

    /** For open: the counters start afresh. */
    void resetCounters();
    /** For the callback thread, after each block the callback filled. */
    void measureBlock (const float* const* outputs, int numOutputs, int numSamples);

private:
    mutable juce::SpinLock levelLock;
    Levels levels;
    std::atomic<juce::int64> blocksPulled { 0 };
};
