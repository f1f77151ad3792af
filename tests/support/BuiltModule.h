/*
 * Scans the bundle at ZUNBEL_TEST_BUNDLE for its plug-in description and makes an instance from
 * it. load() goes through describe(), so both give null unless the scan finds exactly one type.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The module this build produced, found and loaded the way a host does.
namespace built_module
{
    inline std::unique_ptr<juce::PluginDescription> describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, ZUNBEL_TEST_BUNDLE);
        if (types.size() != 1)
            return {};
        return std::make_unique<juce::PluginDescription> (*types[0]);
    }

    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto description = describe();
        if (description == nullptr)
            return {};
        juce::VST3PluginFormat format;
        juce::String error;
        // The error text is dropped: a failed creation shows only as a null pointer.
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }
}
