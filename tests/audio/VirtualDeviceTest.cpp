// The virtual sound device the tests and the demo use: real-time pace and honest levels.

#include "AudioTestSupport.h"

using namespace audio_test;

namespace
{
    /** Plays a constant value into every output channel and counts the samples asked for. */
    struct ConstantSource : juce::AudioIODeviceCallback
    {
        // Channel 0 gets the value and the others its negative. A peak of 0.25 on channel 1
        // therefore shows that levels are measured by magnitude, not by sign.
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            // Read once per block, so that a change from the test thread cannot give the channels
            // of one block different values.
            const float v = value.load();

            for (int ch = 0; ch < numOutputs; ++ch)
                juce::FloatVectorOperations::fill (outputs[ch], ch == 0 ? v : -v, numSamples);

            // Counts sample frames: a block of 512 adds 512, however many channels it has.
            samples += numSamples;
        }

        // A plain double is enough: with a device already open, addAudioCallback calls this before
        // it returns, and the test reads the rate after that.
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override  { rate = device->getCurrentSampleRate(); }
        void audioDeviceStopped() override                                   { stopped = true; }

        std::atomic<float> value { 0.25f };
        std::atomic<juce::int64> samples { 0 };
        double rate = 0.0;
        std::atomic<bool> stopped { false };
    };

    TEST (VirtualDevice, PullsAtRealTimePaceAndMeasuresWhatItGets)
    {
        // Declared first so that it is destroyed last, after the manager and its device.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        manager.initialise (0, 2, nullptr, true);
        auto* device = VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (manager);
        ASSERT_NE (device, nullptr);

        ConstantSource source;
        manager.addAudioCallback (&source);
        EXPECT_EQ (source.rate, device->getCurrentSampleRate());

        juce::Thread::sleep (100);
        device->resetLevels();
        const auto from = source.samples.load();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::Thread::sleep (1000);
        // The elapsed time is measured because sleep may overrun. If it took 1.05 s, 1.05 s of
        // samples are expected, and the ratio stays near 1.
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        const auto pulled = (double) (source.samples.load() - from);

        // About one second of sound per second, not the hundreds a free-running device pulls.
        EXPECT_NEAR (pulled / (seconds * device->getCurrentSampleRate()), 1.0, 0.1);

        const auto levels = device->getLevels();
        EXPECT_EQ (levels.numChannels, 2);
        EXPECT_FLOAT_EQ (levels.peak[0], 0.25f);
        EXPECT_FLOAT_EQ (levels.peak[1], 0.25f);
        // The RMS of a constant is its magnitude, so it equals the peak. Channel 2 does not exist
        // here and reads as 0.
        EXPECT_NEAR (levels.rms (0), 0.25f, 1e-6f);
        EXPECT_EQ (levels.rms (2), 0.0f);

        source.value = 0.0f;
        // Lets blocks that still carry 0.25 pass before the levels are reset; one of them
        // afterwards would spoil the exact zero peak. The sample count then shows that silence was
        // measured, not that nothing ran.
        juce::Thread::sleep (50);
        device->resetLevels();
        juce::Thread::sleep (100);
        EXPECT_EQ (device->getLevels().peak[0], 0.0f);
        EXPECT_GT (device->getLevels().samples, 0);

        // The manager holds a plain pointer to the source, which is destroyed before the manager,
        // so it has to be taken out first.
        manager.removeAudioCallback (&source);
        EXPECT_TRUE (source.stopped);
    }

    TEST (VirtualDevice, LeavesAnOpenDeviceAlone)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        manager.initialise (0, 2, nullptr, true);
        auto* first = VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (manager);
        ASSERT_NE (first, nullptr);

        // The same pointer means that the open device was returned, not replaced by a new one.
        EXPECT_EQ (VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (manager), first);
        int virtualTypes = 0;
        for (auto* type : manager.getAvailableDeviceTypes())
            virtualTypes += type->getTypeName() == VirtualAudioIODeviceType::typeName ? 1 : 0;
        EXPECT_EQ (virtualTypes, 1);

        // Closed, it is opened again rather than added twice.
        manager.closeAudioDevice();
        EXPECT_NE (VirtualAudioIODeviceType::useWhenNoDeviceIsOpen (manager), nullptr);
    }
}
