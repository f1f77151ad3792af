// The built module driven through the VST3 interfaces alone, as a DAW drives it: a process call
// per block with a parameter-change list, a list for the changes the plug-in reports back and a
// process context, no framework hosting around it.
//   RawModule and RawFloor: the plug-in at its defaults and the floor module (the plug-in's buses
//   and parameters, no processing) at 32 to 512 samples; the ratio table sets the plug-in against
//   the peer's raw LV2 loop (RawLv2Benchmarks.cpp) per stereo frame.
//   RawModulePoints: a 512-sample block with 0, 1, 4 or 16 parameter points spread over it (each
//   point starts a new piece of the block), against the block without points.
//   RawModuleCareless: the same block with the most work a careless host's queues can cause: one
//   queue claiming two billion points, every one given; one claiming 200,000 unsorted points; and
//   20,000 queues for one parameter.

#include "BenchmarkSignals.h"
#include "HostParameterChanges.h"
#include "Vst3Plugin.h"

#include <functional>
#include <limits>

namespace
{
    // A DAW's timeline while it plays: 120 bpm in 4/4, moving on by each block.
    struct PlayingTimeline
    {
        PlayingTimeline()
        {
            context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid
                          | Steinberg::Vst::ProcessContext::kTimeSigValid | Steinberg::Vst::ProcessContext::kProjectTimeMusicValid
                          | Steinberg::Vst::ProcessContext::kContTimeValid;
            context.sampleRate = bench::sampleRate;
            context.tempo = 120.0;
            context.timeSigNumerator = 4;
            context.timeSigDenominator = 4;
        }

        void advance (int numSamples)
        {
            context.projectTimeSamples += numSamples;
            context.continousTimeSamples += numSamples;
            context.projectTimeMusic += numSamples / bench::sampleRate * 2.0;
        }

        Steinberg::Vst::ProcessContext context {};
    };

    void timeRawModule (benchmark::State& state, vst3_host::LoadedModule& module)
    {
        const auto blockSize = (int) state.range (0);
        vst3_host::Plugin plugin (module, bench::sampleRate, blockSize);
        if (! plugin.isValid())
        {
            state.SkipWithError ("cannot load the module");
            return;
        }

        vst3_host::HostParameterChanges none, reported;
        PlayingTimeline timeline;
        plugin.processContext = &timeline.context;
        plugin.outputChanges = &reported;

        bench::repeatBlocksOf (state, blockSize, [&] (juce::AudioBuffer<float>& work, long)
        {
            reported.clear();
            plugin.process (work.getWritePointer (0), work.getWritePointer (1), blockSize, &none);
            timeline.advance (blockSize);
        }, bench::changingBlocks);
    }

    void RawModule (benchmark::State& state)
    {
        vst3_host::LoadedModule module;
        timeRawModule (state, module);
    }

    void RawFloor (benchmark::State& state)
    {
        vst3_host::LoadedModule module (ZUNBEL_FLOOR_BINARY);
        timeRawModule (state, module);
    }

    // 512-sample blocks through the module, with two lists of parameter changes in turn, as
    // 'fill' makes them for the width.
    constexpr int pointsBlockSize = 512;

    void timeBlocksWithChanges (benchmark::State& state,
                                const std::function<void (vst3_host::HostParameterChanges&, int list, Steinberg::Vst::ParamID width)>& fill)
    {
        vst3_host::LoadedModule module;
        vst3_host::Plugin plugin (module, bench::sampleRate, pointsBlockSize);
        if (! plugin.isValid())
        {
            state.SkipWithError ("cannot load the module");
            return;
        }

        const auto width = plugin.parameterTitled ("Width");
        std::vector<vst3_host::HostParameterChanges> lists (2);
        for (int list = 0; list < 2; ++list)
            fill (lists[(size_t) list], list, width);

        bench::repeatBlocksOf (state, pointsBlockSize, [&] (juce::AudioBuffer<float>& work, long block)
        {
            plugin.process (work.getWritePointer (0), work.getWritePointer (1), pointsBlockSize, &lists[(size_t) (block % 2)]);
        }, bench::changingBlocks);
    }

    void RawModulePoints (benchmark::State& state)
    {
        // The width moves between two values at every point, so every point changes something.
        const auto numPoints = (int) state.range (0);
        timeBlocksWithChanges (state, [&] (auto& list, int index, auto width)
        {
            for (int p = 0; p < numPoints; ++p)
                list.add (width, (p + 1) * pointsBlockSize / (numPoints + 1), (p + index) % 2 == 0 ? 0.4 : 0.6);
        });
    }

    void RawModuleCareless (benchmark::State& state)
    {
        const auto kind = state.range (0);
        timeBlocksWithChanges (state, [&] (auto& list, int, auto width)
        {
            if (kind == 0)
                list.addScripted (width, std::numeric_limits<Steinberg::int32>::max(), [] (auto i, long, auto& offset, auto& value)
                {
                    offset = i;
                    value = i % 2 == 0 ? 0.4 : 0.6;
                    return true;
                });
            else if (kind == 1)
                list.addScripted (width, 200000, [] (auto i, long, auto& offset, auto& value)
                {
                    offset = (int) (((juce::uint32) i * 2654435761u) % (2 * pointsBlockSize));
                    value = i % 2 == 0 ? 0.4 : 0.6;
                    return true;
                });
            else
            {
                list.addScripted (width, 1, [] (auto, long, auto& offset, auto& value) { offset = 200; value = 0.4; return true; });
                list.claimedQueues = 20000;
            }
        });
    }

    const bool registered = []
    {
        for (auto* b : { benchmark::RegisterBenchmark ("RawModule", RawModule),
                         benchmark::RegisterBenchmark ("RawFloor", RawFloor) })
            b->Arg (32)->Arg (64)->Arg (128)->Arg (512);
        benchmark::RegisterBenchmark ("RawModulePoints", RawModulePoints)->Arg (0)->Arg (1)->Arg (4)->Arg (16);
        benchmark::RegisterBenchmark ("RawModuleCareless", RawModuleCareless)->Arg (0)->Arg (1)->Arg (2);
        return true;
    }();
}
