#pragma once

#include "plugin/HostedPlugin.h"
#include "render/Render.h"
#include "shared/AudioFiles.h"
#include "shared/CommandLine.h"

// What every file of a render gets: the plug-in with a preset and settings, the block size and
// the changes during the file.
struct RenderRecipe
{
    juce::File bundle;
    juce::File preset;                          // none when it is juce::File()
    std::vector<ParameterSetting> settings;     // on top of the preset
    std::vector<ParameterSetting> automation;
    int blockSize = 512;
    bool monoToStereo = false;

    // Reads the render options, checking the preset, values and times on 'plugin', which is left
    // set up with them.
    static RenderRecipe read (const CommandLine& line, HostedPlugin& plugin, int blockSize);

    // A new instance for a file at this rate, set up as read() left its plug-in.
    HostedPlugin makePlugin (double sampleRate) const;
};

// Fails with ExitCode::badInput unless the plug-in can take the file: stereo, or mono with
// monoToStereo.
void checkChannels (const juce::AudioFormatReader& reader, const juce::File& file, bool monoToStereo);

// Streams the whole file through the plug-in, set up by the recipe, into OUT, which appears only
// when complete. 'onProgress', if any, hears how many frames are done after every block.
RenderResult renderFile (const RenderRecipe& recipe, juce::AudioFormatReader& reader, HostedPlugin& plugin,
                         const juce::File& out, bool showProgress,
                         std::function<void (juce::int64)> onProgress = {}, const AudioFiles::OutputKind& kind = {});
