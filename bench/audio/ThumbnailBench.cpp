// Time to a full waveform thumbnail of a 10-minute stereo 48 kHz WAV, as a multiple of real time,
// beside the time JUCE's WAV reader alone takes to read the same file in the same run.
//
// The thumbnail is the audio player's own: a fresh waveform view per iteration (so its cache holds
// nothing ready-made) is given the file, and the time runs until its summary is complete. The file
// is written once at start-up; the reader pass runs first, so both passes read from the page cache.

#include "AudioThumbnailComp.h"

#include <benchmark/benchmark.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>

namespace
{
    constexpr double fileSeconds = 600.0;
    constexpr double sampleRate = 48000.0;

    juce::File benchFile;
    double readerRealTimeFactor = 0.0;

    juce::File writeTenMinuteWav()
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("glanceway-thumbnail-bench", ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));

        if (writer == nullptr)
            return {};

        // A tone whose loudness wanders, so the summary is not all one value.
        const int block = 48000;
        juce::AudioBuffer<float> buffer (2, block);
        const auto total = (juce::int64) (fileSeconds * sampleRate);

        for (juce::int64 pos = 0; pos < total; pos += block)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto t = (double) (pos + i) / sampleRate;
                const auto level = 0.5 + 0.4 * std::sin (t * 0.3);
                buffer.setSample (0, i, (float) (level * std::sin (t * 2.0 * juce::MathConstants<double>::pi * 440.0)));
                buffer.setSample (1, i, (float) (level * std::sin (t * 2.0 * juce::MathConstants<double>::pi * 660.0)));
            }

            writer->writeFromAudioSampleBuffer (buffer, 0, (int) juce::jmin ((juce::int64) block, total - pos));
        }

        return file;
    }

    void BM_ReaderAlone (benchmark::State& state)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::AudioBuffer<float> buffer (2, 65536);
        double seconds = 0.0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (benchFile));

            if (reader == nullptr)
            {
                state.SkipWithError ("cannot read the bench file");
                return;
            }

            for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += buffer.getNumSamples())
            {
                const auto n = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), reader->lengthInSamples - pos);
                reader->read (&buffer, 0, n, pos, true, true);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            state.SetIterationTime (elapsed);
            seconds += elapsed;
        }

        readerRealTimeFactor = fileSeconds * (double) state.iterations() / seconds;
        state.counters["x_realtime"] = readerRealTimeFactor;
    }

    void BM_ThumbnailFull (benchmark::State& state)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::AudioTransportSource transport;
        double seconds = 0.0;

        for (auto _ : state)
        {
            juce::AudioThumbnailComp view (formats, transport);
            auto& thumbnail = view.getThumbnail();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            view.setFile (benchFile);

            // The summary is computed on the cache's "thumb cache" thread, as in the player.
            while (! thumbnail.isFullyLoaded())
                juce::Thread::sleep (1);

            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            state.SetIterationTime (elapsed);
            seconds += elapsed;

            if (thumbnail.getTotalLength() < fileSeconds - 1.0)
                state.SkipWithError ("thumbnail shorter than the file");
        }

        const auto factor = fileSeconds * (double) state.iterations() / seconds;
        state.counters["x_realtime"] = factor;

        // The in-run baseline: how much slower than the bare reader the full summary is.
        if (readerRealTimeFactor > 0.0)
        {
            state.counters["reader_x_realtime"] = readerRealTimeFactor;
            state.counters["reader_time_ratio"] = readerRealTimeFactor / factor;
        }
    }
}

BENCHMARK (BM_ReaderAlone)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_ThumbnailFull)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The view is a component with a timer, and the thumbnail posts change messages: both want a
    // message manager, though nobody dispatches its queue here.
    juce::MessageManager::getInstance();

    benchFile = writeTenMinuteWav();

    if (benchFile == juce::File())
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    benchFile.deleteFile();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
