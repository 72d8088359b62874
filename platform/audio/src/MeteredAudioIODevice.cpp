/*
 * Accumulates peak, sum of squares and sample count of the blocks a device's callback filled.
 * measureBlock adds to them under a spin lock that getLevels and resetLevels also take, so a
 * reader gets a consistent copy, from which rms is worked out on demand. The block count is atomic
 * and stays outside the lock.
 */
#include "virtual_audio/MeteredAudioIODevice.h"

#include <cmath>

float MeteredAudioIODevice::Levels::rms (int channel) const
{
    if (channel < 0 || channel >= numChannels || samples <= 0)
        return 0.0f;

    // Two samples of 0.5 and -0.5 sum to 0.5 when squared; divided by 2 that is 0.25, giving an
    // rms of 0.5.
    return (float) std::sqrt (sumOfSquares[(size_t) channel] / (double) samples);
}

MeteredAudioIODevice::Levels MeteredAudioIODevice::getLevels() const
{
    const juce::SpinLock::ScopedLockType sl (levelLock);
    return levels;
}

void MeteredAudioIODevice::resetLevels()
{
    // Asked before locking, so the virtual call doesn't run while the callback thread may be
    // spinning.
    const auto numChannels = juce::jmin ((int) maxMeasuredChannels, getActiveOutputChannels().countNumberOfSetBits());
    const juce::SpinLock::ScopedLockType sl (levelLock);
    levels = {};
    levels.numChannels = numChannels;
}

void MeteredAudioIODevice::resetCounters()
{
    resetLevels();
    blocksPulled = 0;
}

void MeteredAudioIODevice::measureBlock (const float* const* outputs, int numOutputs, int numSamples)
{
    ++blocksPulled;

    const juce::SpinLock::ScopedLockType sl (levelLock);
    const int measured = juce::jmin ((int) maxMeasuredChannels, numOutputs);
    levels.numChannels = measured;
    levels.samples += numSamples;

    for (int ch = 0; ch < measured; ++ch)
    {
        const float* data = outputs[ch];
        float peak = levels.peak[(size_t) ch];
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (data[i]));
            sum += (double) data[i] * (double) data[i];
        }

        levels.peak[(size_t) ch] = peak;
        levels.sumOfSquares[(size_t) ch] += sum;
    }
}
