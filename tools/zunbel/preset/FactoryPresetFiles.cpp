/*
 * Writes each factory preset as a .vstpreset file and, when a bundle is given, makes the same
 * presets known to LV2 hosts. Every preset is applied to a new plug-in instance, which is saved to
 * a file and asked for its state block. The blocks are collected as Base64 text and go into the
 * bundle once all preset files are written.
 */
#include "preset/FactoryPresetFiles.h"

#include "plugin/ParameterSettings.h"
#include "preset/FactoryPresets.h"
#include "preset/PresetFile.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

namespace
{
    // Everything from this line to the end of the manifest is replaced by the next run. If the
    // text changes, entries under the old mark are no longer found and stay in the manifest beside
    // the new ones.
    constexpr auto manifestMark = "# The factory presets; their states are in presets.ttl.";

    juce::String presetUri (const FactoryPreset& preset)
    {
        // "Bass mono 120 Hz" ends in "bass-mono-120-hz". A hyphen in the name is dropped before
        // spaces become hyphens, so "DC clean-up" gives "dc-cleanup". Renaming a preset therefore
        // changes its URI.
        return juce::String (ZUNBEL_LV2_URI) + ":factory-"
             + juce::String (preset.name).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").replace (" ", "-");
    }

    void write (const juce::File& file, const juce::String& text)
    {
        if (! file.replaceWithText (text, false, false, "\n"))
            fail (ExitCode::badOutput, "cannot write " + file.getFullPathName());
    }

    void writeLv2Presets (const juce::File& bundle, const std::vector<std::pair<const FactoryPreset*, juce::String>>& states)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl");
        if (! manifest.existsAsFile())
            fail (ExitCode::badOutput, bundle.getFullPathName() + " is not an LV2 bundle: it has no manifest.ttl");

        juce::String entries, stateText = "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
        for (const auto& [preset, state] : states)
        {
            // The manifest entry and the state below must use the same URI, as that is what joins
            // them.
            entries << "\n<" << presetUri (*preset) << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" ZUNBEL_LV2_URI "> ;\n"
                    << "\trdfs:label \"" << preset->name << "\" ;\n\trdfs:seeAlso <presets.ttl> .\n";
            stateText << "\n<" << presetUri (*preset) << ">\n\tstate:state [ <" ZUNBEL_LV2_URI ":StateString> \"" << state << "\" ] .\n";
        }

        // The states are written first, so a failure here leaves the manifest untouched.
        write (bundle.getChildFile ("presets.ttl"), stateText);
        // Without the mark, as on a first run, the whole manifest is kept.
        const auto ownPart = manifest.loadFileAsString().upToFirstOccurrenceOf (manifestMark, false, false).trimEnd();
        write (manifest, ownPart + "\n\n" + manifestMark + "\n" + entries);
    }
}

void writeFactoryPresets (const CommandLine& line, const juce::File& folder, const juce::File& lv2Bundle, bool force)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        fail (ExitCode::badOutput, "cannot create the folder " + folder.getFullPathName());

    // The pointers refer to the static list in factoryPresets(), which outlives this vector.
    std::vector<std::pair<const FactoryPreset*, juce::String>> states;
    for (const auto& preset : factoryPresets())
    {
        const auto file = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        if (file.exists() && ! force)
            fail (ExitCode::badOutput, file.getFullPathName() + " exists; add --force to replace it");

        auto plugin = loadPlugin (line, 48000.0, 512);   // a fresh instance: the defaults under each
        for (const auto& setting : parseSettings (preset.settings, plugin, false))
            setting.apply();
        PresetFile::save (plugin, file);
        states.emplace_back (&preset, PresetFile::stateBlock (plugin).toBase64Encoding());
    }

    if (lv2Bundle != juce::File())
        writeLv2Presets (lv2Bundle, states);
}
