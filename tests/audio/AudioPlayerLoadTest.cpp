// Loading files into the audio player: which files open, and what the player shows either way.

#include "AudioTestSupport.h"

using namespace audio_test;

namespace
{
    // "tone.wav" -> "tonewav": gtest names allow letters and digits only.
    std::string testName (const char* file)
    {
        // The suffix may not be empty, so the empty path gets a word of its own. Otherwise
        // whatever is not a lower-case letter or digit is dropped: "header-only.wav" becomes
        // "headeronlywav". Names within one suite must stay distinct after this, or gtest rejects
        // the duplicates.
        const juce::String name (file);
        return name.isEmpty() ? "emptypath"
                              : name.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString();
    }
    // One file that must open, paired with the length of sound it really holds.
    struct Readable
    {
        const char* file;
        // Compared with the thumbnail's length, not with the duration handed to loadFile; 0 stands
        // for a file with a header but no samples.
        double seconds;

        // gtest finds this friend by argument-dependent lookup and prints the file name for a
        // failing case. Without it the struct would be shown as raw bytes, pointer included.
        friend void PrintTo (const Readable& r, std::ostream* os)  { *os << r.file; }
    };

    class ReadableFile : public PlayerTest, public testing::WithParamInterface<Readable> {};

    TEST_P (ReadableFile, OpensEnablesTheBarAndShowsTheHostDuration)
    {
        makePlayer (false);
        player->unloadFile();   // as the content component's first clear does

        // 12.5 s matches no parameter's own length, so the checks below can tell which of the two
        // numbers reached the label and which the waveform. The half second appears as 15 in the
        // label's last field, which therefore counts 30 to the second.
        EXPECT_TRUE (player->loadFile (media (GetParam().file), 12.5));

        EXPECT_TRUE (player->hasFileLoaded());
        EXPECT_FALSE (player->getErrorLabel().isVisible());
        EXPECT_TRUE (controls().isEnabled());
        EXPECT_TRUE (player->getWaveform().isEnabled());
        // The length label shows the host's duration, the waveform the file's own length.
        EXPECT_EQ (lengthText(), "0:00:12:15");
        EXPECT_EQ (timeText(), "0:00:00:00");
        EXPECT_NEAR (player->getWaveform().getThumbnail().getTotalLength(), GetParam().seconds, 0.01);
        // An exact comparison works because the two sides should be the same number. For
        // header-only.wav both are 0 and the visible range is empty, yet the load still counts as
        // a success.
        EXPECT_EQ (player->getWaveform().getVisibleRange().getEnd(),
                   player->getWaveform().getThumbnail().getTotalLength());
    }

    INSTANTIATE_TEST_SUITE_P (AudioPlayer, ReadableFile,
                              testing::Values (Readable { "tone.wav", 1.0 }, Readable { "tone.aiff", 1.0 },
                                               Readable { "tone.flac", 1.0 }, Readable { "tone.ogg", 1.0 },
                                               Readable { "header-only.wav", 0.0 }),
                              [] (const auto& info) { return testName (info.param.file); });

    class UnreadableFile : public PlayerTest, public testing::WithParamInterface<const char*> {};

    // Something that exists but that no format can read (a folder too, though a format claims its
    // name): the waveform is emptied, both labels reset.
    TEST_P (UnreadableFile, ShowsUnsupportedFormatAndEmptiesTheWaveform)
    {
        makePlayer (false);
        // A good file goes first, so that there is a waveform, a length and an enabled bar to
        // lose. ASSERT stops the test here, since the checks for emptiness would prove nothing
        // without it.
        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));

        // The host's 3 s must be ignored on failure: a label that took it would read 0:00:03:00
        // instead of zero.
        EXPECT_FALSE (player->loadFile (media (GetParam()), 3.0));

        EXPECT_FALSE (player->hasFileLoaded());
        EXPECT_TRUE (player->getErrorLabel().isVisible());
        EXPECT_EQ (player->getErrorLabel().getText(), "Unsupported format");
        EXPECT_FALSE (controls().isEnabled());
        EXPECT_FALSE (player->getWaveform().isEnabled());
        EXPECT_EQ (lengthText(), "0:00:00:00");
        EXPECT_EQ (timeText(), "0:00:00:00");
        EXPECT_EQ (player->getWaveform().getThumbnail().getTotalLength(), 0.0);
        EXPECT_FALSE (player->getTransport().isPlaying());
    }

    INSTANTIATE_TEST_SUITE_P (AudioPlayer, UnreadableFile,
                              testing::Values ("garbage.wav", "empty.wav", "tone.txt", "folder.wav"),
                              [] (const auto& info) { return testName (info.param); });

    class AbsentFile : public PlayerTest, public testing::WithParamInterface<const char*> {};

    // A path with nothing at it: refused, and the last waveform and length stay.
    TEST_P (AbsentFile, ShowsUnsupportedFormatButKeepsTheWaveformAndLength)
    {
        makePlayer (false);
        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));
        // Kept for comparison after the refused load, which must leave the view exactly where it
        // was.
        const auto rangeBefore = player->getWaveform().getVisibleRange();

        // The empty parameter becomes a default-constructed File, which has no path at all,
        // instead of a name looked up by media().
        const auto path = juce::String (GetParam()).isEmpty() ? juce::File() : media (GetParam());
        // The durations differ on purpose: the label must still show the first load's 1 s as
        // 0:00:01:00, not this call's 3 s.
        EXPECT_FALSE (player->loadFile (path, 3.0));

        EXPECT_FALSE (player->hasFileLoaded());
        EXPECT_EQ (player->getErrorLabel().getText(), "Unsupported format");
        EXPECT_TRUE (player->getErrorLabel().isVisible());
        EXPECT_FALSE (controls().isEnabled());
        EXPECT_EQ (lengthText(), "0:00:01:00");
        EXPECT_EQ (player->getWaveform().getVisibleRange(), rangeBefore);
        EXPECT_NEAR (player->getWaveform().getThumbnail().getTotalLength(), 1.0, 0.01);
    }

    INSTANTIATE_TEST_SUITE_P (AudioPlayer, AbsentFile, testing::Values ("no-such-file.wav", ""),
                              [] (const auto& info) { return testName (info.param); });

    using AudioPlayer = PlayerTest;

    TEST_F (AudioPlayer, ASuccessfulLoadAfterAFailureHidesTheError)
    {
        makePlayer (false);
        // Brings up the error state that the next load has to clear; a different, readable file
        // follows on the same player.
        ASSERT_FALSE (player->loadFile (media ("garbage.wav"), 1.0));

        EXPECT_TRUE (player->loadFile (media ("tone.aiff"), 1.0));
        EXPECT_FALSE (player->getErrorLabel().isVisible());
        EXPECT_TRUE (controls().isEnabled());
    }

    TEST_F (AudioPlayer, WithAutoplayOffALoadShowsThePlayButtonAtZero)
    {
        // The setting is static and so shared by the tests in this process. Each test that depends
        // on it sets it before the load rather than trusting what an earlier one left.
        PreviewSettings::autoPlay = false;
        makePlayer (false);

        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));

        EXPECT_FALSE (player->getTransport().isPlaying());
        // A new player starts with the stop button on show, so this pair of checks proves that the
        // load itself swapped the buttons.
        EXPECT_TRUE (controls().getPlayButton().isVisible());
        EXPECT_FALSE (controls().getStopButton().isVisible());
        EXPECT_EQ (timeText(), "0:00:00:00");
    }

    TEST_F (AudioPlayer, WithAutoplayOnALoadStartsPlaying)
    {
        PreviewSettings::autoPlay = true;
        makePlayer (false);

        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));

        // Checked straight after loadFile with no turn of the message loop between, so playback
        // has to be started within the call and not by a later timer tick.
        EXPECT_TRUE (player->getTransport().isPlaying());
        EXPECT_TRUE (controls().getStopButton().isVisible());
        EXPECT_FALSE (controls().getPlayButton().isVisible());
    }

    TEST_F (AudioPlayer, UnloadStopsAndDisablesButKeepsTheWaveform)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        // Four seconds leave ample room to unload in the middle of playback, before the file could
        // end by itself.
        ASSERT_TRUE (player->loadFile (media ("level.wav"), 4.0));
        // Waits until the position has really left 0. Otherwise the return of the time label to
        // 0:00:00:00 at the end would be true from the start.
        ASSERT_TRUE (runUntil ([&] { return player->getTransport().getCurrentPosition() > 0.1; }));

        player->unloadFile();

        EXPECT_FALSE (player->hasFileLoaded());
        EXPECT_FALSE (player->getTransport().isPlaying());
        EXPECT_FALSE (controls().isEnabled());
        EXPECT_FALSE (player->getWaveform().isEnabled());
        EXPECT_NEAR (player->getWaveform().getThumbnail().getTotalLength(), 4.0, 0.01);

        // The timer goes on and sees playback stop with no file attached any more: the player
        // shows play and position 0 without asking a missing stream whether it finished.
        EXPECT_TRUE (runUntil ([&] { return controls().getPlayButton().isVisible(); }, 500));
        EXPECT_FALSE (controls().getStopButton().isVisible());
        // The label is polled like the button, because it changes on a later timer tick and not
        // inside unloadFile.
        EXPECT_TRUE (runUntil ([&] { return timeText() == "0:00:00:00"; }, 500));
    }

    TEST_F (AudioPlayer, SetLoopingFollowsTheLoadedFileAndIgnoresNone)
    {
        makePlayer (false);
        player->setLooping (true);  // nothing loaded: nothing to do, nothing to crash

        // Set after the player exists and before the load, so the load has to pick it up.
        PreviewSettings::loopPlayback = false;
        ASSERT_TRUE (player->loadFile (media ("tone.wav"), 1.0));
        // The reference is used again after the second load, so the player has to keep one
        // transport for its whole life and change only the source behind it.
        auto& transport = player->getTransport();
        // The transport reports its source's looping flag.
        EXPECT_FALSE (transport.isLooping());

        player->setLooping (true);
        EXPECT_TRUE (transport.isLooping());

        PreviewSettings::loopPlayback = true;
        // This load puts another source behind the transport, and the looping flag has to be on
        // that one too.
        ASSERT_TRUE (player->loadFile (media ("tone.aiff"), 1.0));
        EXPECT_TRUE (transport.isLooping());
    }

    // A player made before any file: the state the content component then clears.
    TEST_F (AudioPlayer, NewPlayerShowsStopAndTheMuteStateAndZeroTimes)
    {
        // Must come before makePlayer, because no later call here would pass the mute state on.
        // Muted means that the button on offer is the one that unmutes, and that the transport's
        // gain is 0.
        PreviewSettings::soundMuted = true;
        makePlayer (false);

        EXPECT_TRUE (controls().getStopButton().isVisible());
        EXPECT_FALSE (controls().getPlayButton().isVisible());
        EXPECT_TRUE (controls().getUnmuteButton().isVisible());
        EXPECT_FALSE (controls().getMuteButton().isVisible());
        EXPECT_EQ (controls().getName(), "controls component");
        EXPECT_FALSE (player->getErrorLabel().isVisible());
        EXPECT_EQ (timeText(), "0:00:00:00");
        EXPECT_EQ (lengthText(), "0:00:00:00");
        EXPECT_EQ (player->getTransport().getGain(), 0.0f);
    }

    TEST_F (AudioPlayer, LaysOutTheWaveformAboveTheBar)
    {
        makePlayer (false);
        // The bar takes the bottom 28 pixels, from 300 - 28 = 272 down. The waveform ends at 271,
        // which leaves one free row between them. The error label lies over the whole waveform.
        player->setSize (500, 300);

        EXPECT_EQ (controls().getBounds(), juce::Rectangle<int> (0, 272, 500, 28));
        EXPECT_EQ (player->getWaveform().getBounds(), juce::Rectangle<int> (0, 0, 500, 271));
        EXPECT_EQ (player->getErrorLabel().getBounds(), player->getWaveform().getBounds());
    }
}
