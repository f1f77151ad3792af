// The audio path per stereo frame, against the plain reference loop and against a buffer copy.

#include "BenchmarkSignals.h"
#include "ReferenceChain.h"
#include "StereoChain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // Each block starts from the same input, so the work per iteration stays the same.
    template <typename Process>
    void runBlocks (benchmark::State& state, bool allOn, Process&& process)
    {
        const int n = (int) state.range (0);
        const auto source = bench::noise (n);
        juce::AudioBuffer<float> work (2, n);
        juce::ScopedNoDenormals noDenormals;
        long block = 0;
        for (auto _ : state)
        {
            work.copyFrom (0, 0, source, 0, 0, n);
            work.copyFrom (1, 0, source, 1, 0, n);
            process (work.getWritePointer (0), work.getWritePointer (1), n, bench::settingsFor (allOn, block++));
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * n);
    }

    void chain (benchmark::State& state, bool allOn)
    {
        StereoChain c;
        c.prepare (48000.0);
        runBlocks (state, allOn, [&] (float* l, float* r, int n, const StereoChainParams& p) { c.process (l, r, n, p); });
    }

    void reference (benchmark::State& state, bool allOn)
    {
        ReferenceChain c;
        runBlocks (state, allOn, [&] (float* l, float* r, int n, const StereoChainParams& p) { c.process (l, r, n, p); });
    }

    void copyOnly (benchmark::State& state)
    {
        runBlocks (state, false, [] (float*, float*, int, const StereoChainParams&) {});
    }

    // The comparison only means something if both compute the same samples.
    const bool sameOutput = []
    {
        for (bool allOn : { false, true })
        {
            StereoChain c;
            c.prepare (48000.0);
            ReferenceChain r;
            auto a = bench::noise (4096, 3), b = a;
            for (long block = 0; block < 8; ++block)
            {
                const auto p = bench::settingsFor (allOn, block);
                c.process (a.getWritePointer (0), a.getWritePointer (1), 4096, p);
                r.process (b.getWritePointer (0), b.getWritePointer (1), 4096, p);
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
BENCHMARK (copyOnly)->Name ("CopyDefault")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (copyOnly)->Name ("CopyAllOn")->Arg (32)->Arg (512)->Arg (4096);
