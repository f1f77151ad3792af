/*
 * Renders one input file into one output file. The arguments, the input's channels and the
 * output's name are checked before the plug-in is loaded, which needs the input's sample rate. The
 * preset, the --set values and the automation are put in place next, and render() then sends the
 * audio into an OutputFile, which takes its final name only on commit().
 */
#include "AudioFiles.h"
#include "Commands.h"
#include "PresetFile.h"
#include "Render.h"
#include "ToolError.h"

#include <iostream>

namespace
{
    constexpr auto renderUsage = "zunbel render IN OUT [--set ID=VALUE ...] [--preset FILE] [--block N] "
                                 "[--automate ID=VALUE@SECONDS ...] [--mono-to-stereo] [--force] [--plugin PATH]";

    int parseBlockSize (const juce::String& text)
    {
        constexpr int largest = 65536;
        const auto value = text.getLargeIntValue();
        // The digits-only test is needed because getLargeIntValue() reads a leading number and
        // ignores the rest: "512x" would otherwise count as 512.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || value < 1 || value > largest)
            fail (ExitCode::usage, "--block needs a whole number of samples from 1 to " + juce::String (largest)
                                       + ", not '" + text + "'");
        return (int) value;
    }

    void checkChannels (const juce::AudioFormatReader& reader, const juce::File& file, bool monoToStereo)
    {
        if (reader.numChannels == 2 || (reader.numChannels == 1 && monoToStereo))
            return;

        if (reader.numChannels == 1)
            fail (ExitCode::badInput, file.getFileName() + " is mono and the plug-in takes stereo only; "
                                          "add --mono-to-stereo to send it to both channels");

        fail (ExitCode::badInput, file.getFileName() + " has " + juce::String (reader.numChannels)
                                      + " channels and the plug-in takes stereo only");
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        // Comparing paths covers an output that does not exist yet; following links also catches
        // an OUT that is a link to IN.
        return a == b || (a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget());
    }

    void checkOutput (const juce::File& in, const juce::File& out, bool force)
    {
        // Tested without regard to --force, which allows replacing an output but not the input.
        if (sameFile (in, out))
            fail (ExitCode::badOutput, "OUT is the same file as IN; choose another output name");

        // Called only for its failure: an extension that names no writable format stops the
        // command here, before the plug-in is loaded.
        AudioFiles::formatFor (out);

        if (out.isDirectory())
            fail (ExitCode::badOutput, out.getFullPathName() + " is a folder");

        if (out.exists() && ! force)
            fail (ExitCode::badOutput, out.getFullPathName() + " exists; add --force to replace it");
    }
}

int runRender (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "--set", "--preset", "--block", "--automate", "--plugin" },
                                          { "--mono-to-stereo", "--force" });
    line.expectPositional (2, renderUsage);

    const auto blockSize = parseBlockSize (line.lastValueOf ("--block", "512"));
    const auto in = fileFromArgument (line.positional[0]);
    const auto out = fileFromArgument (line.positional[1]);

    const auto reader = AudioFiles::openReader (in);
    checkChannels (*reader, in, line.has ("--mono-to-stereo"));
    checkOutput (in, out, line.has ("--force"));

    auto plugin = loadPlugin (line, reader->sampleRate, blockSize);

    // The preset is loaded before the --set values are applied, so that those win where both name
    // a parameter.
    const auto presetPath = line.lastValueOf ("--preset");
    if (presetPath.isNotEmpty())
        PresetFile::load (plugin, fileFromArgument (presetPath));

    for (const auto& setting : parseSettings (line.valuesOf ("--set"), plugin, false))
        setting.apply();

    RenderJob job (*reader, plugin.instance());
    job.blockSize = blockSize;
    job.automation = parseSettings (line.valuesOf ("--automate"), plugin, true);
    job.showProgress = true;

    // Opened only once the settings and automation have been parsed, so a mistyped one does not
    // leave an output begun.
    OutputFile output (out, reader->sampleRate, 2);
    job.writer = &output.writer();
    const auto result = render (std::move (job));
    // Not reached when render() fails, so an OUT that existed before keeps its contents.
    output.commit();

    std::cout << in.getFileName() << " -> " << out.getFileName() << "  (" << reader->sampleRate << " Hz, "
              << result.frames << " frames, blocks of " << blockSize << ")\n"
              << result.describe (reader->sampleRate);
    return 0;
}
