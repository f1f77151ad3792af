#pragma once

#include <juce_core/juce_core.h>

// Which Ardour a DAW test runs in, and what that Ardour is known to do on its own. The stage runs
// every test in each: ZUNBEL_ARDOUR=8 picks Ardour 8 (Debian 13's, in the tree that
// scripts/setup-ardour8.sh makes), anything else Ardour 7.3 (this machine's, Debian 12's).
namespace daw_testing
{
    struct ArdourHost
    {
        juce::String name;           // "Ardour 7.3", "Ardour 8"
        juce::String configFolder;   // its folder under ~/.config
        juce::String lua;            // its Lua tool
        juce::String scanner;        // its VST3 scanner
        juce::String libraryDir;     // the scanner's libraries
        juce::String tree;           // the Debian tree it runs in; empty: this machine

        // Its known faults, each met by the tests in one way (ArdourHost.cpp names them):
        // a run killed by a signal before its script's end is tried again (up to three attempts).
        bool crashesPartWay = false;
        // Stray words of freed memory now and then in an export, with or without the plug-in:
        // such an export is tried again (up to three attempts in all).
        bool writesStrayWords = false;
        // A VST3 automation event off a multiple of 8 samples reaches the plug-in up to this many
        // samples before the event's own sample.
        int vst3AutomationSamplesEarly = 0;
        // The start of a command line that runs one of its programs, with these host folders
        // visible to it at their own paths (an Ardour in a tree sees nothing else of the host).
        juce::StringArray commandStart (const juce::StringArray& sharedFolders) const;
    };

    const ArdourHost& ardourUnderTest();
}
