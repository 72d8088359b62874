// Playback through the shared device manager, measured at its device: the end of a file,
// looping, mute, volume, the transport buttons, and the device manager's life.

#include "AudioTestSupport.h"

#include <iostream>

using namespace audio_test;

namespace
{
    using AudioPlayback = PlayerTest;

    // level.wav and its siblings are 440 Hz sines of amplitude 0.5.
    constexpr float toneAmplitude = 0.5f;

    TEST_F (AudioPlayback, TheDevicePlaysTheFileAtFullVolume)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));

        EXPECT_NEAR (measurePeak(), toneAmplitude, 0.01f);
        // Played, not skipped: the position advanced, by less than 2 s in about half a second. (A
        // system device may start slowly: Wine's, over PulseAudio, moves about 0.66 s in its first
        // second; ThePositionMovesAtTheDevicesPace measures the pace.)
        const auto position = player->getTransport().getCurrentPosition();
        EXPECT_GT (position, 0.15);
        EXPECT_LT (position, 2.0);
        EXPECT_NE (timeText(), "0:00:00:00");
    }

    // Once the device runs, the position moves as the device's clock does, a second per second:
    // the device pulls the transport, nothing else does.
    TEST_F (AudioPlayback, ThePositionMovesAtTheDevicesPace)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("long.wav"), 10.0));
        auto& transport = player->getTransport();
        const auto now = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
        const auto started = now();

        // Past the start-up of a system device (see above).
        runFor (1500);
        const auto from = transport.getCurrentPosition();
        const auto fromTime = now();
        runFor (3000);
        const auto to = transport.getCurrentPosition();
        const auto toTime = now();

        std::cout << "position " << from << " s after " << (fromTime - started) << " s, " << to << " s after "
                  << (toTime - started) << " s on \"" << device->getTypeName() << "\" (" << device->getName()
                  << "): " << (to - from) / (toTime - fromTime) << " s per second" << std::endl;
        EXPECT_GT (from, 0.5);
        EXPECT_NEAR ((to - from) / (toTime - fromTime), 1.0, 0.15);
        EXPECT_TRUE (transport.isPlaying());
    }

    TEST_F (AudioPlayback, ANonLoopingFileStopsAtItsEndAndReturnsToTheStart)
    {
        PreviewSettings::autoPlay = true;
        PreviewSettings::loopPlayback = false;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("short.wav"), 0.3));
        auto& transport = player->getTransport();

        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.1; }));
        ASSERT_TRUE (runUntil ([&] { return ! transport.isPlaying(); }, 3000));
        // Within one timer period or so of stopping, the player has rewound and shows play.
        EXPECT_TRUE (runUntil ([&] { return controls().getPlayButton().isVisible()
                                            && transport.getCurrentPosition() == 0.0
                                            && timeText() == "0:00:00:00"; }, 500));
        EXPECT_FALSE (controls().getStopButton().isVisible());
        EXPECT_FALSE (transport.isPlaying());
    }

    TEST_F (AudioPlayback, ALoopingFilePlaysOnPastItsEnd)
    {
        PreviewSettings::autoPlay = true;
        PreviewSettings::loopPlayback = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("short.wav"), 0.3));
        auto& transport = player->getTransport();

        // Three lengths of the file later it still plays, from somewhere inside the file.
        runFor (900);
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_TRUE (controls().getStopButton().isVisible());
        EXPECT_LT (transport.getCurrentPosition(), 0.31);
        EXPECT_NEAR (measurePeak (0, 200), toneAmplitude, 0.01f);
    }

    TEST_F (AudioPlayback, LoopingSwitchedOnDuringPlaybackKeepsTheFileRunning)
    {
        PreviewSettings::autoPlay = true;
        PreviewSettings::loopPlayback = false;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("short.wav"), 0.3));

        player->setLooping (true);
        runFor (900);

        EXPECT_TRUE (player->getTransport().isPlaying());
        EXPECT_TRUE (controls().getStopButton().isVisible());
    }

    TEST_F (AudioPlayback, MuteSilencesTheDeviceAndIsStored)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        ASSERT_GT (measurePeak(), 0.4f);

        controls().getMuteButton().triggerClick();
        runFor (10);

        EXPECT_TRUE (PreviewSettings::soundMuted);
        EXPECT_FALSE (controls().getMuteButton().isVisible());
        EXPECT_TRUE (controls().getUnmuteButton().isVisible());
        EXPECT_EQ (measurePeak(), 0.0f);
        EXPECT_TRUE (player->getTransport().isPlaying());

        controls().getUnmuteButton().triggerClick();
        runFor (10);

        EXPECT_FALSE (PreviewSettings::soundMuted);
        EXPECT_TRUE (controls().getMuteButton().isVisible());
        EXPECT_NEAR (measurePeak(), toneAmplitude, 0.01f);
    }

    TEST_F (AudioPlayback, VolumeFiftyHalvesTheLevelAtTheDevice)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        const auto full = measurePeak();
        ASSERT_NEAR (full, toneAmplitude, 0.01f);

        // What a drag that ends at 50 delivers.
        controls().getVolumeSlider().setValue (50.0, juce::sendNotificationSync);

        EXPECT_EQ (PreviewSettings::soundVolume, 0.5f);
        EXPECT_EQ (player->getTransport().getGain(), 0.5f);
        const auto half = measurePeak();
        EXPECT_NEAR (half / full, 0.5f, 0.01f);

        // While muted the gain stays 0 whatever the slider says; the volume is still stored.
        controls().getMuteButton().triggerClick();
        runFor (10);
        controls().getVolumeSlider().setValue (80.0, juce::sendNotificationSync);
        EXPECT_EQ (PreviewSettings::soundVolume, 0.8f);
        EXPECT_EQ (player->getTransport().getGain(), 0.0f);
        EXPECT_EQ (measurePeak(), 0.0f);
    }

    TEST_F (AudioPlayback, TheStoredVolumeIsAppliedAtLoad)
    {
        PreviewSettings::autoPlay = true;
        PreviewSettings::soundVolume = 0.25f;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));

        EXPECT_EQ (controls().getVolumeSlider().getValue(), 25.0);
        EXPECT_NEAR (measurePeak(), 0.25f * toneAmplitude, 0.01f);
        // The slider's own notification came back and changed nothing.
        EXPECT_EQ (PreviewSettings::soundVolume, 0.25f);
    }

    TEST_F (AudioPlayback, StopKeepsThePositionAndPlayResumesFromIt)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.3; }));

        controls().getStopButton().triggerClick();
        runFor (10);
        const auto stoppedAt = transport.getCurrentPosition();

        EXPECT_FALSE (transport.isPlaying());
        EXPECT_TRUE (controls().getPlayButton().isVisible());
        EXPECT_FALSE (controls().getStopButton().isVisible());
        EXPECT_GT (stoppedAt, 0.3);
        runFor (200);
        EXPECT_NEAR (transport.getCurrentPosition(), stoppedAt, 0.02);
        EXPECT_EQ (measurePeak (50, 200), 0.0f);

        controls().getPlayButton().triggerClick();
        runFor (10);
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_TRUE (controls().getStopButton().isVisible());
        EXPECT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > stoppedAt + 0.1; }));
    }

    TEST_F (AudioPlayback, FirstFrameWhilePlayingRestartsWithoutStopping)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.5; }));

        controls().getFirstFrameButton().triggerClick();
        runFor (10);

        EXPECT_LT (transport.getCurrentPosition(), 0.2);
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_TRUE (controls().getStopButton().isVisible());
    }

    TEST_F (AudioPlayback, FirstFrameWhileStoppedStaysStopped)
    {
        PreviewSettings::autoPlay = false;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return device->getNumBlocksPulled() > 2; }));
        transport.setPosition (1.5);

        controls().getFirstFrameButton().triggerClick();
        runFor (100);

        EXPECT_EQ (transport.getCurrentPosition(), 0.0);
        EXPECT_FALSE (transport.isPlaying());
    }

    TEST_F (AudioPlayback, ASecondLoadReplacesThePlayingFileAndFollowsAutoplay)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.5; }));

        PreviewSettings::autoPlay = false;
        ASSERT_TRUE (player->loadFile (media ("tone.aiff"), 1.0));

        EXPECT_FALSE (transport.isPlaying());
        EXPECT_EQ (transport.getCurrentPosition(), 0.0);
        EXPECT_EQ (lengthText(), "0:00:01:00");
        EXPECT_NEAR (transport.getLengthInSeconds(), 1.0, 0.01);
        EXPECT_TRUE (controls().getPlayButton().isVisible());
        EXPECT_EQ (measurePeak(), 0.0f);

        PreviewSettings::autoPlay = true;
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_LT (transport.getCurrentPosition(), 0.1);
    }

    TEST_F (AudioPlayback, AHostDurationOfZeroShowsZeroLengthButPlaysTheWholeFile)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("short.wav"), 0.0));
        auto& transport = player->getTransport();

        EXPECT_EQ (lengthText(), "0:00:00:00");
        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.2; }));
        EXPECT_TRUE (runUntil ([&] { return ! transport.isPlaying(); }, 3000));
    }

    TEST_F (AudioPlayback, AClickInTheWaveformSeeksWithoutStartingPlayback)
    {
        PreviewSettings::autoPlay = false;
        makePlayer();
        player->setVisible (true);
        player->addToDesktop (0);
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return device->getNumBlocksPulled() > 2; }));

        // A quarter of the way across the whole-file view is one second in.
        click (*player, { 100.0f, 50.0f });

        EXPECT_NEAR (transport.getCurrentPosition(), 1.0, 0.01);
        EXPECT_FALSE (transport.isPlaying());
        // The cursor and the time label follow at the next tick.
        EXPECT_TRUE (runUntil ([&] { return timeText() == "0:00:01:00"; }, 200));
        EXPECT_NEAR (player->getWaveform().getCursorArea().getCentreX(), 100.0f, 0.5f);
        player->removeFromDesktop();
    }

    // A file with a header and no samples: looping such a file would divide by its length of
    // zero in JUCE's reader source. It loads, plays to its (immediate) end and stops.
    TEST_F (AudioPlayback, AFileWithoutSamplesNeverLoopsEvenWhenLoopingIsOn)
    {
        PreviewSettings::autoPlay = true;
        PreviewSettings::loopPlayback = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("header-only.wav"), 0.0));
        auto& transport = player->getTransport();

        EXPECT_FALSE (transport.isLooping());
        player->setLooping (true);
        EXPECT_FALSE (transport.isLooping());

        // It ends before the first tick ever sees it playing; the bar still comes back to play.
        EXPECT_TRUE (runUntil ([&] { return ! transport.isPlaying() && controls().getPlayButton().isVisible(); }, 2000));
        EXPECT_FALSE (controls().getStopButton().isVisible());
        EXPECT_EQ (transport.getCurrentPosition(), 0.0);
        EXPECT_EQ (player->getWaveform().getCursorArea().getX(), -0.75f);

        // A real file afterwards loops as the setting says.
        ASSERT_TRUE (player->loadFile (media ("short.wav"), 0.3));
        EXPECT_TRUE (transport.isLooping());
    }

    // The player never records: the device manager it makes must not open any input.
    TEST_F (AudioPlayback, TheSharedDeviceIsOpenedWithoutInputs)
    {
        makePlayer();

        EXPECT_TRUE (device->getActiveInputChannels().isZero());
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_TRUE (sharedAudioDeviceManager->getAudioDeviceSetup().inputDeviceName.isEmpty());

        // The same device does open its inputs for a manager that asks for them, so the check
        // above would notice a player that did.
        juce::AudioDeviceManager recording;
        recording.initialise (2, 2, nullptr, true);
        auto* other = useMeteredDevice (recording);
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (other->getActiveInputChannels().countNumberOfSetBits(), 2);
    }

    TEST_F (AudioPlayback, ThePlayersShareOneManagerThatTheLastOneDeletes)
    {
        EXPECT_EQ (sharedAudioDeviceManager, nullptr);

        makePlayer();
        auto* manager = sharedAudioDeviceManager.get();
        ASSERT_NE (manager, nullptr);

        auto second = std::make_unique<juce::AudioPlayerComponent>();
        EXPECT_EQ (sharedAudioDeviceManager.get(), manager);
        EXPECT_EQ (manager->getCurrentAudioDevice(), device);

        // The first player goes; the second still plays through the same device.
        player.reset();
        ASSERT_EQ (sharedAudioDeviceManager.get(), manager);
        PreviewSettings::autoPlay = true;
        ASSERT_TRUE (second->loadFile (media ("level.wav"), 4.0));
        EXPECT_TRUE (runUntil ([&] { return second->getTransport().getCurrentPosition() > 0.2; }));

        second.reset();
        EXPECT_EQ (sharedAudioDeviceManager, nullptr);
    }

    // No sound device at all: the player still loads, draws, seeks and survives play and stop.
    TEST_F (AudioPlayback, WithoutAnyDeviceThePlayerStillWorksSilently)
    {
        PreviewSettings::autoPlay = true;
        makePlayer (false);
        sharedAudioDeviceManager->closeAudioDevice();
        ASSERT_EQ (sharedAudioDeviceManager->getCurrentAudioDevice(), nullptr);

        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));
        auto& thumbnail = player->getWaveform().getThumbnail();
        ASSERT_TRUE (runUntil ([&] { return thumbnail.isFullyLoaded(); }));

        juce::Image image (juce::Image::ARGB, player->getWidth(), player->getHeight(), true);
        {
            juce::Graphics g (image);
            player->paintEntireComponent (g, false);
        }

        // The waveform is drawn in the middle of its area.
        int drawn = 0;
        for (int y = 10; y < 150; ++y)
            drawn += image.getPixelAt (200, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (drawn, 10);

        controls().getStopButton().triggerClick();
        controls().getPlayButton().triggerClick();
        controls().getFirstFrameButton().triggerClick();
        runFor (100);
        EXPECT_EQ (timeText(), "0:00:00:00");
        player->unloadFile();
        runFor (50);
    }

    // How long one operation holds the message thread: the fastest of three tries, so that one
    // slow turn of a busy machine does not count, while a wait that every try makes does.
    double fastestOfThree (const std::function<void()>& prepare, const std::function<void()>& operation)
    {
        double fastest = 1.0e9;

        for (int i = 0; i < 3; ++i)
        {
            prepare();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            operation();
            fastest = juce::jmin (fastest, juce::Time::getMillisecondCounterHiRes() - start);
        }

        return fastest;
    }

    // Stop, a replacing load and unload, each while the file plays, hold the message thread only
    // briefly, and leave the player as they should.
    void expectStopReplaceAndUnloadArePrompt (juce::AudioPlayerComponent& player)
    {
        auto& controls = player.getControls();
        auto& transport = player.getTransport();
        constexpr double promptly = 300.0;  // the wait was 1000 ms or more

        // A click is delivered by the message loop: the time runs until the loop has handled it.
        const auto click = [&] (juce::Button& button, bool playsAfter)
        {
            button.triggerClick();
            ASSERT_TRUE (runUntil ([&] { return transport.isPlaying() == playsAfter; }, 5000));
        };
        const auto play = [&] { if (! transport.isPlaying()) click (controls.getPlayButton(), true); };
        const auto stop = [&] { click (controls.getStopButton(), false); };
        const auto replace = [&] { EXPECT_TRUE (player.loadFile (media ("tone.aiff"), 1.0)); };
        const auto playAFile = [&] { ASSERT_TRUE (player.loadFile (media ("level.wav"), 4.0)); ASSERT_TRUE (transport.isPlaying()); };
        const auto unload = [&] { player.unloadFile(); };

        ASSERT_TRUE (player.loadFile (media ("level.wav"), 4.0));

        EXPECT_LT (fastestOfThree (play, stop), promptly) << "stop";
        EXPECT_FALSE (transport.isPlaying());
        EXPECT_TRUE (controls.getPlayButton().isVisible());
        EXPECT_FALSE (controls.getStopButton().isVisible());

        EXPECT_LT (fastestOfThree (play, replace), promptly) << "replace";
        EXPECT_TRUE (transport.isPlaying()) << "the new file plays, autoplay being on";
        EXPECT_EQ (controls.getLengthLabel().getText(), "0:00:01:00");

        EXPECT_LT (fastestOfThree (playAFile, unload), promptly) << "unload";
        EXPECT_FALSE (transport.isPlaying());
        EXPECT_FALSE (player.hasFileLoaded());
    }

    // Without a device no block is ever pulled; JUCE's transport used to wait a second for one on
    // every stop, holding the interface.
    TEST_F (AudioPlayback, WithoutADeviceStopReplaceAndUnloadReturnAtOnce)
    {
        PreviewSettings::autoPlay = true;
        makePlayer (false);
        sharedAudioDeviceManager->closeAudioDevice();
        ASSERT_EQ (sharedAudioDeviceManager->getCurrentAudioDevice(), nullptr);

        expectStopReplaceAndUnloadArePrompt (*player);
    }

    // With the device running, each of them waits for the device's next block at most.
    TEST_F (AudioPlayback, WithARunningDeviceStopReplaceAndUnloadReturnPromptly)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (runUntil ([&] { return device->getNumBlocksPulled() > 2; }));

        expectStopReplaceAndUnloadArePrompt (*player);
        EXPECT_TRUE (device->isPlaying());
    }

    // A device that goes away during playback: the stop that follows keeps the place reached, and
    // playback resumes from it once a device plays again.
    TEST_F (AudioPlayback, AStopAfterTheDeviceWentKeepsThePosition)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        auto& transport = player->getTransport();
        ASSERT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > 0.5; }));

        sharedAudioDeviceManager->closeAudioDevice();
        const auto reached = transport.getCurrentPosition();
        ASSERT_TRUE (transport.isPlaying());

        controls().getStopButton().triggerClick();
        ASSERT_TRUE (runUntil ([&] { return ! transport.isPlaying(); }));
        EXPECT_TRUE (controls().getPlayButton().isVisible());
        EXPECT_NEAR (transport.getCurrentPosition(), reached, 0.001);

        device = useMeteredDevice (*sharedAudioDeviceManager);
        ASSERT_NE (device, nullptr);
        controls().getPlayButton().triggerClick();
        ASSERT_TRUE (runUntil ([&] { return transport.isPlaying(); }));
        EXPECT_GE (transport.getCurrentPosition(), reached - 0.001) << "resumed, not restarted";
        EXPECT_TRUE (runUntil ([&] { return transport.getCurrentPosition() > reached + 0.1; }));
        EXPECT_GT (measurePeak(), 0.4f * toneAmplitude);
    }
}
