// The update dialog opened with release notes of the shapes that a reply may bring (long
// unbroken words and links, up to the reply's 1 MiB), each next to its baseline measured in the
// same run: notes of the same length in ordinary words. One iteration makes the dialog, lays it
// out and paints it, as opening it does. No display is needed.
#include "QKPluginUpdateDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

namespace
{
    juce::String words (int length)
    {
        return juce::String::repeatedString ("release ", length / 8 + 1).substring (0, length);
    }

    juce::String unbrokenWord (int length)
    {
        return juce::String::repeatedString ("x", length);
    }

    juce::String longLink (int length)
    {
        const juce::String start ("https://updates.glanceway.example/download?token=");
        return start + juce::String::repeatedString ("a1B2c3", length / 6 + 1).substring (0, length - start.length());
    }

    void openDialog (benchmark::State& state, const juce::String& notes)
    {
        for (auto _ : state)
        {
            QKPluginUpdateDialog dialog ("1.2.0", "https://updates.glanceway.example/d", notes);
            dialog.resized();
            juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
            juce::Graphics g (image);
            dialog.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (200, 150));
        }

        state.counters["characters"] = notes.length();
    }

    void registerCase (const char* name, juce::String notes)
    {
        benchmark::RegisterBenchmark (name, [notes] (benchmark::State& s) { openDialog (s, notes); })
            ->Unit (benchmark::kMillisecond);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    registerCase ("Words/6000",          words (6000));
    registerCase ("Link/6000",           longLink (6000));
    registerCase ("Words/10000",         words (10000));
    registerCase ("UnbrokenWord/10000",  unbrokenWord (10000));
    registerCase ("Words/50000",         words (50000));
    registerCase ("UnbrokenWord/50000",  unbrokenWord (50000));
    registerCase ("Words/1MiB",          words (1 << 20));
    registerCase ("UnbrokenWord/1MiB",   unbrokenWord (1 << 20));

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
