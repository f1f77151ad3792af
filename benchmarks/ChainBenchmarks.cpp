// The audio path per stereo frame, against the plain reference loop and against a buffer copy.

#include "BenchmarkSignals.h"
#include "ReferenceChain.h"
#include "StereoChain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // A chain-like object's process() on each block, with the configuration's settings.
    template <typename Chain>
    void runBlocks (benchmark::State& state, bool allOn, Chain& chain)
    {
        // One chain object takes every block of the run. With every stage on, block 0 gets -6 dB,
        // block 1 gets +6 dB and so on, so each call meets a new gain.
        bench::repeatBlock (state, [&] (juce::AudioBuffer<float>& work, long block)
        {
            chain.process (work.getWritePointer (0), work.getWritePointer (1), work.getNumSamples(),
                           bench::settingsFor (allOn, block));
        });
    }

    void chain (benchmark::State& state, bool allOn)
    {
        StereoChain c;
        c.prepare (48000.0);
        runBlocks (state, allOn, c);
    }

    void reference (benchmark::State& state, bool allOn)
    {
        ReferenceChain c;
        runBlocks (state, allOn, c);
    }

    // The empty callback leaves just the copy of both channels into the work buffer, a cost that
    // the chain and reference rows contain too.
    void copyOnly (benchmark::State& state)
    {
        bench::repeatBlock (state, [] (juce::AudioBuffer<float>&, long) {});
    }

    // The comparison only means something if both compute the same samples.
    const bool sameOutput = []
    {
        // Runs while globals are initialised, before main, so a mismatch ends the program before
        // anything is timed. Each setting gets a fresh pair of chains.
        for (bool allOn : { false, true })
        {
            StereoChain c;
            c.prepare (48000.0);
            ReferenceChain r;
            // Both buffers start equal and are not refilled: each of the eight passes works on the
            // output of the one before.
            auto a = bench::noise (4096, 3), b = a;
            for (long block = 0; block < 8; ++block)
            {
                const auto p = bench::settingsFor (allOn, block);
                c.process (a.getWritePointer (0), a.getWritePointer (1), 4096, p);
                r.process (b.getWritePointer (0), b.getWritePointer (1), 4096, p);
                // The comparison is exact, with no tolerance; a NaN on either side also counts as
                // a difference.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 4096; ++i)
                        if (a.getSample (ch, i) != b.getSample (ch, i))
                        {
                            std::cerr << "chain and reference loop differ\n";
                            std::abort();
                        }
            }
        }
        return true;
    }();
}

BENCHMARK_CAPTURE (chain, Default, false)->Name ("ChainDefault")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (chain, AllOn, true)->Name ("ChainAllOn")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (reference, Default, false)->Name ("ReferenceDefault")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (reference, AllOn, true)->Name ("ReferenceAllOn")->Arg (32)->Arg (512)->Arg (4096);
// One function under two names, so that each configuration has a copy row.
BENCHMARK (copyOnly)->Name ("CopyDefault")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (copyOnly)->Name ("CopyAllOn")->Arg (32)->Arg (512)->Arg (4096);
