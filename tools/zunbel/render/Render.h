#pragma once

#include "plugin/ParameterSettings.h"
#include "render/OutputMeters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class OutputFile;

// Streams an audio file through a hosted plug-in one block at a time; memory use does not
// depend on the length of the file.
struct RenderJob
{
    RenderJob (juce::AudioFormatReader& source, juce::AudioPluginInstance& processor) : reader (source), plugin (processor) {}

    juce::AudioFormatReader& reader;        // one or two channels; one is sent to both sides
    juce::AudioPluginInstance& plugin;      // prepared for the reader's rate and this block size
    OutputFile* output = nullptr;           // where the audio goes, if anywhere
    int blockSize = 512;

    // Each applied on its own sample: the block it falls in is split there, so the change
    // starts exactly at that sample (times must lie inside the file; see checkAutomationTimes).
    std::vector<ParameterSetting> automation;

    bool showProgress = false;                              // a progress bar of its own on a terminal
    std::function<void (juce::int64 framesDone)> onProgress;   // or told after every block
};

struct RenderResult
{
    OutputMeters meters;
    juce::int64 frames = 0;
    double seconds = 0.0;   // wall-clock time of the render

    // Peaks, correlation and speed, for the terminal.
    juce::String describe (double sampleRate) const;
};

// The sample an automation time falls on: time × sample rate, rounded to the nearest sample.
juce::int64 sampleOf (const ParameterSetting& change, double sampleRate);

// Fails with a usage error when a change would fall on or after the end of the file.
void checkAutomationTimes (const std::vector<ParameterSetting>& automation, const juce::AudioFormatReader& reader,
                           const juce::File& file);

// Fails with ExitCode::badOutput when the output does not take a block.
RenderResult render (RenderJob job);
