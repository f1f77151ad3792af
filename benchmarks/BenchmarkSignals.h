#pragma once

#include "ProcessorHelpers.h"
#include "StereoChainParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

namespace bench
{
    // The rate every benchmark runs at, and how many stretches of noise the host-path rows take
    // turns through (so that levels and peaks change from block to block, as in real audio).
    constexpr double sampleRate = 48000.0;
    constexpr int changingBlocks = 64;

    // The peer of the host-path rows: the balance LV2 of Debian's x42-plugins, where Debian puts it.
    inline const char* const peerBundle = "/usr/lib/lv2/balance.lv2";
    inline const char* const peerUri = "http://gareus.org/oss/lv2/balance";

    inline juce::AudioBuffer<float> noise (int numSamples, int seed = 1)
    {
        return testing_helpers::noise (2, numSamples, (unsigned) seed);
    }

    inline StereoChainParams everyStageOn()
    {
        StereoChainParams p;
        p.dc = true;
        p.bassMono = true;
        p.width = 1.5f;
        p.pan = 0.3f;
        return p;
    }

    // Settings for the n-th block of a configuration; with every stage on the gain keeps moving.
    inline StereoChainParams settingsFor (bool allOn, long block)
    {
        auto p = allOn ? everyStageOn() : StereoChainParams {};
        if (allOn)
            p.gainDb = (block & 1) != 0 ? 6.0f : -6.0f;
        return p;
    }

    // One block of n samples per iteration, each starting from the same input so the work per
    // iteration stays the same; process is given the block and its index. With distinctBlocks
    // above one, the blocks take turns through that many different stretches of noise, so that
    // levels and peaks change from block to block as they do in real audio.
    template <typename Process>
    void repeatBlocksOf (benchmark::State& state, int n, Process&& process, int distinctBlocks = 1)
    {
        const auto source = noise (n * distinctBlocks);
        juce::AudioBuffer<float> work (2, n);
        juce::ScopedNoDenormals noDenormals;
        long block = 0;
        for (auto _ : state)
        {
            const int start = (int) (block % distinctBlocks) * n;
            work.copyFrom (0, 0, source, 0, start, n);
            work.copyFrom (1, 0, source, 1, start, n);
            process (work, block++);
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * n);
    }

    // The same with blocks as long as the benchmark's argument.
    template <typename Process>
    void repeatBlock (benchmark::State& state, Process&& process, int distinctBlocks = 1)
    {
        repeatBlocksOf (state, (int) state.range (0), process, distinctBlocks);
    }

    // A processor prepared for the block size and timed on repeated blocks.
    inline void processBlocks (benchmark::State& state, juce::AudioProcessor& processor, int distinctBlocks = 1)
    {
        processor.prepareToPlay (sampleRate, (int) state.range (0));
        juce::MidiBuffer midi;
        repeatBlock (state, [&] (juce::AudioBuffer<float>& work, long) { processor.processBlock (work, midi); }, distinctBlocks);
        processor.releaseResources();
    }
}
