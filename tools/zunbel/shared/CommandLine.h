#pragma once

#include <juce_core/juce_core.h>

// The words after the command name, split into positional arguments and options.
// Options start with "--", or are named as typed among the value options (such as "-j").
// Every option takes exactly one value, except the flags named when parsing.
struct CommandLine
{
    juce::StringArray positional;
    std::vector<std::pair<juce::String, juce::String>> options;   // in the given order
    juce::StringArray flags;

    // Fails with a usage error on an option that is neither in valueOptions nor in flagOptions,
    // or on a value option given without its value.
    static CommandLine parse (const juce::StringArray& words, const juce::StringArray& valueOptions,
                              const juce::StringArray& flagOptions);

    bool has (const juce::String& flag) const;
    juce::StringArray valuesOf (const juce::String& option) const;
    juce::String lastValueOf (const juce::String& option, const juce::String& fallback = {}) const;

    // Fails unless there are exactly this many positional arguments; 'usage' shows the form.
    void expectPositional (int count, const juce::String& usage) const;
};
