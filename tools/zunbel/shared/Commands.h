#pragma once

#include "plugin/HostedPlugin.h"
#include "shared/CommandLine.h"

// The tool's subcommands. Each takes the words after its name and returns the exit code;
// failures stop them through fail().
int runInfo (const juce::StringArray& words);
int runRender (const juce::StringArray& words);
int runPreset (const juce::StringArray& words);
int runDemo (const juce::StringArray& words);
int runCheck (const juce::StringArray& words);

// Shared by the commands: a path as the user typed it, relative to the working directory.
juce::File fileFromArgument (const juce::String& path);

// The plug-in from --plugin, or else the bundle this build produced.
HostedPlugin loadPlugin (const CommandLine& line, double sampleRate, int blockSize);

// A whole number from 1 to 'largest' given to an option, or a usage error naming the option.
int parseWholeNumber (const juce::String& option, const juce::String& text, int largest, const juce::String& unit);

// The files handled at once, from -j N or --jobs N; the number of cores when not given.
int jobsFrom (const CommandLine& line);
