#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A render of many files into one folder, as given on the command line.
struct BatchOptions
{
    juce::StringArray inputs;   // full paths of files and folders
    juce::File outDir;
    juce::String format;        // the outputs' extension; empty keeps each input's
    int jobs = 1;
    bool force = false;
};

// Which file goes where. Everything that can be told before any audio is read is checked here,
// so a batch that would collide or overwrite is refused before it starts.
struct BatchPlan
{
    struct Entry
    {
        juce::File in, out;
        juce::int64 bytes = 0;   // the input's size, for the estimate of the time left
    };

    juce::File outDir;
    std::vector<Entry> entries;   // in the order given, a folder's files by name

    // Fails with a usage error when two inputs would be written to the same output, or a folder
    // holds nothing to render; with ExitCode::badOutput when an output is an input, a folder, or
    // exists without force.
    static BatchPlan make (const BatchOptions& options);

    // The files the inputs name: each file as given, each folder's audio files by name. Fails
    // with ExitCode::badInput for a folder that holds none.
    static juce::Array<juce::File> inputFiles (const juce::StringArray& inputs);
};
