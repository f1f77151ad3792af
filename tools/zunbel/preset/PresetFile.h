#pragma once

#include "plugin/HostedPlugin.h"

// Presets in the standard VST3 preset format (.vstpreset): a header naming the plug-in's class,
// then the state of its component and of its controller exactly as the module hands them to a
// host. A DAW loads such a file as a preset of this plug-in, and saves ones this tool reads.
namespace PresetFile
{
    // Writes the plug-in's current state; the file appears only when complete.
    void save (HostedPlugin& plugin, const juce::File& file);

    // The plug-in's own state block, as its getStateInformation writes it: the part of the
    // component state a preset holds that is the plug-in's, without the wrapper's additions.
    juce::MemoryBlock stateBlock (HostedPlugin& plugin);

    // Restores a preset into the plug-in and returns the state block's XML text. Fails with
    // ExitCode::badInput when the file is missing, is not a preset of this plug-in or does not
    // hold a state block the plug-in can read.
    juce::String load (HostedPlugin& plugin, const juce::File& file);
}
