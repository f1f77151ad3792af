/*
 * Turns the words of the render command into one of two jobs: one input to one output, or several
 * inputs to a folder. Both read a recipe from the options on a loaded plug-in. The single form
 * then renders with that same instance, while the batch form hands the plan and the recipe to
 * renderBatch(). Paths are checked before the plug-in is loaded, so a wrong one fails early.
 */
#include "render/BatchRender.h"
#include "render/RenderFile.h"
#include "shared/AudioFiles.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

#include <iostream>

namespace
{
    constexpr auto renderUsage = "zunbel render IN OUT [--set ID=VALUE ...] [--preset FILE] [--block N] "
                                 "[--automate ID=VALUE@SECONDS ...] [--mono-to-stereo] [--force] [--plugin PATH], "
                                 "or zunbel render IN... --out-dir DIR [-j N] [--format EXT] [the same options]";

    void checkOutput (const juce::File& in, const juce::File& out, bool force)
    {
        // Comes before the test of --force, which therefore cannot make a render replace its own
        // input.
        if (AudioFiles::sameFile (in, out))
            fail (ExitCode::badOutput, "OUT is the same file as IN; choose another output name");

        // Called only for its failure: an extension that names no output format stops the command
        // here, and the returned format is not needed yet.
        AudioFiles::formatFor (out);

        // Tested apart from other existing targets, so that --force does not let a folder through.
        if (out.isDirectory())
            fail (ExitCode::badOutput, out.getFullPathName() + " is a folder");

        if (out.exists() && ! force)
            fail (ExitCode::badOutput, out.getFullPathName() + " exists; add --force to replace it");
    }

    int renderOne (const CommandLine& line, int blockSize)
    {
        line.expectPositional (2, renderUsage);
        // These options have no effect on a single file, so they are refused instead of being
        // silently ignored.
        for (const auto* batchOnly : { "-j", "--jobs", "--format" })
            if (! line.valuesOf (batchOnly).isEmpty())
                fail (ExitCode::usage, juce::String (batchOnly) + " goes with --out-dir");

        const auto in = fileFromArgument (line.positional[0]);
        const auto out = fileFromArgument (line.positional[1]);

        const auto reader = AudioFiles::openReader (in);
        checkChannels (*reader, in, line.has ("--mono-to-stereo"));
        checkOutput (in, out, line.has ("--force"));

        // Has to wait for the reader, whose sample rate the plug-in is loaded with.
        auto plugin = loadPlugin (line, reader->sampleRate, blockSize);
        // Leaves the plug-in set up with the preset and settings, so it can render the file
        // directly without makePlugin().
        const auto recipe = RenderRecipe::read (line, plugin, blockSize);
        // The times can only be judged against this file's length, and they are judged before
        // renderFile() creates any output.
        checkAutomationTimes (recipe.automation, *reader, in);

        const auto result = renderFile (recipe, *reader, plugin, out, true);

        std::cout << in.getFileName() << " -> " << out.getFileName() << "  (" << reader->sampleRate << " Hz, "
                  << result.frames << " frames, blocks of " << blockSize << ")\n"
                  << result.describe (reader->sampleRate);
        return 0;
    }

    int renderMany (const CommandLine& line, int blockSize)
    {
        if (line.positional.isEmpty())
            fail (ExitCode::usage, "usage: " + juce::String (renderUsage));

        BatchOptions options;
        options.jobs = jobsFrom (line);
        options.outDir = fileFromArgument (line.lastValueOf ("--out-dir"));
        options.format = line.lastValueOf ("--format");
        options.force = line.has ("--force");
        for (const auto& input : line.positional)
            options.inputs.add (fileFromArgument (input).getFullPathName());

        const auto plan = BatchPlan::make (options);

        // The settings are checked once, before any file is touched, on an instance of their own.
        auto probe = loadPlugin (line, 48000.0, blockSize);
        // Only the recipe goes on to the batch; the probe is not handed to renderBatch().
        const auto recipe = RenderRecipe::read (line, probe, blockSize);

        return renderBatch (plan, recipe, options.jobs);
    }
}

int runRender (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "--set", "--preset", "--block", "--automate", "--plugin",
                                                   "--out-dir", "-j", "--jobs", "--format" },
                                          { "--mono-to-stereo", "--force" });

    const auto blockSize = parseWholeNumber ("--block", line.lastValueOf ("--block", "512"), 65536, "samples");
    // The option alone decides, not the number of inputs: one input with --out-dir is still a
    // batch.
    return line.valuesOf ("--out-dir").isEmpty() ? renderOne (line, blockSize) : renderMany (line, blockSize);
}
