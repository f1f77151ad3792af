/*
 * Runs the "preset" command, which takes an action and a path. The words are parsed once, then the
 * action picks the handler that saves a preset, shows one or writes the factory set. Each handler
 * first refuses options that have no meaning for it, then loads a plug-in or passes the parsed
 * line on to code that does. Errors leave through fail, so a handler that returns gives 0.
 */
#include "plugin/ParameterSettings.h"
#include "preset/FactoryPresetFiles.h"
#include "preset/FactoryPresets.h"
#include "preset/PresetFile.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

#include <iostream>

namespace
{
    constexpr auto presetUsage = "zunbel preset save FILE [--set ID=VALUE ...] [--force] | zunbel preset show FILE | "
                                 "zunbel preset factory DIR [--lv2-bundle BUNDLE] [--force]";

    int save (const CommandLine& line, const juce::File& file)
    {
        // Both checks come before the plug-in is loaded, so a refused command costs no load and
        // changes no file.
        if (file.exists() && ! line.has ("--force"))
            fail (ExitCode::badOutput, file.getFullPathName() + " exists; add --force to replace it");
        if (! line.valuesOf ("--lv2-bundle").isEmpty())
            fail (ExitCode::usage, "usage: " + juce::String (presetUsage));

        auto plugin = loadPlugin (line, 48000.0, 512);
        // Settings are applied in the order given, so the later of two for the same ID wins.
        // Without any, the state of the newly loaded instance is saved.
        for (const auto& setting : parseSettings (line.valuesOf ("--set"), plugin, false))
            setting.apply();

        PresetFile::save (plugin, file);
        std::cout << "Saved " << file.getFullPathName() << "\n";
        return 0;
    }

    int show (const CommandLine& line, const juce::File& file)
    {
        if (! line.valuesOf ("--set").isEmpty() || ! line.valuesOf ("--lv2-bundle").isEmpty() || line.has ("--force"))
            fail (ExitCode::usage, "usage: " + juce::String (presetUsage));

        auto plugin = loadPlugin (line, 48000.0, 512);
        // Loading comes before the first output, so a preset that is refused prints no partial
        // listing. The values below are then read back from the plug-in itself, not from the file.
        const auto stateXml = PresetFile::load (plugin, file);

        std::cout << file.getFileName() << "\n";
        for (const auto& id : HostedPlugin::parameterIds())
        {
            const auto* parameter = plugin.findParameter (id);
            std::cout << "  " << id.paddedRight (' ', 10) << parameter->getName (64).paddedRight (' ', 16)
                      << parameter->getCurrentValueAsText() << " " << parameter->getLabel() << "\n";
        }
        std::cout << "state block: " << stateXml << "\n";
        return 0;
    }

    int factory (const CommandLine& line, const juce::File& folder)
    {
        // The factory presets bring their own settings, so --set has no place here.
        if (! line.valuesOf ("--set").isEmpty())
            fail (ExitCode::usage, "usage: " + juce::String (presetUsage));

        // An empty File stands for "no bundle", both for writeFactoryPresets and for the message
        // below.
        const auto bundle = line.valuesOf ("--lv2-bundle").isEmpty() ? juce::File() : fileFromArgument (line.lastValueOf ("--lv2-bundle"));
        writeFactoryPresets (line, folder, bundle, line.has ("--force"));
        std::cout << "Wrote " << factoryPresets().size() << " factory presets into " << folder.getFullPathName()
                  << (bundle != juce::File() ? " and " + bundle.getFullPathName() : juce::String()) << "\n";
        return 0;
    }
}

int runPreset (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "--set", "--plugin", "--lv2-bundle" }, { "--force" });
    line.expectPositional (2, presetUsage);

    const auto action = line.positional[0];
    const auto file = fileFromArgument (line.positional[1]);

    if (action == "save") return save (line, file);
    if (action == "show") return show (line, file);
    if (action == "factory") return factory (line, file);

    // Reached for an unknown action. No return value follows, so this relies on fail not
    // returning.
    fail (ExitCode::usage, "usage: " + juce::String (presetUsage));
}
