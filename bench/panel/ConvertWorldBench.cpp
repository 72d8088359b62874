// Converting a rendered 3840x2160 8-bit world into JUCE's premultiplied ARGB image, next to a
// memcpy of the same bytes between buffers of the same layout (ConvertWorld_MemcpyBaseline), in the
// same run:
//   - into an image that exists (Opaque, Translucent, and Row/<converter> for each row converter
//     this machine runs);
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

    void ConvertWorld_Row (benchmark::State& state, AEWorldPixels::RowConverter convertRow)
    {
        const auto world = makeWorld (true);
        juce::Image image (juce::Image::ARGB, worldWidth, worldHeight, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (auto _ : state)
        {
            for (int y = 0; y < worldHeight; ++y)
                convertRow (world.data() + (size_t) y * worldRowBytes, pixels.getLinePointer (y), worldWidth);
            benchmark::ClobberMemory();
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
        using Clock = std::chrono::steady_clock;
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

    // One figure per row converter the machine runs, fastest first.
    const bool convertersRegistered = []
    {
        for (const auto& converter : AEWorldPixels::availableConverters())
            benchmark::RegisterBenchmark ((std::string ("ConvertWorld_Row/") + converter.name).c_str(),
                                          ConvertWorld_Row, converter.convertRow)
                ->Unit (benchmark::kMillisecond);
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
