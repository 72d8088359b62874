// The module's Linux glue: on a turn of the stand-in message loop it gives the players' shared
// device manager the virtual device when no real one opened. Linked here as it is in the module.

#include "AudioTestSupport.h"

#include <win32/windows.h>

using namespace audio_test;

namespace
{
    /** A device type that plays the part of a real sound card. */
    struct StandInCardType : juce::AudioIODeviceType
    {
        StandInCardType() : juce::AudioIODeviceType ("Stand-in Card") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override              { return { "Card" }; }
        int getDefaultDeviceIndex (bool) const override                     { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override    { return 0; }
        bool hasSeparateInputsAndOutputs() const override                   { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            return new VirtualAudioIODevice ("Card", "Stand-in Card");
        }
    };

    using VirtualAudioGlue = GuiTest;

    TEST_F (VirtualAudioGlue, AManagerWithoutADeviceGetsTheVirtualOneOnTheNextLoopTurn)
    {
        auto player = std::make_unique<juce::AudioPlayerComponent>();
        ASSERT_NE (sharedAudioDeviceManager, nullptr);

        if (sharedAudioDeviceManager->getCurrentAudioDevice() != nullptr)
            GTEST_SKIP() << "this machine has a sound device of its own";

        Win32StandIn_RunLoopOnce (0);

        auto* device = dynamic_cast<VirtualAudioIODevice*> (sharedAudioDeviceManager->getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->getActiveInputChannels().isZero());

        // The player made before the device existed plays through it.
        PreviewSettings::autoPlay = true;
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        EXPECT_TRUE (runUntil ([&] { return player->getTransport().getCurrentPosition() > 0.2; }));

        // The next player's fresh manager is served again.
        player.reset();
        ASSERT_EQ (sharedAudioDeviceManager, nullptr);
        Win32StandIn_RunLoopOnce (0);
        player = std::make_unique<juce::AudioPlayerComponent>();
        Win32StandIn_RunLoopOnce (0);
        EXPECT_NE (dynamic_cast<VirtualAudioIODevice*> (sharedAudioDeviceManager->getCurrentAudioDevice()), nullptr);
    }

    TEST_F (VirtualAudioGlue, AnOpenDeviceIsLeftAlone)
    {
        auto player = std::make_unique<juce::AudioPlayerComponent>();
        auto* manager = sharedAudioDeviceManager.get();
        ASSERT_NE (manager, nullptr);

        manager->addAudioDeviceType (std::make_unique<StandInCardType>());
        manager->setCurrentAudioDeviceType ("Stand-in Card", true);
        auto* card = manager->getCurrentAudioDevice();
        ASSERT_NE (card, nullptr);

        Win32StandIn_RunLoopOnce (0);

        EXPECT_EQ (manager->getCurrentAudioDevice(), card);
        EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Stand-in Card");
    }
}
