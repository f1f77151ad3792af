#pragma once

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include <functional>
#include <vector>

// Ardour 7, run headless in a private home (its own configuration, scan cache and preset folder,
// nothing of the user's touched): its VST3 scanner, sessions built and reloaded by Lua scripts,
// and its export. Every step reports failure in the test's words, naming the step.
namespace daw_testing
{
    // A parameter as Ardour numbers and scales it: the index in the plug-in's list (Bypass last)
    // and the normalised value from 0 to 1.
    struct ParameterValue
    {
        int index;
        double normalised;
    };

    struct AutomationEvent
    {
        int index;
        juce::int64 sample;
        double normalised;
    };

    struct SessionSetup
    {
        std::vector<ParameterValue> parameters;
        std::vector<AutomationEvent> automation;
    };

    // What a Lua script printed; 'finished' when it reached its end (Ardour 7.3's headless tools
    // may crash while shutting down afterwards, so the exit code says nothing).
    struct ArdourRun
    {
        bool finished = false;
        juce::String output;
        juce::StringArray linesStartingWith (const juce::String& tag) const;
    };

    class ArdourSandbox
    {
    public:
        // Folders, a copy of the built bundle where Ardour looks for it, the float export preset.
        ArdourSandbox();

        // Ardour's VST3 scanner over the bundle; the Lua tools only read the cache it writes.
        ::testing::AssertionResult scan();

        ArdourRun lua (const juce::String& script, const juce::StringArray& arguments);

        ::testing::AssertionResult buildSession (const juce::String& name, const SessionSetup& setup);

        // Puts the audio file on the track from sample 0, as Ardour's import does when it embeds
        // a file rather than copying it (Ardour 7.3's Lua cannot import headless).
        ::testing::AssertionResult embedAudio (const juce::String& name, const juce::File& audio, int numSamples);

        // Makes a saved preset the plug-in's stored state: a .vstpreset and Ardour's stored
        // plug-in state are the same format, and Ardour restores it when the session loads.
        ::testing::AssertionResult restoreState (const juce::String& name, const juce::File& preset);

        // Loads the session and reports the parameters; given a folder, also exports into it.
        ArdourRun load (const juce::String& name, int numSamples = 0, const juce::File& exportFolder = {});

        juce::File file (const juce::String& name) const { return temp[name]; }
        juce::File sessionFile (const juce::String& name) const;

    private:
        // The start of a command line that runs a program, bounded in time, with this home.
        juce::StringArray inPrivateHome() const;

        tool_testing::TempFolder temp;
        juce::File home, bundle;
    };

    // Ardour 7.3 run headless now and then crashes part-way (often while closing a session or
    // exiting, sometimes before a script's end) or leaves a corrupted sample in an export. A step
    // that failed is run again from the start, up to three attempts in all; each failed attempt is
    // printed, and the last one's failure is the result.
    ::testing::AssertionResult withRetries (const std::function<::testing::AssertionResult()>& step);

    // "parameter|index|label|value" lines of a load: the normalised values by index.
    std::vector<double> reportedParameters (const ArdourRun& run);
}
