// processBlock against the chain alone; the built module through the VST3 host path against the
// in-process processor; construction and state against the framework's empty processor.

#include "BenchmarkSignals.h"
#include "EmptyProcessor.h"
#include "ParamIDs.h"
#include "TamskZunbelProcessor.h"
#include "plugin/HostedPlugin.h"
#include "ui/TamskZunbelEditor.h"

#include <benchmark/benchmark.h>

namespace
{
    void setAllOn (juce::AudioProcessor& processor)
    {
        const std::pair<const char*, float> settings[] { { "DC Filter", 1.0f }, { "Bass Mono", 1.0f },
                                                         { "Width", 0.75f }, { "Pan", 0.65f } };
        for (auto* p : processor.getParameters())
            for (auto [name, value] : settings)
                if (p->getName (100) == name)
                    p->setValueNotifyingHost (value);
    }

    void ProcessBlock (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        setAllOn (processor);
        bench::processBlocks (state, processor);
    }

    void ChainAlone (benchmark::State& state)
    {
        StereoChain chain;
        chain.prepare (48000.0);
        const auto params = bench::everyStageOn();
        bench::repeatBlock (state, [&] (juce::AudioBuffer<float>& work, long)
        {
            chain.process (work.getWritePointer (0), work.getWritePointer (1), work.getNumSamples(), params);
        });
    }

    // Through the command-line host's loader: the built module over the VST3 host path.
    void HostedModule (benchmark::State& state)
    {
        HostedPlugin plugin (HostedPlugin::defaultBundle(), 48000.0, (int) state.range (0));
        setAllOn (plugin.instance());
        bench::processBlocks (state, plugin.instance());
    }

    void InProcess (benchmark::State& state) { ProcessBlock (state); }

    void CreateEmptyProcessor (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (std::make_unique<EmptyProcessor>());
    }

    // One more instance in a session: another instance is alive, as it is when a project with
    // many instances loads, so the framework's shared timer thread is already running.
    void CreateProcessor (benchmark::State& state)
    {
        const TamskZunbelProcessor alreadyLoaded;
        for (auto _ : state)
            benchmark::DoNotOptimize (std::make_unique<TamskZunbelProcessor>());
    }

    // The first instance: its parameter tree's timer also starts the framework's shared timer
    // thread, and the last destruction stops it again.
    void CreateFirstProcessor (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (std::make_unique<TamskZunbelProcessor>());
    }

    void CreateProcessorWithEditor (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto processor = std::make_unique<TamskZunbelProcessor>();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            benchmark::DoNotOptimize (editor.get());
        }
    }

    void SaveState (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        setAllOn (processor);
        for (auto _ : state)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }
    }

    void RestoreState (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        setAllOn (processor);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}

BENCHMARK (ProcessBlock)->Arg (1)->Arg (32)->Arg (512);
BENCHMARK (ChainAlone)->Arg (1)->Arg (32)->Arg (512);
BENCHMARK (HostedModule)->Arg (32)->Arg (512);
BENCHMARK (InProcess)->Arg (32)->Arg (512);
BENCHMARK (CreateEmptyProcessor);
BENCHMARK (CreateProcessor);
BENCHMARK (CreateFirstProcessor);
BENCHMARK (CreateProcessorWithEditor);
BENCHMARK (SaveState);
BENCHMARK (RestoreState);

namespace
{
    // Per-block time while a loud signal dies away into silence: denormals would show as a rise
    // in the later blocks. Argument: where in the tail, in 512-sample blocks; each iteration times
    // the 16 blocks from there, since a single 5 µs block is too short to time alone.
    void DecayTail (benchmark::State& state)
    {
        const int n = 512, timedBlocks = 16;
        const int tailBlock = (int) state.range (0);
        TamskZunbelProcessor processor;
        setAllOn (processor);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, n);
        const auto loud = bench::noise (n);

        for (auto _ : state)
        {
            state.PauseTiming();
            processor.prepareToPlay (48000.0, n);
            for (int i = 0; i < 40; ++i)
            {
                buffer.makeCopyOf (loud, true);
                processor.processBlock (buffer, midi);
            }
            for (int i = 0; i < tailBlock; ++i)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
            }
            state.ResumeTiming();

            for (int i = 0; i < timedBlocks; ++i)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
            }
        }
        state.counters["blocks"] = timedBlocks;
    }
}

BENCHMARK (DecayTail)->Arg (0)->Arg (100)->Arg (1000)->Arg (5000)->Iterations (40);
