/*
 * Holds the fixed list of factory presets, built on first use and kept until the program ends, and
 * finds the preset that matches given settings.
 */
#include "preset/FactoryPresets.h"

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets {
        { "Polarity R", { "invertR=on" } },
        { "Swap", { "swap=on" } },
        { "Mono check", { "mono=on" } },
        { "Bass mono 120 Hz", { "bassMono=on", "bassHz=120" } },
        { "DC clean-up", { "dc=on" } },
        { "Narrower", { "width=50" } },
        { "Wider", { "width=150" } },
    };
    return presets;
}

const FactoryPreset* factoryPresetFor (const juce::StringArray& settings)
{
    // Sorted copies make the order irrelevant, but the texts must match exactly: "width=50.0" does
    // not find "width=50".
    auto sorted = settings;
    sorted.sort (false);
    for (const auto& preset : factoryPresets())
    {
        auto own = preset.settings;
        own.sort (false);
        if (own == sorted)
            return &preset;
    }
    return nullptr;
}
