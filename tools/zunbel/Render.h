#pragma once

#include "OutputMeters.h"
#include "ParameterSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Streams an audio file through a hosted plug-in one block at a time; memory use does not
// depend on the length of the file.
struct RenderJob
{
    RenderJob (juce::AudioFormatReader& source, juce::AudioPluginInstance& processor) : reader (source), plugin (processor) {}

    juce::AudioFormatReader& reader;        // one or two channels; one is sent to both sides
    juce::AudioPluginInstance& plugin;      // prepared for the reader's rate and this block size
    juce::AudioFormatWriter* writer = nullptr;   // where the output goes, if anywhere
    int blockSize = 512;
    std::vector<ParameterSetting> automation;    // applied at the first block starting at or after its time
    bool showProgress = false;
};

struct RenderResult
{
    OutputMeters meters;
    juce::int64 frames = 0;
    double seconds = 0.0;   // wall-clock time of the render

    // Peaks, correlation and speed, for the terminal.
    juce::String describe (double sampleRate) const;
};

// Fails with ExitCode::badOutput when the writer does not take a block.
RenderResult render (RenderJob job);
