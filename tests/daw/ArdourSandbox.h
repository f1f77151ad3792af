#pragma once

#include <gtest/gtest.h>

#include "Lv2Uri.h"
#include "ToolTestSupport.h"

#include <functional>
#include <tuple>
#include <vector>

// Ardour (the one under test, ArdourHost.h), run headless in a private home (its own configuration, scan cache and preset folder,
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
        bool deactivated = false;   // the plug-in inserted but switched off
        juce::String pluginName;    // another VST3 plug-in than this one, found by name

        // The LV2 plug-in instead of the VST3 one: its parameters (Ardour's properties of it) set
        // and automated by parameter ID, in their own units; 'parameters' and 'automation' unused.
        bool lv2 = false;
        std::vector<std::pair<juce::String, double>> properties;
        std::vector<std::tuple<juce::String, juce::int64, double>> propertyAutomation;
    };

    // What a Lua script printed; 'finished' when it reached its end (Ardour's headless tools may
    // crash or abort while shutting down afterwards, so the exit code says nothing).
    struct ArdourRun
    {
        bool finished = false;
        bool timedOut = false;   // stopped at the time limit: a hang, never retried
        int signal = 0;          // the signal that killed Ardour, if one did
        juce::String output;
        juce::StringArray linesStartingWith (const juce::String& tag) const;
    };

    class ArdourSandbox
    {
    public:
        // Folders, copies of the built bundles where Ardour looks for them, the float export preset.
        ArdourSandbox();

        // Ardour's VST3 scanner over the bundle; the Lua tools only read the cache it writes.
        ::testing::AssertionResult scan();

        // Another VST3 bundle beside this plug-in's, scanned as well.
        ::testing::AssertionResult addBundle (const juce::File& otherBundle);

        // Given a time limit in seconds, a run still going then is stopped (its stacks taken).
        ArdourRun lua (const juce::String& script, const juce::StringArray& arguments, int timeoutSeconds = 0);

        ::testing::AssertionResult buildSession (const juce::String& name, const SessionSetup& setup);

        // Puts the audio file on the track from sample 0, as Ardour's import does when it embeds
        // a file rather than copying it (Ardour 7.3's Lua cannot import headless).
        ::testing::AssertionResult embedAudio (const juce::String& name, const juce::File& audio, int numSamples);

        // Makes a saved preset the plug-in's stored state: a .vstpreset and Ardour's stored
        // plug-in state are the same format, and Ardour restores it when the session loads.
        ::testing::AssertionResult restoreState (const juce::String& name, const juce::File& preset);

        // Loads the session and reports the parameters; given a folder, also exports into it,
        // after picking the named preset from the plug-in's preset list, if one is given.
        ArdourRun load (const juce::String& name, int numSamples = 0, const juce::File& exportFolder = {},
                        const juce::String& presetName = {});

        // Puts a .vstpreset where Ardour lists the plug-in's presets (its VST3 preset folder in
        // this home), under the given name.
        bool installPreset (const juce::File& preset, const juce::String& presetName) const;

        juce::File file (const juce::String& name) const { return temp[name]; }
        juce::File sessionFile (const juce::String& name) const;

    private:
        ::testing::AssertionResult scanBundle (const juce::File& bundleToScan, const juce::String& pluginName);

        // The start of a command line that runs a program, bounded in time, with this home.
        juce::StringArray inPrivateHome() const;

        tool_testing::TempFolder temp;
        juce::File home, bundle, lv2Bundle;
    };

    // Ardour 7.3 run headless now and then crashes part-way (often while closing a session or
    // exiting, sometimes before a script's end). In that Ardour (ArdourHost::crashesPartWay), a
    // step in which an Ardour run was killed by a signal before its script's end is run again
    // from the start, up to three attempts in all (and so is a step whose export that Ardour
    // damaged: exportDamaged);
    // any other failure (a hang, a script's error, a wrong value, a damaged export) is the result
    // at once. Every retried attempt is printed, written to the stage's retry log
    // (ZUNBEL_DAW_RETRY_LOG) and, if the test fails for any reason, repeated in its failure message.
    ::testing::AssertionResult withRetries (const std::function<::testing::AssertionResult()>& step);

    // Both Ardours now and then export a file that disagrees with another export of the same
    // music from its very first sample, with nothing in their output to show it. A render case
    // run through withCaseRetries is run again from the start, as withRetries runs a step, when it
    // failed after telling exportsApartFromTheStart, and for nothing else.
    ::testing::AssertionResult withCaseRetries (const std::function<::testing::AssertionResult()>& renderCase);
    void exportsApartFromTheStart();

    // Tells that a step's export came out damaged. In an Ardour known to write stray words into
    // its exports (ArdourHost::writesStrayWords) that is taken for Ardour's fault, and the step is
    // tried again like one with a crash; in any other it is the plug-in's until shown otherwise.
    void exportDamaged();

    // A sample that no setting of the plug-in can make from the tests' files (their loudest output
    // is below 70): not finite, or beyond 1000.
    bool isDamaged (float sample);

    // The first damaged sample of an export. Empty when there is none.
    // With Ardour's process cycle (in samples), the places of the damage in their cycles are named.
    juce::String damagedSample (const juce::AudioBuffer<float>& audio, int cycle = 0);

    // "parameter|index|label|value" lines of a load: the normalised values by index.
    std::vector<double> reportedParameters (const ArdourRun& run);
}
