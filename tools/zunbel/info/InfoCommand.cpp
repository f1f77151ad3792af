/*
 * Loads the plug-in and prints what a host would learn from it: identity, buses, latency and a
 * table of parameters. The class list at the end takes another path, as readModuleClasses opens
 * the bundle's binary itself instead of asking the loaded instance. No audio is processed and no
 * parameter is changed.
 */
#include "plugin/ModuleClasses.h"
#include "shared/Commands.h"

#include <iostream>

namespace
{
    // Gives each bus as its name with the current layout in brackets, separated by commas, or
    // "none" when there are no buses in that direction.
    juce::String describeBuses (const juce::AudioProcessor& processor, bool isInput)
    {
        juce::StringArray buses;
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            if (const auto* bus = processor.getBus (isInput, i))
                buses.add (bus->getName() + " (" + bus->getCurrentLayout().getDescription() + ")");
        return buses.isEmpty() ? "none" : buses.joinIntoString (", ");
    }

    juce::String yesNo (bool value) { return value ? "yes" : "no"; }

    // Builds one table row. The column widths here match the heading printed in runInfo, so a
    // change to one needs the same change in the other. Padding never shortens, so a text longer
    // than its column pushes the rest of the row to the right.
    juce::String parameterLine (const HostedPlugin& plugin, const juce::AudioProcessorParameter& parameter)
    {
        // Empty for a parameter outside the plug-in's own list, which then shows a dash but still
        // gets its row.
        const auto id = plugin.idOf (parameter);
        // 0 and 1 are the ends of the host's normalised scale; getText turns them into the
        // parameter's own values, cut to 32 characters.
        const auto range = parameter.getText (0.0f, 32) + " .. " + parameter.getText (1.0f, 32);

        return juce::String (parameter.getParameterIndex()).paddedLeft (' ', 3) + "  "
             + (id.isEmpty() ? "-" : id).paddedRight (' ', 10)
             + parameter.getName (64).paddedRight (' ', 16)
             + range.paddedRight (' ', 16)
             + parameter.getText (parameter.getDefaultValue(), 32).paddedRight (' ', 9)
             + (parameter.getLabel().isEmpty() ? "-" : parameter.getLabel()).paddedRight (' ', 6)
             + parameter.getCurrentValueAsText().paddedRight (' ', 7)
             + HostedPlugin::vst3Number (parameter);
    }
}

int runInfo (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "--plugin" }, {});
    line.expectPositional (0, "zunbel info [--plugin PATH]");

    // Loading requires a sample rate and a block size. The latency printed below is in samples as
    // reported after loading with these.
    const auto plugin = loadPlugin (line, 48000.0, 512);
    const auto description = plugin.description();
    auto& instance = plugin.instance();

    std::cout << description.name << " " << description.version << " by " << description.manufacturerName << "\n"
              << "  format       " << description.pluginFormatName << ", " << plugin.bundle().getFullPathName() << "\n"
              << "  category     " << description.category << (description.isInstrument ? " (instrument)" : " (effect)") << "\n"
              << "  inputs       " << describeBuses (instance, true) << "\n"
              << "  outputs      " << describeBuses (instance, false) << "\n"
              << "  MIDI         in " << yesNo (instance.acceptsMidi()) << ", out " << yesNo (instance.producesMidi()) << "\n"
              << "  latency      " << instance.getLatencySamples() << " samples, tail "
              << instance.getTailLengthSeconds() << " s, editor " << yesNo (instance.hasEditor()) << "\n\n";

    std::cout << "Parameters\n"
              << "  #  ID        Name            Range           Default  Unit  Value  VST3 ID\n";
    for (const auto* parameter : instance.getParameters())
        std::cout << parameterLine (plugin, *parameter) << "\n";

    std::cout << "\nClasses\n";
    // The list comes back empty when the binary cannot be opened or offers no factory; the heading
    // then stands alone.
    for (const auto& moduleClass : readModuleClasses (plugin.bundle()))
        std::cout << "  " << moduleClass.classId << "  " << moduleClass.category.paddedRight (' ', 28)
                  << moduleClass.name << "\n";

    return 0;
}
