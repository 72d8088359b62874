// Converting a rendered 3840x2160 8-bit world into JUCE's premultiplied ARGB image, next to a
// memcpy of the same bytes between buffers of the same layout (ConvertWorld_MemcpyBaseline), in the
// same run:
//   - into an image that exists (Opaque, Translucent, and Row/<converter> for each row converter
//     this machine runs; the narrower ones run first, before anything in the process has used
//     256-bit registers);
//   - RowAfterAVX2/<converter>: each narrower converter right after the AVX2 row converter ran
//     over the same world, with its figure alone beside it (alone_ms) and the ratio of the two:
//     a vector converter that leaves the upper register state dirty slows every SSE instruction
//     that runs after it, here and in the rest of the host's process;
//   - end to end as a render does it, a new frame image and the conversion, while the panel still
//     holds the frame before (EndToEnd_*);
//   - ConvertWorld_EndToEndOverMemcpy_*: the end-to-end conversion and the memcpy taken in turn
//     within one benchmark; its counters are both times per iteration and their ratio.
#include "AERenderFrame.h"
#include "AEWorldPixels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int worldWidth = 3840, worldHeight = 2160;
    constexpr size_t worldRowBytes = (size_t) worldWidth * 4 + 64;   // padded rows, as hosts make them

    std::vector<juce::uint8> makeWorld (bool translucent)
    {
        std::vector<juce::uint8> world (worldRowBytes * worldHeight, 0xCD);
        std::mt19937 random (11);

        for (int y = 0; y < worldHeight; ++y)
        {
            auto* p = world.data() + (size_t) y * worldRowBytes;
            for (int x = 0; x < worldWidth; ++x, p += 4)
            {
                const auto r = random();
                p[0] = translucent ? (juce::uint8) r : 0xFF;
                p[1] = (juce::uint8) (r >> 8);
                p[2] = (juce::uint8) (r >> 16);
                p[3] = (juce::uint8) (r >> 24);
            }
        }
        return world;
    }

    // The baseline: the same bytes, row by row, between buffers of the same layout.
    void copyRows (const std::vector<juce::uint8>& world, const juce::Image::BitmapData& pixels)
    {
        for (int y = 0; y < worldHeight; ++y)
            std::memcpy (pixels.getLinePointer (y), world.data() + (size_t) y * worldRowBytes, (size_t) worldWidth * 4);
    }

    void ConvertWorld_MemcpyBaseline (benchmark::State& state)
    {
        const auto world = makeWorld (false);
        juce::Image image (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (auto _ : state)
        {
            copyRows (world, pixels);
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * worldWidth * worldHeight * 4);
    }

    void ConvertWorld (benchmark::State& state, bool translucent)
    {
        const auto world = makeWorld (translucent);
        juce::Image image (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (auto _ : state)
        {
            convertWorldPixels (world.data(), worldWidth, worldHeight, worldRowBytes, pixels);
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * worldWidth * worldHeight * 4);
    }

    void ConvertWorld_Opaque (benchmark::State& state)      { ConvertWorld (state, false); }
    void ConvertWorld_Translucent (benchmark::State& state) { ConvertWorld (state, true); }

    using Clock = std::chrono::steady_clock;

    void convertRows (AEWorldPixels::RowConverter convertRow, const std::vector<juce::uint8>& world,
                      const juce::Image::BitmapData& pixels)
    {
        for (int y = 0; y < worldHeight; ++y)
            convertRow (world.data() + (size_t) y * worldRowBytes, pixels.getLinePointer (y), worldWidth);
        benchmark::ClobberMemory();
    }

    double millisecondsPerIteration (Clock::duration total, const benchmark::State& state)
    {
        const auto iterations = std::max<benchmark::IterationCount> (1, state.iterations());
        return std::chrono::duration<double, std::milli> (total).count() / (double) iterations;
    }

    // Each converter's figure alone, by name, for the runs after the AVX2 converter.
    std::map<std::string, double>& aloneFigures()
    {
        static std::map<std::string, double> figures;
        return figures;
    }

    void ConvertWorld_Row (benchmark::State& state, AEWorldPixels::Converter converter)
    {
        const auto world = makeWorld (true);
        juce::Image image (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        Clock::duration total {};

        for (auto _ : state)
        {
            const auto start = Clock::now();
            convertRows (converter.convertRow, world, pixels);
            total += Clock::now() - start;
        }

        aloneFigures()[converter.name] = millisecondsPerIteration (total, state);
        state.SetBytesProcessed ((int64_t) state.iterations() * worldWidth * worldHeight * 4);
    }

    // One frame through the AVX2 converter (not timed), then the same world through the narrower
    // one (timed), in turn.
    void ConvertWorld_RowAfterAVX2 (benchmark::State& state, AEWorldPixels::Converter avx2, AEWorldPixels::Converter converter)
    {
        const auto world = makeWorld (true);
        juce::Image image (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        Clock::duration total {};

        for (auto _ : state)
        {
            convertRows (avx2.convertRow, world, pixels);
            const auto start = Clock::now();
            convertRows (converter.convertRow, world, pixels);
            const auto elapsed = Clock::now() - start;
            total += elapsed;
            state.SetIterationTime (std::chrono::duration<double> (elapsed).count());
        }

        const auto after = millisecondsPerIteration (total, state);
        state.counters["after_avx2_ms"] = after;

        if (const auto alone = aloneFigures().find (converter.name); alone != aloneFigures().end())
        {
            state.counters["alone_ms"] = alone->second;
            state.counters["ratio"] = after / std::max (alone->second, 1e-9);
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * worldWidth * worldHeight * 4);
    }

    // What a render pays once the host has rendered: a new frame image and the conversion. The
    // panel holds the frame it shows until the new one replaces it.
    void ConvertWorld_EndToEnd (benchmark::State& state, bool translucent)
    {
        const auto world = makeWorld (translucent);
        juce::Image shown;

        for (auto _ : state)
        {
            shown = makeImageFromWorld (world.data(), worldWidth, worldHeight, worldRowBytes);
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * worldWidth * worldHeight * 4);
    }

    void ConvertWorld_EndToEnd_Opaque (benchmark::State& state)      { ConvertWorld_EndToEnd (state, false); }
    void ConvertWorld_EndToEnd_Translucent (benchmark::State& state) { ConvertWorld_EndToEnd (state, true); }

    void ConvertWorld_EndToEndOverMemcpy (benchmark::State& state, bool translucent)
    {
        const auto world = makeWorld (translucent);
        juce::Image target (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
        juce::Image shown;
        Clock::duration copying {}, converting {};

        for (auto _ : state)
        {
            const auto start = Clock::now();
            copyRows (world, pixels);
            benchmark::ClobberMemory();
            const auto copied = Clock::now();
            shown = makeImageFromWorld (world.data(), worldWidth, worldHeight, worldRowBytes);
            benchmark::ClobberMemory();
            converting += Clock::now() - copied;
            copying += copied - start;
        }

        const auto milliseconds = [&] (Clock::duration total)
        {
            const auto iterations = std::max<benchmark::IterationCount> (1, state.iterations());
            return std::chrono::duration<double, std::milli> (total).count() / (double) iterations;
        };

        state.counters["memcpy_ms"] = milliseconds (copying);
        state.counters["end_to_end_ms"] = milliseconds (converting);
        state.counters["ratio"] = milliseconds (converting) / std::max (milliseconds (copying), 1e-9);
    }

    void ConvertWorld_EndToEndOverMemcpy_Opaque (benchmark::State& state)      { ConvertWorld_EndToEndOverMemcpy (state, false); }
    void ConvertWorld_EndToEndOverMemcpy_Translucent (benchmark::State& state) { ConvertWorld_EndToEndOverMemcpy (state, true); }

    // One figure per row converter the machine runs: the narrower ones first, then AVX2, then the
    // narrower ones again right after AVX2. (Benchmarks run in the order they are registered, and
    // these are registered before the ones below.)
    const bool convertersRegistered = []
    {
        const auto& converters = AEWorldPixels::availableConverters();
        const auto found = std::find_if (converters.begin(), converters.end(),
                                         [] (const AEWorldPixels::Converter& c) { return std::strcmp (c.name, "AVX2") == 0; });
        const AEWorldPixels::Converter* avx2 = found != converters.end() ? &*found : nullptr;
        const auto registerRow = [] (const AEWorldPixels::Converter& converter)
        {
            benchmark::RegisterBenchmark ((std::string ("ConvertWorld_Row/") + converter.name).c_str(),
                                          ConvertWorld_Row, converter)
                ->Unit (benchmark::kMillisecond);
        };

        for (const auto& converter : converters)
            if (&converter != avx2)
                registerRow (converter);

        if (avx2 != nullptr)
        {
            registerRow (*avx2);

            for (const auto& converter : converters)
                if (&converter != avx2)
                    benchmark::RegisterBenchmark ((std::string ("ConvertWorld_RowAfterAVX2/") + converter.name).c_str(),
                                                  ConvertWorld_RowAfterAVX2, *avx2, converter)
                        ->UseManualTime()
                        ->Unit (benchmark::kMillisecond);
        }

        return true;
    }();
}

BENCHMARK (ConvertWorld_MemcpyBaseline)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_Opaque)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_Translucent)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_EndToEnd_Opaque)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_EndToEnd_Translucent)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_EndToEndOverMemcpy_Opaque)->Unit (benchmark::kMillisecond);
BENCHMARK (ConvertWorld_EndToEndOverMemcpy_Translucent)->Unit (benchmark::kMillisecond);
