// Through the framework's plug-in hosting, in one run and on the same changing noise: the built
// module with its default settings, the floor module (the plug-in's buses and parameters, no
// processing) and, when Debian's x42-plugins is installed, its balance LV2 as a peer. The table
// reports the plug-in's own cost per block above the floor and its cost per frame against the peer.

#include "BenchmarkSignals.h"
#include "plugin/HostedPlugin.h"

#include <benchmark/benchmark.h>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                     int blockSize)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrIdentifier);
        if (types.isEmpty())
            return {};
        juce::String error;
        return format.createInstanceFromDescription (*types.getFirst(), bench::sampleRate, blockSize, error);
    }

    void timeThroughHost (benchmark::State& state, juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        auto plugin = load (format, fileOrIdentifier, (int) state.range (0));
        if (plugin == nullptr)
        {
            state.SkipWithError (("cannot load " + fileOrIdentifier).toRawUTF8());
            return;
        }
        // Changing blocks: a peak that repeats exactly would let the plug-in skip its dB conversion.
        bench::processBlocks (state, *plugin, bench::changingBlocks);
    }

    void HostedDefault (benchmark::State& state)
    {
        juce::VST3PluginFormat format;
        timeThroughHost (state, format, HostedPlugin::defaultBundle().getFullPathName());
    }

    void FloorModule (benchmark::State& state)
    {
        juce::VST3PluginFormat format;
        timeThroughHost (state, format, ZUNBEL_FLOOR_BUNDLE);
    }

    // The framework finds the peer by its URI.
    void PeerBalance (benchmark::State& state)
    {
        juce::LV2PluginFormat format;
        timeThroughHost (state, format, bench::peerUri);
    }

    const bool registered = []
    {
        for (auto* b : { benchmark::RegisterBenchmark ("HostedDefault", HostedDefault),
                         benchmark::RegisterBenchmark ("FloorModule", FloorModule) })
            b->Arg (32)->Arg (64)->Arg (128)->Arg (512);
        if (juce::File (bench::peerBundle).isDirectory())
            benchmark::RegisterBenchmark ("PeerBalance", PeerBalance)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
        return true;
    }();
}
