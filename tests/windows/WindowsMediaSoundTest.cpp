// The sound player's formats on Windows: JUCE's basic formats followed by Windows Media, through
// which MP3 and WMA files are read (by Wine's Windows Media components, over GStreamer), drawn
// and played through the system's output device.

#include "AudioTestSupport.h"

#include <iostream>

using namespace audio_test;

namespace
{
    using WindowsMediaFormats = PlayerTest;

    TEST_F (WindowsMediaFormats, ThePlayerTriesTheBasicFormatsThenWindowsMedia)
    {
        makePlayer (false);
        auto& formats = player->getFormatManager();

        // JUCE names its own readers "WAV file", "AIFF file" and so on.
        const juce::StringArray expected { "WAV", "AIFF", "FLAC", "Ogg-Vorbis", "Windows Media" };
        juce::StringArray names;

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            names.add (formats.getKnownFormat (i)->getFormatName().upToLastOccurrenceOf (" file", false, false));

        std::cout << "formats: " << names.joinIntoString (", ") << std::endl;
        EXPECT_EQ (names, expected);
        ASSERT_NE (formats.getDefaultFormat(), nullptr);
        EXPECT_EQ (formats.getDefaultFormat()->getFormatName(), "WAV file");

        // The compressed formats are claimed by Windows Media, the basic ones keep theirs.
        for (const auto* extension : { ".mp3", ".wma" })
        {
            auto* format = formats.findFormatForFileExtension (extension);
            ASSERT_NE (format, nullptr) << extension;
            EXPECT_EQ (format->getFormatName(), "Windows Media") << extension;
        }

        ASSERT_NE (formats.findFormatForFileExtension (".wav"), nullptr);
        EXPECT_EQ (formats.findFormatForFileExtension (".wav")->getFormatName(), "WAV file");
    }

    // tone.mp3 and tone.wma: ffmpeg's 1 s, 440 Hz sine of amplitude 0.5, 2 channels at 48 kHz.
    class CompressedSound : public PlayerTest, public testing::WithParamInterface<const char*> {};

    TEST_P (CompressedSound, IsReadAsTheToneItHolds)
    {
        makePlayer (false);
        const auto file = media (GetParam());
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        std::unique_ptr<juce::AudioFormatReader> reader (player->getFormatManager().createReaderFor (file));
        ASSERT_NE (reader, nullptr) << "no format read " << GetParam();

        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;
        std::cout << GetParam() << ": " << reader->getFormatName() << ", " << reader->numChannels << " channels, "
                  << reader->sampleRate << " Hz, " << reader->lengthInSamples << " samples (" << seconds << " s)"
                  << std::endl;
        EXPECT_EQ (reader->getFormatName(), "Windows Media");
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        // Encoders pad a frame or two at the ends.
        EXPECT_NEAR (seconds, 1.0, 0.06);

        // The middle of the file is the tone: its peak, and its RMS (amplitude / sqrt 2). Read from
        // the start, as playback reads it: a decoder that has just been moved elsewhere in the
        // file starts with a stretch of noise.
        juce::AudioBuffer<float> samples (2, 28800);
        ASSERT_TRUE (reader->read (&samples, 0, samples.getNumSamples(), 0, true, true));

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (samples.getMagnitude (ch, 19200, 9600), 0.5f, 0.05f) << "channel " << ch;
            EXPECT_NEAR (samples.getRMSLevel (ch, 19200, 9600), 0.3536f, 0.02f) << "channel " << ch;
        }
    }

    TEST_P (CompressedSound, LoadsDrawsItsWaveformAndPlays)
    {
        PreviewSettings::autoPlay = true;
        makePlayer();
        ASSERT_TRUE (player->loadFile (media (GetParam()), 1.0));

        EXPECT_TRUE (player->hasFileLoaded());
        EXPECT_FALSE (player->getErrorLabel().isVisible());
        EXPECT_TRUE (controls().isEnabled());
        EXPECT_EQ (lengthText(), "0:00:01:00");

        // The waveform: read in the background, then drawn across the middle of its area.
        auto& thumbnail = player->getWaveform().getThumbnail();
        ASSERT_TRUE (runUntil ([&] { return thumbnail.isFullyLoaded(); }));
        EXPECT_NEAR (thumbnail.getTotalLength(), 1.0, 0.06);
        EXPECT_EQ (thumbnail.getNumChannels(), 2);

        juce::Image image (juce::Image::ARGB, player->getWidth(), player->getHeight(), true);
        {
            juce::Graphics g (image);
            player->getWaveform().paintEntireComponent (g, false);
        }

        int drawn = 0;
        for (int y = 10; y < 150; ++y)
            drawn += image.getPixelAt (200, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (drawn, 10);

        // Playing: the device receives the tone and the position moves.
        const auto peak = measurePeak (100, 300);
        const auto position = player->getTransport().getCurrentPosition();
        std::cout << GetParam() << ": peak " << peak << " at the device, position " << position << " s" << std::endl;
        EXPECT_NEAR (peak, 0.5f, 0.05f);
        EXPECT_GT (position, 0.2);
        EXPECT_NE (timeText(), "0:00:00:00");
        EXPECT_TRUE (runUntil ([&] { return ! player->getTransport().isPlaying(); }, 3000)) << "plays to its end";
    }

    INSTANTIATE_TEST_SUITE_P (WindowsMedia, CompressedSound, testing::Values ("tone.mp3", "tone.wma"),
                              [] (const auto& info) { return juce::String (info.param).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });
}
