#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in module loaded from its .vst3 bundle through the framework's VST3 hosting code,
// the way a host loads it, plus the plug-in's parameter IDs that the host interface lacks.
class HostedPlugin
{
public:
    // Fails with a clear message when the bundle is missing or does not hold the plug-in.
    HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize);

    // The first of the places the tool looks in that holds the bundle (else the first place).
    static juce::File defaultBundle();

    juce::AudioPluginInstance& instance() const noexcept { return *plugin; }
    const juce::File& bundle() const noexcept { return bundleFile; }
    juce::PluginDescription description() const { return plugin->getPluginDescription(); }

    // The ten parameter IDs, in the plug-in's order.
    static const juce::StringArray& parameterIds();

    // A parameter by its string ID, or nullptr. Hosts only see a number derived from the ID.
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    // The string ID of one of the plug-in's parameters, or an empty string (the host's bypass).
    juce::String idOf (const juce::AudioProcessorParameter& parameter) const;

    // The number a VST3 host uses for this parameter.
    static juce::String vst3Number (const juce::AudioProcessorParameter& parameter);

private:
    juce::File bundleFile;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
