/*
 * Separates what a render reads once from what it repeats for each file. read() parses the options
 * against one plug-in and leaves it set up, makePlugin() replays the same steps on a new instance,
 * and renderFile() ties the automation to the instance it gets and streams the audio into an
 * OutputFile. Both setups load the preset before applying the settings; the order must stay the
 * same in the two, or their instances could sound different.
 */
#include "render/RenderFile.h"

#include "preset/PresetFile.h"
#include "shared/AudioFiles.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

RenderRecipe RenderRecipe::read (const CommandLine& line, HostedPlugin& plugin, int blockSize)
{
    RenderRecipe recipe;
    recipe.bundle = plugin.bundle();
    recipe.blockSize = blockSize;
    recipe.monoToStereo = line.has ("--mono-to-stereo");

    const auto presetPath = line.lastValueOf ("--preset");
    if (presetPath.isNotEmpty())
    {
        recipe.preset = fileFromArgument (presetPath);
        PresetFile::load (plugin, recipe.preset);
    }

    recipe.settings = parseSettings (line.valuesOf ("--set"), plugin, false);
    for (const auto& setting : recipe.settings)
        setting.apply();

    // Parsed here but not applied: render() applies each change when its sample comes.
    recipe.automation = parseSettings (line.valuesOf ("--automate"), plugin, true);
    return recipe;
}

HostedPlugin RenderRecipe::makePlugin (double sampleRate) const
{
    HostedPlugin plugin (bundle, sampleRate, blockSize);
    if (preset != juce::File())
        PresetFile::load (plugin, preset);
    // The settings were parsed against the plug-in given to read(), so each goes through on() for
    // the new instance before it is applied.
    for (const auto& setting : settings)
        setting.on (plugin).apply();
    return plugin;
}

void checkChannels (const juce::AudioFormatReader& reader, const juce::File& file, bool monoToStereo)
{
    if (reader.numChannels == 2 || (reader.numChannels == 1 && monoToStereo))
        return;

    // Mono gets a message of its own because an option solves it; any other channel count falls
    // through to the last one.
    if (reader.numChannels == 1)
        fail (ExitCode::badInput, file.getFileName() + " is mono and the plug-in takes stereo only; "
                                      "add --mono-to-stereo to send it to both channels");

    fail (ExitCode::badInput, file.getFileName() + " has " + juce::String (reader.numChannels)
                                  + " channels and the plug-in takes stereo only");
}

RenderResult renderFile (const RenderRecipe& recipe, juce::AudioFormatReader& reader, HostedPlugin& plugin,
                         const juce::File& out, bool showProgress, std::function<void (juce::int64)> onProgress,
                         const AudioFiles::OutputKind& kind)
{
    OutputFile output (out, reader.sampleRate, 2, kind);

    RenderJob job (reader, plugin.instance());
    job.output = &output;
    job.blockSize = recipe.blockSize;
    for (const auto& change : recipe.automation)
        job.automation.push_back (change.on (plugin));
    job.showProgress = showProgress;
    job.onProgress = std::move (onProgress);

    auto result = render (std::move (job));
    // A failure in render() skips this line, and the uncommitted output leaves the target as it
    // was.
    output.commit();
    return result;
}
