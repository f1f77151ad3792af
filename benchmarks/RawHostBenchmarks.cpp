// The built module driven through the VST3 interfaces alone, as a DAW drives it: a process call
// per block with a parameter-change list and a process context, no framework hosting around it.
// RawModulePoints times a 512-sample block with 0, 1, 4 or 16 parameter points spread over it
// (each point starts a new piece of the block); the ratio table gives their cost per stereo frame
// against the block without points.

#include "BenchmarkSignals.h"
#include "HostParameterChanges.h"
#include "Vst3Plugin.h"

#include <benchmark/benchmark.h>

namespace
{
    void RawModulePoints (benchmark::State& state)
    {
        constexpr int blockSize = 512;
        const auto numPoints = (int) state.range (0);

        vst3_host::LoadedModule module;
        vst3_host::Plugin plugin (module, 48000.0, blockSize);
        if (! plugin.isValid())
        {
            state.SkipWithError ("cannot load the module");
            return;
        }

        // The width moves between two values at every point, so every point changes something.
        const auto width = plugin.parameterTitled ("Width");

        std::vector<vst3_host::HostParameterChanges> lists (2);
        for (int list = 0; list < 2; ++list)
            for (int p = 0; p < numPoints; ++p)
                lists[(size_t) list].add (width, (p + 1) * blockSize / (numPoints + 1), (p + list) % 2 == 0 ? 0.4 : 0.6);
        vst3_host::HostParameterChanges none;

        const auto source = bench::noise (blockSize * 64);
        juce::AudioBuffer<float> work (2, blockSize);
        juce::ScopedNoDenormals noDenormals;
        long block = 0;
        for (auto _ : state)
        {
            const int start = (int) (block % 64) * blockSize;
            work.copyFrom (0, 0, source, 0, start, blockSize);
            work.copyFrom (1, 0, source, 1, start, blockSize);
            plugin.process (work.getWritePointer (0), work.getWritePointer (1), blockSize,
                            numPoints > 0 ? &lists[(size_t) (block % 2)] : &none);
            ++block;
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("RawModulePoints", RawModulePoints)->Arg (0)->Arg (1)->Arg (4)->Arg (16);
        return true;
    }();
}
