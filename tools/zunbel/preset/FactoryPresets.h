#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The presets that come with the plug-in: the common fixes, each a few settings on top of the
// defaults, written as "ID=VALUE" as the tool's --set takes them.
struct FactoryPreset
{
    const char* name;          // also the preset file's name, without its extension
    juce::StringArray settings;
};

const std::vector<FactoryPreset>& factoryPresets();

// The preset whose settings are exactly these (in any order), or nullptr.
const FactoryPreset* factoryPresetFor (const juce::StringArray& settings);
